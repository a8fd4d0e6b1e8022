#pragma once

/** The editor's share of the state push while the sequencer plays, in the real window with the real page: the
    message thread's cost of one push as the editor makes it, and the page's cost of adopting one, timed in the page
    with performance.now(). Prints a small table; returns the number of failures. Needs a display. */
int measureStatePush();
