#pragma once

#include "processor/PatternState.h"

/** A 16-step acid line on C with accents, slides and rests, for listening to the sequencer through the chain. */
zarnix::PatternState makeDemoPattern();
