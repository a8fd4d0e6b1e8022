#include "editor/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The standalone app as a user has it: on a screen of its own with a window manager from the distribution (openbox),
// its window's edges and corners dragged with the real pointer (xdotool). The panel must stay square, within its
// limits and the screen, and be shown whole: the window hugs the panel, and the panel's rim shows the artwork's gold
// along all four edges.

namespace
{
constexpr double deadlineSeconds = 60.0;
constexpr int smallestSide = 720;
constexpr int largestSide = 1254;
// The framework's window round the editor: its title bar and 4-pixel borders.
constexpr int frameWidth = 8;
constexpr int frameHeight = 34;

bool waitFor (const std::function<bool()>& condition, double seconds = deadlineSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

/** A program started with the test's environment and a few variables of its own; ended when the object goes. */
class Program
{
public:
    Program (std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);
            const auto name = entry.substr (0, entry.find ('=') + 1);
            if (std::none_of (extraEnvironment.begin(), extraEnvironment.end(),
                              [&] (const std::string& extra) { return extra.rfind (name, 0) == 0; }))
                environment.push_back (entry);
        }
        environment.insert (environment.end(), extraEnvironment.begin(), extraEnvironment.end());

        std::vector<char*> argv, envp;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        for (auto& entry : environment)
            envp.push_back (entry.data());
        envp.push_back (nullptr);
        if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
    }

    ~Program()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        if (!waitFor ([this] { return waitpid (pid, nullptr, WNOHANG) == pid; }, 20.0))
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    pid_t getPid() const { return pid; }

private:
    pid_t pid = -1;
};

bool xdotool (const std::vector<std::string>& commands)
{
    std::vector<std::string> arguments{ZARNIX_XDOTOOL};
    arguments.insert (arguments.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    pid_t pid = 0;
    if (posix_spawn (&pid, ZARNIX_XDOTOOL, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/** Moves the pointer, which stays on the screen (as far as the screen goes: 0x0 up to the given size). */
bool movePointer (int x, int y, int screenWidth, int screenHeight)
{
    return xdotool ({"mousemove", std::to_string (std::clamp (x, 0, screenWidth - 1)),
                     std::to_string (std::clamp (y, 0, screenHeight - 1))});
}

struct Box
{
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator== (const Box&) const = default;
};

std::ostream& operator<< (std::ostream& out, const Box& box)
{
    return out << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
}

/** The app's window and the editor inside it, as the X server has them. */
struct WindowState
{
    Box window; // on the screen
    Box panel;  // the editor's browser view, on the screen
};

class Screen
{
public:
    Screen() : display (XOpenDisplay (nullptr))
    {
        // Windows come and go while the tree is read: such a request fails, and the test looks again.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
    ~Screen()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    bool hasWindowManager()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                               &type, &format, &items, &after, &data) == Success &&
                           items == 1;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    /** Whether another client holds the keyboard, as a window manager does while it resizes a window. Asked only
        between drags: the brief grab that asks could make a window manager's own grab fail. */
    bool keyboardIsTaken()
    {
        const auto result =
            XGrabKeyboard (display, DefaultRootWindow (display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (result == GrabSuccess)
            XUngrabKeyboard (display, CurrentTime);
        XSync (display, False);
        return result == AlreadyGrabbed;
    }

    /** The app's top-level window: the one named after it that holds the editor's view. */
    std::optional<Window> findAppWindow()
    {
        std::optional<Window> found;
        forEachWindow (DefaultRootWindow (display),
                       [&] (Window window)
                       {
                           XTextProperty name{};
                           if (!found && XGetWMName (display, window, &name) != 0 && name.value != nullptr)
                           {
                               const std::string text (reinterpret_cast<const char*> (name.value), name.nitems);
                               if (text == "Zarnix" && largestChild (window))
                                   found = window;
                               XFree (name.value);
                           }
                       });
        return found;
    }

    std::optional<WindowState> stateOf (Window window)
    {
        const auto windowBox = boxOnScreen (window);
        const auto child = largestChild (window);
        if (!windowBox || !child)
            return std::nullopt;
        const auto panelBox = boxOnScreen (*child);
        if (!panelBox)
            return std::nullopt;
        return WindowState{*windowBox, *panelBox};
    }

    /** The share of points along a line inside each edge of the box that show the panel's gold rim. */
    std::vector<double> goldAlongEdges (const Box& panel)
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), panel.x, panel.y, (unsigned) panel.width,
                                 (unsigned) panel.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        const auto inset = std::max (4, panel.width * 12 / 768); // on the rim, between the screws
        const auto isGold = [&] (int x, int y)
        {
            const auto pixel = XGetPixel (image, x, y);
            const int red = (int) ((pixel >> 16) & 0xff), green = (int) ((pixel >> 8) & 0xff),
                      blue = (int) (pixel & 0xff);
            return red > 110 && red >= green && green > blue + 25 && red > blue + 50;
        };
        const auto share = [&] (auto point)
        {
            int gold = 0, points = 0;
            for (int along = panel.width / 10; along < panel.width * 9 / 10; along += 3, ++points)
                gold += point (along) ? 1 : 0;
            return (double) gold / points;
        };
        std::vector<double> shares{
            share ([&] (int along) { return isGold (along, inset); }),                    // top
            share ([&] (int along) { return isGold (panel.width - 1 - inset, along); }),  // right
            share ([&] (int along) { return isGold (along, panel.height - 1 - inset); }), // bottom
            share ([&] (int along) { return isGold (inset, along); }),                    // left
        };
        XDestroyImage (image);
        return shares;
    }

    Box screenBox()
    {
        return {0, 0, DisplayWidth (display, DefaultScreen (display)),
                DisplayHeight (display, DefaultScreen (display))};
    }

private:
    void forEachWindow (Window parent, const std::function<void (Window)>& visit)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
            return;
        std::vector<Window> list (children, children + count);
        if (children != nullptr)
            XFree (children);
        for (const auto child : list)
        {
            visit (child);
            forEachWindow (child, visit);
        }
    }

    std::optional<Window> largestChild (Window window)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &up, &children, &count) == 0)
            return std::nullopt;
        std::optional<Window> largest;
        int largestArea = 100 * 100;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                attributes.width * attributes.height > largestArea)
            {
                largestArea = attributes.width * attributes.height;
                largest = children[i];
            }
        }
        if (children != nullptr)
            XFree (children);
        return largest;
    }

    std::optional<Box> boxOnScreen (Window window)
    {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable ||
            !XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
            return std::nullopt;
        return Box{x, y, attributes.width, attributes.height};
    }

    Display* display = nullptr;
};

/** Where on the window a drag starts, and which way it goes when dragged outward. */
struct Grip
{
    const char* name;
    int horizontal; // -1 left edge, 1 right edge, 0 neither
    int vertical;   // -1 top edge, 1 bottom edge, 0 neither
};

const Grip grips[] = {
    {"bottom", 0, 1},       {"right", 1, 0},      {"left", -1, 0},      {"top", 0, -1},
    {"bottom-right", 1, 1}, {"top-left", -1, -1}, {"top-right", 1, -1}, {"bottom-left", -1, 1},
};

struct StandaloneWindow : ::testing::TestWithParam<const char*>
{
    void SetUp() override
    {
        ASSERT_TRUE (display.start (GetParam()));
        screen.emplace();
        ASSERT_TRUE (screen->isOpen());
        windowManager = std::make_unique<Program> (std::vector<std::string>{ZARNIX_OPENBOX});
        ASSERT_GT (windowManager->getPid(), 0) << ZARNIX_OPENBOX;
        ASSERT_TRUE (waitFor ([&] { return screen->hasWindowManager(); })) << "openbox did not start";

        char folder[] = "/tmp/zarnix-standalone-XXXXXX";
        ASSERT_NE (mkdtemp (folder), nullptr);
        home = folder;
        app = std::make_unique<Program> (std::vector<std::string>{ZARNIX_STANDALONE_APP},
                                         std::vector<std::string>{"HOME=" + home});
        ASSERT_GT (app->getPid(), 0);
        ASSERT_TRUE (waitFor (
            [&]
            {
                window = screen->findAppWindow();
                return window.has_value();
            }))
            << "the app's window did not show";
        ASSERT_TRUE (waitFor ([&] { return isWhole (current()); })) << "the panel was not shown whole";
    }

    void TearDown() override
    {
        xdotool ({"mouseup", "1"});
        app = nullptr;
        windowManager = nullptr;
        screen.reset();
        display.stop();
        if (!home.empty())
            std::system (("rm -rf '" + home + "'").c_str());
    }

    std::optional<WindowState> current() { return window ? screen->stateOf (*window) : std::nullopt; }

    int largestThatFits()
    {
        const auto area = screen->screenBox();
        return std::clamp (std::min (area.width - frameWidth, area.height - frameHeight), smallestSide, largestSide);
    }

    /** The panel square, within its limits, the window round it exactly, and its rim painted on every edge. */
    bool isWhole (const std::optional<WindowState>& state)
    {
        if (!state)
            return false;
        const auto& [outer, panel] = *state;
        if (panel.width != panel.height || panel.width < smallestSide || panel.width > largestThatFits() ||
            outer.width != panel.width + frameWidth || outer.height != panel.height + frameHeight)
            return false;
        const auto shares = screen->goldAlongEdges (panel);
        return shares.size() == 4 &&
               std::all_of (shares.begin(), shares.end(), [] (double share) { return share > 0.75; });
    }

    bool onScreen (const std::optional<WindowState>& state)
    {
        const auto area = screen->screenBox();
        return state && state->window.x >= 0 && state->window.y >= 0 && state->window.right() <= area.right() &&
               state->window.bottom() <= area.bottom();
    }

    bool touchesScreenEdge (const std::optional<WindowState>& state)
    {
        const auto area = screen->screenBox();
        return state && (state->window.x == 0 || state->window.y == 0 || state->window.right() == area.right() ||
                         state->window.bottom() == area.bottom());
    }

    std::string describe (const std::optional<WindowState>& state)
    {
        if (!state)
            return "no window";
        std::ostringstream out;
        out << "window " << state->window << ", panel " << state->panel << ", gold along the edges";
        for (const auto share : screen->goldAlongEdges (state->panel))
            out << " " << share;
        return out.str();
    }

    /** Presses the pointer on the grip, moves it by (dx, dy) and lets go; the state once the window has settled. */
    std::optional<WindowState> drag (const Grip& grip, int dx, int dy)
    {
        const auto before = settled();
        if (!before)
            return std::nullopt;
        const auto& box = before->window;
        // One pixel inside the window's border, mid-edge or at the corner.
        const auto x = grip.horizontal < 0 ? box.x + 1 : grip.horizontal > 0 ? box.right() - 2 : box.x + box.width / 2;
        const auto y = grip.vertical < 0 ? box.y + 1 : grip.vertical > 0 ? box.bottom() - 2 : box.y + box.height / 2;
        const auto area = screen->screenBox();
        const auto moveTo = [&] (int toX, int toY) { return movePointer (toX, toY, area.width, area.height); };
        // As a hand does: over the window first, then onto its edge.
        if (!moveTo (box.x + box.width / 2, box.y + box.height / 2) || !moveTo (x, y) || !xdotool ({"mousedown", "1"}))
            return std::nullopt;

        // The window manager takes the drag over once the app has seen the press: nudge until the window answers,
        // outward unless the panel is at its largest already.
        const auto outward = before->panel.width < largestThatFits() ? 1 : -1;
        int nudge = 0;
        const bool started = waitFor (
            [&]
            {
                nudge = nudge % 16 + 2;
                moveTo (x + grip.horizontal * outward * nudge, y + grip.vertical * outward * nudge);
                const auto now = current();
                return now && now->window != before->window;
            },
            20.0);
        if (!started)
            ADD_FAILURE() << "the window did not answer the press at " << x << "," << y << ": " << describe (before);
        if (started)
            for (int step = 1; step <= 8; ++step)
                moveTo (x + dx * step / 8, y + dy * step / 8);

        // Settled: the same for a few looks in a row.
        std::optional<WindowState> last;
        int same = 0;
        waitFor (
            [&]
            {
                const auto now = current();
                same = (now && last && now->window == last->window && now->panel == last->panel) ? same + 1 : 0;
                last = now;
                return same >= 10;
            });
        xdotool ({"mouseup", "1"});
        // The window manager lets go of the keyboard when its resize has ended; the next press is a new drag.
        waitFor ([&] { return !screen->keyboardIsTaken(); }, 20.0);
        // Once let go, a window grown past the screen's edge comes back.
        return settled();
    }

    /** The state once the window is whole on the screen and has stayed so for a few looks in a row: a window that
        came back onto the screen, or was just resized, may still be moving or repainting. */
    std::optional<WindowState> settled()
    {
        std::optional<WindowState> last;
        int same = 0;
        waitFor (
            [&]
            {
                const auto now = current();
                const bool steady = now && last && now->window == last->window && now->panel == last->panel;
                same = steady && isWhole (now) && onScreen (now) ? same + 1 : 0;
                last = now;
                return same >= 10;
            },
            20.0);
        return current();
    }

    PrivateDisplay display;
    std::optional<Screen> screen;
    std::unique_ptr<Program> windowManager, app;
    std::string home;
    std::optional<Window> window;
};
} // namespace

TEST_P (StandaloneWindow, EveryEdgeAndCornerKeepsThePanelSquareAndWhole)
{
    const auto opening = current();
    ASSERT_TRUE (opening);
    EXPECT_EQ (opening->panel.width, std::min (768, largestThatFits())) << describe (opening);

    for (const auto& grip : grips)
        for (const int direction : {1, -1})
        {
            SCOPED_TRACE (std::string (grip.name) + (direction > 0 ? " outward" : " inward"));
            const auto before = settled();
            ASSERT_TRUE (before);
            ASSERT_TRUE (isWhole (before) && onScreen (before)) << "not shown whole again: " << describe (before);
            const auto after = drag (grip, grip.horizontal * direction * 100, grip.vertical * direction * 100);
            ASSERT_TRUE (after);
            EXPECT_TRUE (isWhole (after)) << describe (after);
            EXPECT_TRUE (onScreen (after)) << describe (after);

            // It moves the way the edge went, unless the panel is at its limit that way.
            const auto side = before->panel.width, newSide = after->panel.width;
            if (direction > 0)
                EXPECT_TRUE (newSide > side || side == largestThatFits()) << side << " -> " << newSide;
            else
                EXPECT_TRUE (newSide < side || side == smallestSide) << side << " -> " << newSide;
            // The edge that was not dragged stays put, unless the window had to come back onto the screen.
            // The window manager may round the aspect of a corner's drag by a pixel or two.
            const auto near = [] (int a, int b) { return std::abs (a - b) <= 2; };
            const bool stayedPut = (grip.horizontal <= 0 || near (after->window.x, before->window.x)) &&
                                   (grip.horizontal >= 0 || near (after->window.right(), before->window.right())) &&
                                   (grip.vertical <= 0 || near (after->window.y, before->window.y)) &&
                                   (grip.vertical >= 0 || near (after->window.bottom(), before->window.bottom()));
            EXPECT_TRUE (stayedPut || (onScreen (after) && touchesScreenEdge (after)))
                << "before: " << describe (before) << "; after: " << describe (after);
        }
}

TEST_P (StandaloneWindow, TheLargestPanelFitsTheScreen)
{
    // Far beyond the largest size; once let go, the window comes back onto the screen whole.
    for (const auto& grip : {grips[4], grips[5]})
    {
        SCOPED_TRACE (grip.name);
        const auto after = drag (grip, grip.horizontal * 2000, grip.vertical * 2000);
        ASSERT_TRUE (after);
        EXPECT_TRUE (isWhole (after)) << describe (after);
        EXPECT_EQ (after->panel.width, largestThatFits()) << describe (after);
        EXPECT_TRUE (waitFor ([&] { return onScreen (current()); })) << describe (current());
    }

    // Let go far outside the window, the last drag's button must not linger: the next drag is one of its own.
    const auto smallest = drag (grips[4], -2000, -2000);
    ASSERT_TRUE (smallest);
    EXPECT_TRUE (isWhole (smallest)) << describe (smallest);
    EXPECT_EQ (smallest->panel.width, smallestSide) << describe (smallest);
}

// A screen where the largest panel fits with its frame, and two common ones where it does not.
INSTANTIATE_TEST_SUITE_P (Screens, StandaloneWindow, ::testing::Values ("1920x1440", "1920x1080", "1280x1024"),
                          [] (const auto& info)
                          {
                              std::string name = info.param;
                              std::replace (name.begin(), name.end(), 'x', '_');
                              return "Screen" + name;
                          });
