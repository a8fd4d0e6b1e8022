/*
 * Fetches the window's pixels from the X server as one snapshot, then counts the distinct raw
 * pixel values in that local copy.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

int distinctColoursInWindow (unsigned long windowId)
{
    // A null name selects the display named by DISPLAY, so windowId must belong to that server.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;

    int count = 0;
    XWindowAttributes attributes{};
    // Reading a window that is not viewable is an X error, which would end the program.
    if (XGetWindowAttributes (display, (Window) windowId, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        if (auto* image = XGetImage (display, (Window) windowId, 0, 0, (unsigned int) attributes.width,
                                     (unsigned int) attributes.height, AllPlanes, ZPixmap))
        {
            std::set<unsigned long> colours;
            // A 768 by 768 window gives 192 * 192 = 36864 samples; details narrower than four
            // pixels can be missed.
            for (int y = 0; y < image->height; y += 4)
                for (int x = 0; x < image->width; x += 4)
                    colours.insert (XGetPixel (image, x, y));
            count = (int) colours.size();
            // Frees the pixel data along with the image structure.
            XDestroyImage (image);
        }
    }
    XCloseDisplay (display);
    return count;
}
