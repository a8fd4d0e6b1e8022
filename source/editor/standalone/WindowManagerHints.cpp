#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowManagerHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

void setSquareWindowManagerHints (void* nativeWindow, juce::Rectangle<int> bounds, juce::BorderSize<int> base,
                                  int smallestSide, int largestSide)
{
#if JUCE_LINUX || JUCE_BSD
    using namespace juce;

    auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
    if (nativeWindow == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    // On the framework's own connection, so that these come after its own hints, which they replace.
    const XWindowSystemUtilities::ScopedXLock xLock;
    auto* x11 = X11Symbols::getInstance();
    auto* hints = x11->xAllocSizeHints();
    if (hints == nullptr)
        return;

    hints->flags = USPosition | USSize | PMinSize | PMaxSize | PAspect | PBaseSize;
    hints->x = bounds.getX();
    hints->y = bounds.getY();
    hints->width = bounds.getWidth();
    hints->height = bounds.getHeight();
    hints->base_width = base.getLeftAndRight();
    hints->base_height = base.getTopAndBottom();
    hints->min_width = smallestSide + base.getLeftAndRight();
    hints->min_height = smallestSide + base.getTopAndBottom();
    hints->max_width = largestSide + base.getLeftAndRight();
    hints->max_height = largestSide + base.getTopAndBottom();
    // With a base size, the window manager keeps the aspect of the window less its base: the square.
    hints->min_aspect.x = hints->min_aspect.y = hints->max_aspect.x = hints->max_aspect.y = 1;

    x11->xSetWMNormalHints (windowSystem->getDisplay(), (::Window) (pointer_sized_uint) nativeWindow, hints);
    x11->xFree (hints);
#else
    juce::ignoreUnused (nativeWindow, bounds, base, smallestSide, largestSide);
#endif
}
