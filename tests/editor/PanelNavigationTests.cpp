#include "EditorSession.h"
#include "Xdotool.h"
#include "editor/PanelBrowserView.h"
#include "editor/ZarnixAudioProcessorEditor.h"
#include "support/EditorInspector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// The editor's browser view keeps its panel: whatever the page's scripts, the browser's history, the mouse buttons
// or the keys try, no other page is shown or loaded, and the panel is neither blanked nor loaded afresh. Real X
// input goes through xdotool, on the tests' own display.

/** What the view refused, which tells a test that its attempt has been decided. */
struct PanelBrowserViewInspector
{
    static int refusedCount (const PanelBrowserView& v) { return v.refusedCount; }
    static juce::String lastRefused (const PanelBrowserView& v) { return v.lastRefused; }
};

namespace
{
/** A web server on the loopback interface that counts the HTTP requests it is sent. The browser may open a
    connection to a link's host before it asks whether to follow the link; only a request means a page was
    fetched. */
class CountingServer : private juce::Thread
{
public:
    CountingServer() : juce::Thread ("counting server")
    {
        listening = listener.createListener (0, "127.0.0.1");
        if (listening)
            startThread();
    }

    ~CountingServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (20000);
    }

    juce::String address (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path;
    }

    int requests() const { return count.load(); }

    bool listening = false;

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection == nullptr)
                continue;
            char start[4] = {};
            if (connection->waitUntilReady (true, 2000) == 1 && connection->read (start, 1, false) == 1)
            {
                ++count;
                const char reply[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 19\r\n\r\n"
                                     "<p>not the panel</p>";
                connection->write (reply, (int) sizeof (reply) - 1);
            }
        }
    }

    juce::StreamingSocket listener;
    std::atomic<int> count{0};
};

// Installed once the panel has loaded: a marker that only this very document holds, the pushes it receives, the
// keys it sees and whether the context menus it sees were cancelled (this listener comes after the page's own).
const char* const pageWatcher = R"(
(() => {
    const marker = String(Math.random());
    const w = window.__zarnixNav = { marker, states: 0, keys: [], menus: [] };
    document.documentElement.dataset.navMarker = marker;
    window.__JUCE__.backend.addEventListener('state', () => { w.states++; });
    window.addEventListener('keydown', e => w.keys.push(e.key));
    window.addEventListener('contextmenu', e => w.menus.push(e.defaultPrevented));
    return marker;
})()
)";

/** A script that makes the page try to leave, and the address the view is then asked for: none where the browser
    refuses by itself. */
struct Attempt
{
    juce::String name;
    juce::String script;
    juce::String refusedAddress;
};

juce::String clickLink (const juce::String& href, const juce::String& target = {})
{
    return "(() => { const a = document.createElement('a'); a.href = " + href.quoted ('\'') + "; " +
           (target.isEmpty() ? juce::String() : "a.target = " + target.quoted ('\'') + "; ") +
           "document.body.append(a); a.click(); a.remove(); })()";
}
struct PanelNavigation : ::testing::Test
{
    PanelNavigation()
    {
        processor = onMessageThread ([] { return std::make_unique<ZarnixAudioProcessor>(); });
    }

    ~PanelNavigation() override
    {
        session = nullptr;
        onMessageThread ([this] { processor = nullptr; });
    }

    void open()
    {
        session = std::make_unique<EditorSession> (*processor);
        ASSERT_TRUE (session->waitForPage()) << "the page did not load";
        auto* e = dynamic_cast<ZarnixAudioProcessorEditor*> (session->getEditor());
        ASSERT_NE (e, nullptr);
        editor = e;
        ASSERT_TRUE (waitUntil ([e] { return EditorInspector::pageReady (*e); }));
        const auto installed = session->evaluate (pageWatcher);
        ASSERT_TRUE (installed.ok) << installed.error;
        marker = installed.value.toString();
    }

    PanelBrowserView& view() const { return *dynamic_cast<PanelBrowserView*> (EditorInspector::webView (*editor)); }

    int refusedCount() const
    {
        return onMessageThread ([this] { return PanelBrowserViewInspector::refusedCount (view()); });
    }

    /** Waits until the view has refused the address since the count was `before`. */
    bool waitForRefusal (int before, const juce::String& address) const
    {
        return waitUntil (
            [this, before, address]
            {
                return PanelBrowserViewInspector::refusedCount (view()) > before &&
                       PanelBrowserViewInspector::lastRefused (view()) == address;
            });
    }

    /** Turns the cutoff knob from the page, as its input does, and waits until the processor has the value. */
    void moveCutoffTo (int hertz)
    {
        ASSERT_TRUE (session
                         ->evaluate ("(() => { const k = document.getElementById('cutoff'); k.value = '" +
                                     juce::String (hertz) + "'; k.dispatchEvent(new Event('input')); return true; })()")
                         .ok);
        ASSERT_TRUE (waitUntil ([this, hertz] { return std::abs (cutoff() - (float) hertz) < 0.5f; }));
    }

    float cutoff() const
    {
        auto* parameter = processor->apvts.getParameter ("cutoff");
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** The same document still shows the panel, with what was done to it, and keeps taking pushes: a few more of
        them arrive in this very document, time in which a page that was leaving would have gone. */
    void expectThePanelKept (const juce::String& what, int cutoffHertz)
    {
        SCOPED_TRACE (what);
        const auto states = (int) session->valueOf ("window.__zarnixNav ? window.__zarnixNav.states : -1");
        ASSERT_GE (states, 0) << "the panel's document has gone";
        const auto kept = "window.__zarnixNav && window.__zarnixNav.marker === '" + marker +
                          "' && document.documentElement.dataset.navMarker === '" + marker +
                          "' && window.__zarnixNav.states >= " + juce::String (states + 3) +
                          " && document.querySelectorAll('#patternGrid .pattern-step').length === 32 && "
                          "document.getElementById('cutoff').value === '" +
                          juce::String (cutoffHertz) + "' && location.href === '" + PanelBrowserView::panelAddress() +
                          "'";
        EXPECT_TRUE (session->waitForScript (kept)) << juce::JSON::toString (session->valueOf (R"(({
            href: location.href, watcher: window.__zarnixNav || null, body: document.body.innerText.slice(0, 80) }))"));
        EXPECT_NEAR (onMessageThread ([this] { return cutoff(); }), (float) cutoffHertz, 0.5f);
    }

    /** Makes the page try each attempt in turn; the panel stays after every one. */
    void expectEachToLeaveThePanel (const std::vector<Attempt>& attempts, int cutoffHertz)
    {
        for (const auto& attempt : attempts)
        {
            SCOPED_TRACE (attempt.name);
            const int before = refusedCount();
            const auto result = session->evaluate (attempt.script + "; true");
            ASSERT_TRUE (result.ok) << result.error;
            if (attempt.refusedAddress.isNotEmpty())
            {
                EXPECT_TRUE (waitForRefusal (before, attempt.refusedAddress)) << "never asked for it";
            }
            expectThePanelKept (attempt.name, cutoffHertz);
        }
    }

    /** Where an element of the page is on the screen. */
    juce::Point<int> onScreen (const juce::String& selector)
    {
        const auto centre = session->valueOf ("(() => { const r = document.querySelector(" + selector.quoted ('\'') +
                                              ").getBoundingClientRect(); return [Math.round(r.left + r.width / 2), "
                                              "Math.round(r.top + r.height / 2)]; })()");
        const auto origin = onMessageThread ([this] { return editor->getScreenPosition(); });
        return origin + juce::Point<int> ((int) centre[0], (int) centre[1]);
    }

    std::unique_ptr<ZarnixAudioProcessor> processor;
    std::unique_ptr<EditorSession> session;
    ZarnixAudioProcessorEditor* editor = nullptr;
    juce::String marker;
};

} // namespace

TEST_F (PanelNavigation, ThePageCannotLeaveForAnyOtherAddress)
{
    CountingServer server;
    ASSERT_TRUE (server.listening);
    open();
    moveCutoffTo (1234);

    const auto away = server.address ("/away");
    const auto form = "(() => { const f = document.createElement('form'); f.method = 'post'; f.action = '" +
                      server.address ("/form") + "'; document.body.append(f); f.submit(); f.remove(); })()";
    const std::vector<Attempt> attempts{
        {"another host", "location.href = '" + away + "'", away},
        {"another host of the provider's scheme", "location.href = 'juce://elsewhere/'", "juce://elsewhere/"},
        {"another file of the provider", "location.href = 'juce://juce.backend/vst.css'",
         "juce://juce.backend/vst.css"},
        {"a blank page", "location.href = 'about:blank'", "about:blank"},
        {"a data page", "location.href = 'data:text/html,<p>gone</p>'", "data:text/html,<p>gone</p>"},
        {"a file", "location.href = 'file:///etc/hostname'", {}},
        {"a form", form, server.address ("/form")},
        {"a link", clickLink (server.address ("/link")), server.address ("/link")},
        {"a link to the top frame", clickLink (server.address ("/top"), "_top"), server.address ("/top")},
        {"a link to a new window", clickLink (server.address ("/blank"), "_blank"), server.address ("/blank")},
        {"a window opened in the top frame", "window.open('" + server.address ("/open") + "', '_top')",
         server.address ("/open")},
        {"a new window without a click", "window.open('" + server.address ("/popup") + "')", {}},
        {"a javascript link", clickLink ("javascript:\"<p>gone</p>\""), {}},
        {"a frame",
         "document.body.append(Object.assign(document.createElement('iframe'), { src: '" + server.address ("/frame") +
             "' }))",
         server.address ("/frame")},
    };
    expectEachToLeaveThePanel (attempts, 1234);

    // A new window asked for by a real click, which the browser lets a page open when it can.
    ASSERT_TRUE (session
                     ->evaluate ("(() => { const b = document.createElement('button'); b.id = 'navOpen'; "
                                 "b.textContent = 'open'; b.style = 'position:fixed;left:0;top:0;width:60px;"
                                 "height:30px;z-index:99'; b.onclick = () => { window.__navClicks = "
                                 "(window.__navClicks || 0) + 1; window.__navOpened = String(window.open('" +
                                 server.address ("/clicked") + "')); }; document.body.append(b); return true; })()")
                     .ok);
    const auto button = onScreen ("#navOpen");
    ASSERT_TRUE (xdotool ({"mousemove", juce::String (button.x), juce::String (button.y), "click", "1"}));
    // The browser gives the page no window: there is none to show it in.
    EXPECT_TRUE (session->waitForScript ("window.__navClicks === 1 && window.__navOpened === 'null'"));
    expectThePanelKept ("a new window from a click", 1234);
    ASSERT_TRUE (session->evaluate ("document.getElementById('navOpen').remove(); true").ok);

    EXPECT_EQ (server.requests(), 0) << "a refused address was fetched";

    // The panel still talks to the editor both ways.
    moveCutoffTo (2345);
    expectThePanelKept ("after every attempt", 2345);
}

TEST_F (PanelNavigation, HistoryAndReloadLeaveThePanelAsItIs)
{
    open();
    moveCutoffTo (777);

    const auto panel = PanelBrowserView::panelAddress();
    const std::vector<Attempt> attempts{
        {"back", "history.back()", "about:blank"},
        {"back by go", "history.go(-1)", "about:blank"},
        {"forward", "history.forward()", {}},
        {"forward by go", "history.go(1)", {}},
        {"reload by go", "history.go(0)", panel},
        {"reload", "location.reload()", panel},
        {"the panel's own address", "location.href = location.href", panel},
        {"the panel's markup by name", "location.href = './index.html'", panel + "index.html"},
        {"a link to the panel", clickLink ("./"), panel},
    };
    expectEachToLeaveThePanel (attempts, 777);
}

TEST_F (PanelNavigation, MouseButtonsKeysAndMenusLeaveThePanelAsItIs)
{
    open();
    moveCutoffTo (4321);
    const auto revision = onMessageThread ([this] { return processor->getPatternSnapshot().revision; });
    const auto corner = onMessageThread ([this] { return editor->getScreenPosition(); }) + juce::Point<int> (12, 12);

    const auto knob = onScreen ("#cutoff");
    const auto step = onScreen ("#patternGrid .pattern-step");
    const auto at = [] (juce::Point<int> p) {
        return juce::StringArray{"mousemove", juce::String (p.x), juce::String (p.y)};
    };
    const auto then = [] (juce::StringArray a, const juce::StringArray& b)
    {
        a.addArray (b);
        return a;
    };
    const struct
    {
        const char* name;
        juce::StringArray input;
        int menus;
    } gestures[] = {
        {"a right-click on a knob", then (at (knob), {"click", "3"}), 1},
        {"a right-click on a step", then (at (step), {"click", "3"}), 1},
        {"a long right press", then (at (knob), {"mousedown", "3", "sleep", "0.3", "mouseup", "3"}), 1},
        {"the menu key", {"key", "Menu"}, 1},
        {"Shift+F10", {"key", "shift+F10"}, 1},
        {"the back button", then (at (knob), {"click", "8"}), 0},
        {"the forward button", then (at (knob), {"click", "9"}), 0},
        {"Alt+Left", {"key", "alt+Left"}, 0},
        {"Alt+Right", {"key", "alt+Right"}, 0},
        {"Backspace", {"key", "BackSpace"}, 0},
        {"F5", {"key", "F5"}, 0},
        {"Ctrl+R", {"key", "ctrl+r"}, 0},
        {"Ctrl+Shift+R", {"key", "ctrl+shift+r"}, 0},
        {"the back key", {"key", "XF86Back"}, 0},
        {"the forward key", {"key", "XF86Forward"}, 0},
        {"the reload key", {"key", "XF86Reload"}, 0},
    };
    int menus = 0;
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        // From a click where no control sits, which gives the panel the keyboard and no control the focus (a
        // focused knob takes arrow keys, with or without Alt).
        ASSERT_TRUE (xdotool (then (at (corner), {"click", "1"})));
        ASSERT_TRUE (session->evaluate ("window.__zarnixNav.keys = []; true").ok);
        ASSERT_TRUE (xdotool (gesture.input));
        // A key behind the gesture reaches the page: no menu holds the keyboard, and the gesture has been handled.
        ASSERT_TRUE (xdotool ({"key", "z"}));
        EXPECT_TRUE (session->waitForScript ("window.__zarnixNav.keys.includes('z')"));
        menus += gesture.menus;
        EXPECT_TRUE (session->waitForScript ("window.__zarnixNav.menus.length === " + juce::String (menus) +
                                             " && window.__zarnixNav.menus.every(cancelled => cancelled)"))
            << "a browser menu was not cancelled: "
            << juce::JSON::toString (session->valueOf ("window.__zarnixNav.menus"));
        expectThePanelKept (gesture.name, 4321);
    }
    // No right-click, key or button changed the pattern.
    EXPECT_EQ (onMessageThread ([this] { return processor->getPatternSnapshot().revision; }), revision);
}
