/*
 * Supplies the settings of the twenty voices that renderVoice turns into samples. Each voice
 * starts from Recipe's defaults and overrides only what gives it its character, so changing a
 * default in the header changes the voices that don't set that field. The finished recipes sit in
 * one shared, read-only table, where a voice's position decides which file it becomes.
 */
#include "Recipes.h"

namespace assetgen
{
namespace
{
// The shape fields keep their default of 0.5, which saw, square, triangle and sine ignore. A pulse
// left that way is a plain square.
Layer layer (Wave wave, double level = 1.0, double ratio = 1.0)
{
    Layer l;
    l.wave = wave;
    l.level = level;
    l.ratio = ratio;
    return l;
}

// Works on its own copy, so it can wrap a call to layer. The time is only a time constant: the
// renderer also eases the movement to its end value by 0.6 s.
Layer moving (Layer l, double start, double end, double time)
{
    l.shapeStart = start;
    l.shapeEnd = end;
    l.shapeTime = time;
    return l;
}

Recipe base (const char* name, int rootNote, int frames)
{
    Recipe r;
    r.name = name;
    r.rootNote = rootNote;
    r.frames = frames;
    return r;
}

// Files 1 to 6: the long, sustaining notes.

Recipe warmSaw()
{
    auto r = base ("Warm Saw", 36, longFrames);
    r.layerA = layer (Wave::saw);
    r.subSine = 0.5;
    r.drive = 1.5;
    // The envelope multiplies this resting cutoff: at the onset it is 2.5 * 2^4 = 40 times the
    // 65.4 Hz fundamental, about 2.6 kHz, and it settles at about 164 Hz.
    r.cutoffRatio = 2.5;
    r.envOctaves = 4.0;
    r.envDecay = 0.3;
    r.resonance = 0.25;
    r.ampDecay = 0.8;
    return r;
}

Recipe roundSquare()
{
    auto r = base ("Round Square", 36, longFrames);
    r.layerA = layer (Wave::square);
    r.subSine = 0.35;
    r.drive = 1.2;
    r.cutoffRatio = 3.0;
    r.envOctaves = 3.0;
    r.envDecay = 0.22;
    r.resonance = 0.35;
    r.ampDecay = 0.75;
    return r;
}

Recipe pulseSweep()
{
    auto r = base ("Pulse Sweep", 36, longFrames);
    // With so long a time constant the easing does much of the work: at 0.3 s the sweep has
    // exp(-0.3 / 0.7) * 0.5 = 0.33 of its way left, a width of about 0.26.
    r.layerA = moving (layer (Wave::pulse), 0.5, 0.14, 0.7);
    r.layerB = layer (Wave::saw, 0.35);
    r.filter = FilterType::svf12;
    r.cutoffRatio = 5.0;
    r.envOctaves = 2.5;
    r.envDecay = 0.35;
    r.resonance = 0.2;
    r.ampDecay = 0.9;
    return r;
}

Recipe acidLong()
{
    auto r = base ("Long Acid", 48, longFrames);
    r.layerA = layer (Wave::saw);
    r.drive = 2.0;
    r.cutoffRatio = 2.0;
    r.envOctaves = 4.5;
    r.envDecay = 0.16;
    // The ladder's feedback is four times this, 2.88. A linear four-pole ladder starts to
    // oscillate by itself at 4, so there is little room above.
    r.resonance = 0.72;
    r.ampDecay = 0.6;
    r.ampPunch = 0.3;
    return r;
}

Recipe hollowPulse()
{
    auto r = base ("Hollow Swell", 48, longFrames);
    r.layerA = layer (Wave::pulse);
    // Equal ends hold the width still, so shapeTime has no effect.
    r.layerA.shapeStart = r.layerA.shapeEnd = 0.25;
    r.filter = FilterType::svf12;
    r.cutoffRatio = 2.5;
    r.envOctaves = 2.5;
    // The rise is multiplied by a decay already under way, so the envelope peaks at only about
    // 0.45, near 0.12 s. Of the 2.5 octaves, about 1.1 are reached.
    r.envAttack = 0.1;
    r.envDecay = 0.35;
    r.resonance = 0.5;
    r.ampAttack = 0.006;
    r.ampDecay = 0.75;
    return r;
}

Recipe growl()
{
    auto r = base ("Growl", 36, longFrames);
    r.layerA = layer (Wave::saw);
    r.layerB = layer (Wave::square, 0.6);
    r.drive = 6.0;
    // The saturator subtracts what the bias alone would give, so silence still comes out as zero.
    r.asymmetry = 0.3;
    r.postDrive = 1.5;
    r.cutoffRatio = 2.0;
    r.envOctaves = 3.5;
    r.envDecay = 0.3;
    r.resonance = 0.5;
    r.ampDecay = 0.85;
    return r;
}

// Files 7 to 20: the shorter, punchier notes.

Recipe subDrop()
{
    auto r = base ("Sub Drop", 36, shortFrames);
    r.layerA = layer (Wave::sine);
    // Twelve semitones double the frequency: the note starts at 130.8 Hz and is on 65.4 Hz by the
    // default pitchDropEnd of 0.018 s.
    r.pitchDropSemitones = 12.0;
    r.pitchDropTime = 0.007;
    r.drive = 2.5;
    r.cutoffRatio = 8.0;
    // Zero octaves keep the cutoff fixed at 8 times the fundamental, whatever envDecay says.
    r.envOctaves = 0.0;
    r.ampDecay = 0.42;
    return r;
}

Recipe classicAcid()
{
    auto r = base ("Acid Saw", 36, shortFrames);
    r.layerA = layer (Wave::saw);
    r.drive = 1.5;
    r.cutoffRatio = 2.2;
    r.envOctaves = 4.5;
    r.envDecay = 0.18;
    r.resonance = 0.78;
    r.ampDecay = 0.45;
    return r;
}

Recipe acidSquare()
{
    auto r = base ("Acid Square", 36, shortFrames);
    r.layerA = layer (Wave::square);
    r.cutoffRatio = 2.0;
    r.envOctaves = 4.0;
    r.envDecay = 0.14;
    r.resonance = 0.76;
    r.ampDecay = 0.42;
    return r;
}

Recipe softTriangle()
{
    auto r = base ("Soft Triangle", 36, shortFrames);
    r.layerA = layer (Wave::triangle);
    r.subSine = 0.4;
    r.drive = 1.8;
    r.filter = FilterType::svf12;
    r.cutoffRatio = 10.0;
    r.envOctaves = 1.0;
    r.envDecay = 0.1;
    r.ampDecay = 0.5;
    return r;
}

Recipe syncSweep()
{
    auto r = base ("Sync Sweep", 36, shortFrames);
    // The shape counts sine cycles per period, here 5.5 falling to 1.5. Fractions are fine because
    // the ramp has faded the sine to zero by each restart.
    r.layerA = moving (layer (Wave::sweptSync), 5.5, 1.5, 0.16);
    r.subSine = 0.45;
    r.cutoffRatio = 8.0;
    r.envOctaves = 1.5;
    r.envDecay = 0.2;
    r.resonance = 0.2;
    r.ampDecay = 0.45;
    return r;
}

Recipe squarePluck()
{
    auto r = base ("Square Pluck", 36, shortFrames);
    r.layerA = layer (Wave::square);
    // The click joins before the saturation and the filter, so the closing filter dulls it along
    // with the square.
    r.clickLevel = 0.5;
    r.filter = FilterType::svf12;
    r.cutoffRatio = 2.0;
    r.envOctaves = 5.0;
    r.envDecay = 0.06;
    r.resonance = 0.3;
    r.ampDecay = 0.4;
    // Half the level falls with the fast ampPunchTime: at 0.06 s the envelope is at 0.43 + 0.18 =
    // 0.61, against 0.86 without punch. It still starts from 1.
    r.ampPunch = 0.5;
    return r;
}

Recipe foldedSine()
{
    auto r = base ("Folded Sine", 36, shortFrames);
    // The wave folds back while the gain is above pi / 2, about 1.57. Ending at 1.3 lets the note
    // settle into a rounded sine without folds.
    r.layerA = moving (layer (Wave::foldedSine), 5.0, 1.3, 0.28);
    r.cutoffRatio = 14.0;
    r.envOctaves = 0.5;
    r.envDecay = 0.2;
    r.ampDecay = 0.5;
    return r;
}

Recipe brightPluck()
{
    auto r = base ("Bright Pluck", 48, shortFrames);
    r.layerA = layer (Wave::saw);
    r.filter = FilterType::svf12;
    r.cutoffRatio = 3.0;
    r.envOctaves = 5.0;
    r.envDecay = 0.08;
    r.resonance = 0.15;
    r.ampDecay = 0.35;
    r.ampPunch = 0.3;
    return r;
}

Recipe deepPulse()
{
    auto r = base ("Deep Pulse", 36, shortFrames);
    r.layerA = layer (Wave::pulse, 0.8);
    r.layerA.shapeStart = r.layerA.shapeEnd = 0.12;
    r.subSine = 0.7;
    r.cutoffRatio = 3.0;
    r.envOctaves = 2.5;
    r.envDecay = 0.25;
    r.resonance = 0.3;
    r.ampDecay = 0.55;
    return r;
}

Recipe octaveSaws()
{
    auto r = base ("Octave Saws", 48, shortFrames);
    r.layerA = layer (Wave::saw);
    r.layerB = layer (Wave::saw, 0.5, 2.0);
    r.drive = 2.0;
    r.cutoffRatio = 3.0;
    r.envOctaves = 3.0;
    r.envDecay = 0.2;
    r.resonance = 0.4;
    r.ampDecay = 0.45;
    return r;
}

Recipe wahSweep()
{
    auto r = base ("Wah Sweep", 36, shortFrames);
    r.layerA = layer (Wave::saw);
    r.filter = FilterType::svf12;
    r.cutoffRatio = 2.0;
    r.envOctaves = 4.0;
    r.envAttack = 0.08;
    r.envDecay = 0.25;
    r.resonance = 0.7;
    r.ampDecay = 0.55;
    return r;
}

Recipe subOctavePulse()
{
    auto r = base ("Sub Octave Pulse", 48, shortFrames);
    // The ratio doubles only the pulse, to 261.6 Hz. The root, and with it the cutoff and the
    // phase tracking, stays at 130.8 Hz.
    r.layerA = layer (Wave::pulse, 0.7, 2.0);
    r.layerA.shapeStart = r.layerA.shapeEnd = 0.3;
    r.subSine = 1.0; // one octave under the pulse: the note itself
    r.cutoffRatio = 5.0;
    r.envOctaves = 3.0;
    r.envDecay = 0.15;
    r.resonance = 0.25;
    r.ampDecay = 0.4;
    return r;
}

Recipe fuzzSquare()
{
    auto r = base ("Fuzz Square", 36, shortFrames);
    r.layerA = layer (Wave::square);
    r.drive = 6.0;
    r.asymmetry = 0.12;
    r.postDrive = 2.0;
    r.cutoffRatio = 5.0;
    r.envOctaves = 2.0;
    r.envDecay = 0.25;
    r.resonance = 0.25;
    r.ampDecay = 0.5;
    return r;
}

Recipe staccatoStab()
{
    auto r = base ("Staccato Stab", 48, shortFrames);
    r.layerA = layer (Wave::saw);
    r.layerB = layer (Wave::square, 0.5);
    r.filter = FilterType::svf12;
    r.cutoffRatio = 2.0;
    r.envOctaves = 4.5;
    r.envDecay = 0.05;
    r.resonance = 0.45;
    r.ampDecay = 0.18;
    r.clickLevel = 0.25;
    r.clickTime = 0.003;
    return r;
}
} // namespace

const std::array<Recipe, numSamples>& sampleRecipes()
{
    // The order sets the file numbers: the first entry becomes sample01.wav, so inserting or
    // swapping entries renumbers files. Leaving one out would still compile, with a default Recipe
    // at the end whose layers are Wave::none, giving a silent file.
    static const std::array<Recipe, numSamples> recipes{
        warmSaw(),     roundSquare(), pulseSweep(),   acidLong(),       hollowPulse(), growl(),       subDrop(),
        classicAcid(), acidSquare(),  softTriangle(), syncSweep(),      squarePluck(), foldedSine(),  brightPluck(),
        deepPulse(),   octaveSaws(),  wahSweep(),     subOctavePulse(), fuzzSquare(),  staccatoStab()};
    return recipes;
}
} // namespace assetgen
