#include "PatternMidiFile.h"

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
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (exportFolderName);
    if (folder.createDirectory().failed())
        return {};

    const auto file = folder.getNonexistentChildFile (fileNamePrefix, fileExtension, false);
    juce::FileOutputStream stream (file, streamBufferBytes);
    if (!stream.openedOk())
        return {};

    if (!midiFile.writeTo (stream))
        return {};

    // The whole file sits in the stream's buffer until this flush, so a full disk only shows here: as an error,
    // or as a short write.
    stream.flush();
    if (stream.getStatus().failed() || file.getSize() != stream.getPosition())
        return {};

    return file;
}

juce::File copyIntoFolder (const juce::File& file, const juce::File& folder)
{
    const auto target = folder.getNonexistentChildFile (fileNamePrefix, fileExtension, false);
    // The copy's stream reports no error of its final write, so a full disk shows only in the copy's size.
    if (file.copyFileTo (target) && target.getSize() == file.getSize())
        return target;

    target.deleteFile();
    return {};
}
} // namespace PatternMidiFile
