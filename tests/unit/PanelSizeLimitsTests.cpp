#include "editor/standalone/PanelSizeLimits.h"

#include <gtest/gtest.h>

// The standalone window's panel: the editor's limits, the largest cut down to what the screen can show whole.
TEST (PanelSizeLimits, TheLargestPanelFitsTheScreenWithTheWindowsFrame)
{
    const juce::BorderSize<int> frame (30, 4, 4, 4); // the framework's title bar and borders

    const struct
    {
        juce::Rectangle<int> userArea;
        juce::BorderSize<int> frame;
        int largest;
    } cases[] = {
        {{0, 0, 2560, 1440}, frame, 1254},   // room to spare
        {{0, 0, 1262, 1288}, frame, 1254},   // just room
        {{0, 0, 1920, 1200}, frame, 1166},   // the height decides
        {{0, 0, 1920, 1080}, frame, 1046},   // a common screen
        {{1920, 0, 1280, 1024}, frame, 990}, // a second screen, where the height decides
        {{0, 0, 1000, 1440}, frame, 992},    // a screen on its side: the width decides
        {{0, 32, 1920, 1048},
         frame.addedTo (juce::BorderSize<int> (20, 2, 2, 2)),
         992},                           // a panel bar and a decorated frame
        {{0, 0, 1366, 768}, frame, 734}, // a small laptop's screen
        {{0, 0, 1024, 600}, frame, 720}, // too small even for the smallest
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.toString());
        const auto limits = panelSizeLimitsFor (c.userArea, c.frame, 720, 1254);
        EXPECT_EQ (limits.smallest, 720);
        EXPECT_EQ (limits.largest, c.largest);
    }
}
