#include "SynthEngine.h"

void SynthEngine::noteOn (int, float) {}
void SynthEngine::noteOff (int) {}
void SynthEngine::allNotesOff() {}
void SynthEngine::setPitchBend (float) {}
