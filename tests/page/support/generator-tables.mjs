// The generator's tables as the product defines them, typed out independently of the script, so the tests
// can hold the script's copies against them.

export const modes = {
    minor: { name: 'Minor', notes: [0, 2, 3, 5, 7, 8, 10] },
    dorian: { name: 'Dorian', notes: [0, 2, 3, 5, 7, 9, 10] },
    phrygian: { name: 'Phrygian', notes: [0, 1, 3, 5, 7, 8, 10] },
    harmonicMinor: { name: 'Harmonic Minor', notes: [0, 2, 3, 5, 7, 8, 11] },
    minorPentatonic: { name: 'Minor Pentatonic', notes: [0, 3, 5, 7, 10] },
    blues: { name: 'Blues', notes: [0, 3, 5, 6, 7, 10] },
    diminished: { name: 'Diminished', notes: [0, 1, 3, 4, 6, 7, 9, 10] },
};

const fiveRoots = [48, 50, 52, 53, 55];
const rhythm = (text) => text.split(',').map(Number);

// Probabilities in the order hold, octave, neighbour, accentDownbeat, accentOther, variation, restFill,
// restRoot, rootAnchor, downbeatAccent, slide, endingRoot.
export const probabilityKeys = ['hold', 'octave', 'neighbour', 'accentDownbeat', 'accentOther', 'variation',
    'restFill', 'restRoot', 'rootAnchor', 'downbeatAccent', 'slide', 'endingRoot'];

export const styles = {
    mixed: {
        label: 'Mixed', roots: fiveRoots,
        modes: ['minor', 'dorian', 'phrygian', 'harmonicMinor', 'minorPentatonic', 'blues', 'diminished'],
        range: 19, anchorIntervals: [0, 7, 12],
        probabilities: [0.43, 0.26, 0.21, 0.67, 0.2, 0.64, 0.38, 0.68, 0.64, 0.36, 0.27, 0.72],
        rhythms: ['1,0,1,1,1,1,1,0', '1,1,0,1,1,1,1,0', '1,0,1,1,1,0,1,1', '1,1,1,0,1,0,1,1', '1,1,1,1,0,1,1,0'],
        variationTargets: [9, 11, 13, 14, 18, 19, 21, 22, 25, 27, 29, 30],
    },
    classic: {
        label: 'Classic 303', roots: fiveRoots, modes: ['minor', 'dorian', 'minorPentatonic', 'blues'],
        range: 17, anchorIntervals: [0, 7, 12],
        probabilities: [0.53, 0.2, 0.2, 0.7, 0.17, 0.48, 0.24, 0.78, 0.76, 0.3, 0.32, 0.84],
        rhythms: ['1,0,1,1,1,0,1,0', '1,1,0,1,1,0,1,0', '1,0,1,0,1,1,0,1'],
        variationTargets: [9, 11, 13, 18, 21, 27, 29],
    },
    hard: {
        label: 'Hard Acid', roots: fiveRoots, modes: ['minor', 'phrygian', 'blues', 'diminished'],
        range: 19, anchorIntervals: [0, 7, 12],
        probabilities: [0.25, 0.36, 0.24, 0.88, 0.38, 0.8, 0.68, 0.57, 0.55, 0.62, 0.22, 0.66],
        rhythms: ['1,1,1,1,1,0,1,1', '1,1,1,0,1,1,1,1', '1,1,1,1,1,1,1,1'],
        variationTargets: [9, 10, 11, 13, 14, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30],
    },
    hypnotic: {
        label: 'Hypnotic', roots: fiveRoots, modes: ['minor', 'dorian', 'minorPentatonic', 'harmonicMinor'],
        range: 12, anchorIntervals: [0, 7, 12],
        probabilities: [0.62, 0.12, 0.22, 0.58, 0.12, 0.36, 0.18, 0.86, 0.84, 0.22, 0.34, 0.88],
        rhythms: ['1,0,1,0,1,0,1,0', '1,1,0,0,1,1,0,0', '1,0,1,1,0,1,0,1'],
        variationTargets: [11, 14, 19, 22, 27, 30],
    },
    rave: {
        label: 'Rave', roots: fiveRoots, modes: ['minor', 'dorian', 'harmonicMinor', 'minorPentatonic'],
        range: 24, anchorIntervals: [0, 7, 12, 19],
        probabilities: [0.22, 0.43, 0.2, 0.84, 0.32, 0.84, 0.56, 0.52, 0.48, 0.55, 0.2, 0.6],
        rhythms: ['1,0,1,1,0,1,1,1', '1,1,0,1,1,1,0,1', '1,1,1,0,1,1,1,1'],
        variationTargets: [9, 10, 11, 13, 14, 17, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30, 31],
    },
    dark: {
        label: 'Dark', roots: [48, 50, 53, 55], modes: ['minor', 'phrygian', 'harmonicMinor', 'diminished'],
        range: 17, anchorIntervals: [0, 3, 7, 12],
        probabilities: [0.36, 0.2, 0.34, 0.74, 0.24, 0.66, 0.34, 0.76, 0.74, 0.4, 0.29, 0.8],
        rhythms: ['1,0,1,1,1,0,1,1', '1,1,0,1,0,1,1,0', '1,0,1,0,1,1,1,0'],
        variationTargets: [9, 11, 13, 14, 18, 19, 22, 25, 27, 29, 30],
    },
};
for (const style of Object.values(styles))
    style.rhythms = style.rhythms.map(rhythm);

export const styleKeys = ['mixed', 'classic', 'hard', 'hypnotic', 'rave', 'dark'];

// Ranges in the page's units: cutoff, resonance, envelope, decay, accent, glide, drive, output; then the
// distortion, delay and reverb switches.
export const knobIds = ['cutoff', 'resonance', 'envelope', 'decay', 'accent', 'glide', 'drive', 'output'];
export const presets = [
    ['Liquid 303', [240, 720], [70, 88], [56, 80], [220, 480], [62, 94], [65, 145], [6, 13], [-7.5, -5.5], 1, 1, 0],
    ['Neon Bite', [460, 1350], [79, 96], [62, 91], [120, 330], [76, 100], [24, 92], [14, 24], [-9, -7], 1, 0, 0],
    ['Deep Tunnel', [150, 500], [61, 83], [50, 76], [430, 880], [55, 88], [105, 225], [10, 19], [-7.5, -5.5], 1, 1, 1],
    ['Rubber Line', [280, 920], [55, 79], [66, 93], [260, 620], [54, 86], [88, 185], [5, 12], [-7, -5], 1, 0, 1],
    ['Clean Pulse', [720, 2200], [48, 71], [36, 69], [100, 270], [36, 72], [20, 92], [2, 7], [-7.5, -5.5], 0, 1, 0],
    ['Laser Acid', [520, 1800], [86, 100], [74, 100], [150, 430], [80, 100], [45, 138], [16, 28], [-10, -8], 1, 1, 0],
];

// The notes a pattern on `root` in `modeKey` may use in a style of `range` semitones.
export function paletteOf(root, modeKey, range) {
    return modes[modeKey].notes.flatMap((interval) => [root + interval, root + interval + 12])
        .filter((note) => note <= root + range)
        .sort((a, b) => a - b);
}
