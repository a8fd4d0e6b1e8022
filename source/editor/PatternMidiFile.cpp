#include "PatternMidiFile.h"

#include "ExclusiveFiles.h"

#include <algorithm>

namespace PatternMidiFile
{
namespace
{
constexpr int midiChannel = 1;
constexpr size_t streamBufferBytes = 16384;
} // namespace

juce::MidiFile makeMidiFile (const std::vector<MidiNoteSpan>& spans)
{
    // addEvent places an event after those already at its time: the meta events precede a note-on at tick 0, and
    // a note-off precedes the next note-on at a shared tick.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarterNote), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    for (const auto& span : spans)
    {
        const float velocity = std::clamp (span.velocity, 0.01f, 1.0f);
        sequence.addEvent (juce::MidiMessage::noteOn (midiChannel, span.note, velocity), (double) span.startTick);
        sequence.addEvent (juce::MidiMessage::noteOff (midiChannel, span.note, (juce::uint8) 0), (double) span.endTick);
    }

    sequence.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);
    return midiFile;
}

juce::File writeIntoExportFolder (const juce::MidiFile& midiFile)
{
    juce::MemoryOutputStream bytes (streamBufferBytes);
    if (!midiFile.writeTo (bytes))
        return {};

    // The folder is this user's alone, and the file is new: nobody else can read it, swap it or make us write
    // through a link.
    const auto folder = ExclusiveFiles::openUserOnlyFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                            exportFolderName);
    return ExclusiveFiles::writeNewNumberedFile (folder, fileNamePrefix, fileExtension, bytes.getMemoryBlock(),
                                                 ExclusiveFiles::Access::userOnly,
                                                 ExclusiveFiles::WhenCutShort::keepWhatWasWritten);
}

juce::File copyIntoFolder (const juce::File& file, const juce::File& folder)
{
    const auto bytes = ExclusiveFiles::readOwnFile (file);
    if (!bytes.has_value())
        return {};

    // A copy that the user keeps: the user's usual permissions, and never in place of a file already there.
    return ExclusiveFiles::writeNewNumberedFile (ExclusiveFiles::openFolder (folder), fileNamePrefix, fileExtension,
                                                 *bytes, ExclusiveFiles::Access::usual,
                                                 ExclusiveFiles::WhenCutShort::removeTheFile);
}
} // namespace PatternMidiFile
