/*
 * Publishes whole patterns through a shared pointer: setPattern stamps and sanitises a new
 * immutable copy and swaps it in, so readers get either the old pattern or the new one, never a
 * mixture.
 */
#include "ParameterIds.h"
#include "ZarnixAudioProcessor.h"

zarnix::PatternState ZarnixAudioProcessor::getPatternSnapshot() const
{
    const auto published = currentPattern.load();
    if (published == nullptr)
        return {};

    auto snapshot = *published;
    // The parameter is the one authority for the length every reader sees.
    snapshot.length = rawParameterValue (ParameterIds::patternLength) < 0.5f ? 16 : 32;
    return snapshot;
}

void ZarnixAudioProcessor::setPattern (zarnix::PatternState pattern)
{
    pattern.revision = patternRevisionCounter.fetch_add (1) + 1;
    currentPattern.store (std::make_shared<const zarnix::PatternState> (zarnix::sanitisePattern (pattern)));
}
