#include "SynthEngine.h"

void SynthEngine::loadSamples() { samplesReady = false; }

void SynthEngine::loadSamples (ResourceLookup) { samplesReady = false; }
