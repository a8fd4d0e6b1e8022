// Whole patterns worked out by hand from the generator's rules and scripted draws, one per style: the draws in
// the order the generator makes them, the 32 steps they give, the fingerprint and the name.
import { pickDraw as pick } from './generator-page.mjs';

// Draws well inside each outcome of a yes/no event (the smallest probability is 0.12, the largest 0.88).
export const YES = 0.01;
export const NO = 0.99;
// Inside the four shares of a motif cell's note draw, per style: hold, then octave, neighbour and free pick.
export const HOLD = 0.1; // below every style's hold (0.22 at least)
export const NEIGHBOUR = 0.8; // in every style's neighbour share (from 0.74 up to 0.85)
export const FREE = 0.98; // above every style's three shares together (0.96 at most)
// k = 4 choices: root, root + 7, root + 12; neighbour moves: -2, -1, +1, +2 palette positions.
export const MOVE = { '-2': pick(0, 4), '-1': pick(1, 4), '+1': pick(2, 4), '+2': pick(3, 4) };

// "62as": note 62, accented, sliding; "x": a rest.
export function parseSteps(text) {
    return text.trim().split(/\s+/).map((token) => {
        if (token === 'x')
            return { note: null, accent: false, slide: false };
        const [, note, flags] = token.match(/^(\d+)([as]*)$/);
        return { note: Number(note), accent: flags.includes('a'), slide: flags.includes('s') };
    });
}

export const patterns = [
    {
        // Root 50 (D), Dorian, rhythm 1 0 1 1 0 1 0 1 (cell 4 a rest, so no k = 4 pick).
        // Palette (range 12): 50 52 53 55 57 59 60 62.
        style: 'hypnotic',
        name: 'Hypnotic \u00B7 D Dorian \u00B7 Octave 4',
        draws: [
            pick(1, 5), pick(1, 4), pick(2, 3),
            // Motif (previous note starts at the root):
            0.3, // k0: 50, accented (0.3 < accentDownbeat 0.58)
            NEIGHBOUR, MOVE['-2'], 0.3, // k2: from 50 (position 0) down two, clamped: 50; 0.3 >= accentOther 0.12
            0.7, YES, // k3: octave (0.62 <= 0.7 < 0.74) from 50: 62, accented
            NEIGHBOUR, MOVE['+2'], NO, // k5: from 62 (last position) up two, clamped: 62
            0.7, NO, // k7: octave from 62 (>= root + 12): back to 50
            // Motif 50a x 50 62a x 62 x 50, four times. Variations at 11 14 19 22 27 30:
            0.3, MOVE['-1'], // 11: 62a varies (0.3 < 0.36), down one: 60a
            0.1, 0.9, // 14: rest filled (< restFill 0.18), not the root (0.9 >= restRoot 0.86): 62
            0.5, // 19: 62a stays
            0.3, // 22: rest stays (0.3 >= restFill 0.18, though below variation)
            YES, MOVE['-2'], // 27: 62a down two: 59a
            YES, 0.5, // 30: rest filled with the root: 50
            // Anchors:
            0.85, // 8: 0.85 >= rootAnchor 0.84: 62, accented
            pick(1, 3), 0.6, // 12: rest becomes root + 7 = 57, unaccented (0.6 >= 0.58)
            0.5, // 15: 50 ends on the root (already 50)
            0.2, // 16: root 50, accented
            pick(2, 3), // 24: root + 12 = 62, accented
            0.95, // 31: 50 left as it is
            // Final accents: only step 12 is an unaccented note on a multiple of 4.
            0.1, // 12: accented (< downbeatAccent 0.22)
            // Slides over note pairs at most 12 apart, in step order (slide 0.34):
            0.2, // 2 -> 3 (50 -> 62): slides
            0.5, 0.99, // 7 -> 8, 10 -> 11
            0.1, // 11 -> 12 (60 -> 57): slides
            0.9, // 12 -> 13
            0.3, // 13 -> 14 (62 -> 62): slides
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 14, 15, 18, 23, 26, 29, 30
            0.1, // 31 -> 0 (50 -> 50): slides
        ],
        drawCount: 46,
        steps: `50a x   50s 62a x   62  x   50
                62a x   50  60as 57a 62s 62 50
                50a x   50  62a x   62  x   50
                62a x   50  59a x   62  50  50s`,
        fingerprint: '0a|x|0s|12a|x|12|x|0|12a|x|0|10as|7a|12s|12|0|0a|x|0|12a|x|12|x|0|12a|x|0|9a|x|12|0|0s',
    },
    {
        // Root 55 (G), Diminished, rhythm 1 1 1 0 1 0 1 1.
        // Palette (range 19): 55 56 58 59 61 62 64 65 67 68 70 71 73 74.
        style: 'mixed',
        name: 'Mixed \u00B7 G Diminished \u00B7 Octave 4',
        draws: [
            pick(4, 5), pick(6, 7), pick(3, 5),
            0.5, // k0: 55, accented (< accentDownbeat 0.67)
            FREE, pick(12, 14), 0.5, // k1: palette position 12: 73; 0.5 >= accentOther 0.2
            0.6, 0.1, // k2: octave (0.43 <= 0.6 < 0.69) from 73 (>= 67): 55, accented
            pick(2, 3), 0.9, // k4: root + 12 = 67
            HOLD, 0.9, // k6: 67 again
            NEIGHBOUR, MOVE['+2'], 0.15, // k7: from 67 (position 8) to position 10: 70, accented
            // Motif 55a 73 55a x 67 x 67 70a. Variations at 9 11 13 14 18 19 21 22 25 27 29 30:
            0.5, MOVE['+2'], // 9: 73 (position 12) up two, clamped to 13: 74
            0.5, // 11: rest stays (0.5 >= restFill 0.38, though below variation 0.64)
            0.2, 0.7, // 13: rest filled, 0.7 >= restRoot 0.68: 67
            0.9, // 14: stays
            0.3, MOVE['-1'], // 18: 55a down one, clamped at position 0: 55a
            0.1, 0.3, // 19: rest filled with the root: 55
            NO, // 21: rest stays
            0.1, MOVE['-2'], // 22: 67 (position 8) to position 6: 64
            NO, NO, NO, // 25, 27, 29 stay
            0.6, MOVE['+1'], // 30: 67 up one: 68
            // Anchors:
            0.68, // 8: 0.68 >= rootAnchor 0.64: 67, accented
            pick(0, 3), 0.5, // 12: root + 0 = 55, accented
            0.68, // 15: 70a ends on the root (0.68 < endingRoot 0.72): 55a
            0.1, // 16: root, accented
            pick(1, 3), // 24: root + 7 = 62, accented
            0.8, // 31: 70a left
            // Final accents (downbeatAccent 0.36) on the unaccented notes at 4, 20, 28:
            0.3, 0.5, NO,
            // Slides (0.27); 0 -> 1, 1 -> 2, 9 -> 10, 16 -> 17, 17 -> 18, 25 -> 26 and 31 -> 0 are more than
            // 12 apart and draw nothing:
            0.1, // 6 -> 7 (67 -> 70): slides
            0.5, // 7 -> 8
            0.2, // 8 -> 9 (67 -> 74): slides
            0.9, 0.9, 0.9, 0.9, // 12, 13, 14, 15
            0.1, // 18 -> 19 (55 -> 55): slides
            0.9, 0.9, 0.9, 0.9, 0.9, // 19, 22, 23, 24, 30
        ],
        drawCount: 57,
        steps: `55a 73  55a x   67a x   67s 70a
                67as 74 55a x   55a 67  67  55a
                55a 73  55as 55 67  x   64  70a
                62a 73  55a x   67  x   68  70a`,
        fingerprint: '0a|18|0a|x|12a|x|12s|15a|12as|19|0a|x|0a|12|12|0a|0a|18|0as|0|12|x|9|15a|7a|18|0a|x|12|x|13|15a',
    },
    {
        // Root 48 (C), Minor Pentatonic, rhythm 1 0 1 1 1 0 1 0 (cell 7 a rest: steps 15 and 31 draw nothing).
        // Palette (range 17): 48 51 53 55 58 60 63 65.
        style: 'classic',
        name: 'Classic 303 \u00B7 C Minor Pentatonic \u00B7 Octave 4',
        draws: [
            pick(0, 5), pick(2, 4), pick(0, 3),
            0.9, // k0: 48, not accented
            HOLD, 0.1, // k2: 48 again, accented (< accentOther 0.17)
            FREE, pick(6, 8), 0.5, // k3: palette position 6: 63
            pick(1, 3), 0.6, // k4: root + 7 = 55, accented (< accentDownbeat 0.7)
            NEIGHBOUR, MOVE['-1'], NO, // k6: from 55 (position 3) down one: 53
            // Motif 48 x 48a 63 55a x 53 x. Variations at 9 11 13 18 21 27 29:
            0.2, 0.5, // 9: rest filled (< restFill 0.24) with the root: 48
            0.4, MOVE['+2'], // 11: 63 (position 6) up two, clamped to 7: 65
            NO, NO, // 13, 18 stay
            0.1, 0.8, // 21: rest filled, 0.8 >= restRoot 0.78: 60
            0.1, MOVE['-2'], // 27: 63 down two: 58
            0.3, // 29: rest stays (0.3 >= 0.24)
            // Anchors (no draws at 15 and 31, both rests):
            0.5, // 8: root, accented
            pick(2, 3), 0.9, // 12: 55a becomes root + 12 = 60, unaccented
            0.8, // 16: 0.8 >= rootAnchor 0.76: 60, accented
            pick(1, 3), // 24: root + 7 = 55, accented
            // Final accents (downbeatAccent 0.3) on the unaccented notes at 0 and 12:
            0.2, 0.5,
            // Slides (0.32); 2 -> 3, 10 -> 11 and 18 -> 19 are 15 or 17 apart and draw nothing:
            0.1, // 3 -> 4 (63 -> 55): slides
            0.9, // 8 -> 9
            0.2, // 9 -> 10 (48 -> 48): slides
            0.9, 0.9, 0.9, // 11, 19, 20
            0.3, // 21 -> 22 (60 -> 53): slides
            0.9, 0.9, // 26, 27
        ],
        drawCount: 41,
        steps: `48a x   48a 63s 55a x   53  x
                48a 48s 48a 65  60  x   53  x
                60a x   48a 63  55a 60s 53  x
                55a x   48a 58  55a x   53  x`,
        fingerprint: '0a|x|0a|15s|7a|x|5|x|0a|0s|0a|17|12|x|5|x|12a|x|0a|15|7a|12s|5|x|7a|x|0a|10|7a|x|5|x',
    },
    {
        // Root 53 (F), Phrygian, rhythm 1 1 1 1 1 1 1 1: 80 draws, so the buffer is refilled once.
        // Palette (range 19): 53 54 56 58 60 61 63 65 66 68 70 72.
        style: 'hard',
        name: 'Hard Acid \u00B7 F Phrygian \u00B7 Octave 4',
        draws: [
            pick(3, 5), pick(1, 4), pick(2, 3),
            0.5, // k0: 53, accented
            0.5, 0.3, // k1: octave (0.25 <= 0.5 < 0.61) from 53: 65, accented (< accentOther 0.38)
            NEIGHBOUR, MOVE['+1'], 0.5, // k2: from 65 (position 7) up one: 66
            0.5, 0.9, // k3: octave from 66: back to 53
            pick(1, 3), 0.95, // k4: root + 7 = 60, not accented (0.95 >= 0.88)
            FREE, pick(2, 12), 0.9, // k5: palette position 2: 56
            HOLD, 0.9, // k6: 56 again
            NEIGHBOUR, MOVE['-2'], 0.9, // k7: from 56 (position 2) down two: 53
            // Motif 53a 65a 66 53 60 56 56 53 (no rests). Variations (0.8) at the 18 targets:
            0.85, // 9 stays
            0.7, MOVE['-1'], // 10: 66 down one: 65
            0.9, 0.9, 0.9, // 11, 13, 14
            0.1, MOVE['+2'], // 17: 65a up two: 68a
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 18 .. 29
            0.2, MOVE['+1'], // 30: 56 up one: 58
            // Anchors:
            0.6, // 8: 0.6 >= rootAnchor 0.55: 65, accented
            pick(2, 3), 0.5, // 12: root + 12 = 65, accented
            0.7, // 15: 53 left (0.7 >= endingRoot 0.66)
            0.3, // 16: root, accented
            pick(0, 3), // 24: root + 0, accented
            0.1, // 31: 53 ends on the root
            // Final accents (downbeatAccent 0.62) at 4, 20, 28:
            0.5, 0.7, 0.1,
            // Slides (0.22); 2 -> 3, 16 -> 17, 18 -> 19 and 26 -> 27 are 13 or 15 apart and draw nothing:
            0.1, // 0 -> 1 (53 -> 65, exactly 12): slides
            0.9, 0.9, 0.9, // 1, 3, 4
            0.2, // 5 -> 6 (56 -> 56): slides
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 6 .. 12; the buffer's last value
            0.1, // 13 -> 14 (56 -> 56): the first value of the refilled buffer, slides
            0.9, 0.9, 0.9, // 14, 15, 17
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 19 .. 25, 27, 28
            0.2, // 29 -> 30 (56 -> 58): slides
            0.9, 0.9, // 30, 31
        ],
        drawCount: 80,
        steps: `53as 65a 66  53  60a 56s 56  53
                65a  65a 65  53  65a 56s 56  53
                53a  68a 66  53  60  56  56  53
                53a  65a 66  53  60a 56s 58  53`,
        fingerprint: '0as|12a|13|0|7a|3s|3|0|12a|12a|12|0|12a|3s|3|0|0a|15a|13|0|7|3|3|0|0a|12a|13|0|7a|3s|5|0',
    },
    {
        // Root 52 (E), Harmonic Minor, rhythm 1 0 1 1 0 1 1 1: exactly 64 draws, one buffer.
        // Palette (range 24): 52 54 55 57 59 60 63 64 66 67 69 71 72 75.
        style: 'rave',
        name: 'Rave \u00B7 E Harmonic Minor \u00B7 Octave 4',
        draws: [
            pick(2, 5), pick(2, 4), pick(0, 3),
            0.9, // k0: 52, not accented
            FREE, pick(13, 14), 0.5, // k2: palette position 13: 75; 0.5 >= accentOther 0.32
            NEIGHBOUR, MOVE['+1'], 0.1, // k3: from 75 (last position) up one, clamped: 75, accented
            0.5, 0.9, // k5: octave (0.22 <= 0.5 < 0.65) from 75: 52
            HOLD, 0.2, // k6: 52 again, accented
            0.5, 0.9, // k7: octave from 52: 64
            // Motif 52 x 75 75a x 52 52a 64. Variations at 9 10 11 13 14 17 18 19 21 22 23 25 26 27 29 30 31:
            0.5, 0.55, // 9: rest filled (< restFill 0.56), 0.55 >= restRoot 0.52: 64
            0.9, 0.9, // 10, 11
            0.5, MOVE['-2'], // 13: 52 down two, clamped: 52
            0.9, // 14
            0.6, // 17: rest stays (0.6 >= 0.56, though below variation 0.84)
            0.9, // 18
            0.1, MOVE['-1'], // 19: 75a down one: 72a
            0.9, 0.9, 0.9, // 21, 22, 23
            0.1, 0.5, // 25: rest filled with the root: 52
            0.9, 0.9, 0.9, 0.9, // 26, 27, 29, 30
            0.3, MOVE['+2'], // 31: 64 (position 7) up two: 67
            // Anchors:
            0.5, // 8: 0.5 >= rootAnchor 0.48: 64, accented
            pick(3, 4), 0.5, // 12: rest becomes root + 19 = 71, accented
            0.5, // 15: 64 ends on the root (0.5 < endingRoot 0.6): 52
            0.1, // 16: root, accented
            pick(2, 4), // 24: root + 12 = 64, accented
            0.65, // 31: 67 left
            // Final accents (downbeatAccent 0.55): only step 0 is an unaccented note on a multiple of 4.
            0.6, // 0 stays unaccented
            // Slides (0.2); 12 -> 13, 25 -> 26, 30 -> 31 and 31 -> 0 are more than 12 apart and draw nothing:
            0.1, // 2 -> 3 (75 -> 75): slides
            0.9, 0.9, // 5, 6
            0.15, // 7 -> 8 (64 -> 64): slides
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 8, 9, 10, 11, 13, 14, 15
            0.1, // 18 -> 19 (75 -> 72): slides
            0.9, 0.9, 0.9, 0.9, 0.9, // 21, 22, 23, 24, 26
            0.1, // 29 -> 30 (52 -> 52): slides, the 64th draw
        ],
        drawCount: 64,
        steps: `52  x   75s 75a x   52  52a 64s
                64a 64  75  75a 71a 52  52a 52
                52a x   75s 72a x   52  52a 64
                64a 52  75  75a x   52s 52a 67`,
        fingerprint: '0|x|23s|23a|x|0|0a|12s|12a|12|23|23a|19a|0|0a|0|0a|x|23s|20a|x|0|0a|12|12a|0|23|23a|x|0s|0a|15',
    },
    {
        // Root 53 (F): 0.55 picks the third of Dark's four roots (the third of five would be 52). Minor,
        // rhythm 1 0 1 1 1 0 1 1. Palette (range 17): 53 55 56 58 60 61 63 65 67 68 70.
        style: 'dark',
        name: 'Dark \u00B7 F Minor \u00B7 Octave 4',
        draws: [
            0.55, pick(0, 4), pick(0, 3),
            0.7, // k0: 53, accented (< accentDownbeat 0.74)
            NEIGHBOUR, MOVE['+2'], 0.3, // k2: from 53 (position 0) up two: 56; 0.3 >= accentOther 0.24
            FREE, pick(10, 11), 0.2, // k3: palette position 10: 70, accented
            pick(0, 3), 0.8, // k4: root, not accented
            0.5, 0.9, // k6: octave (0.36 <= 0.5 < 0.56) from 53: 65
            HOLD, 0.9, // k7: 65 again
            // Motif 53a x 56 70a 53 x 65 65. Variations at 9 11 13 14 18 19 22 25 27 29 30:
            0.3, 0.8, // 9: rest filled (< restFill 0.34), 0.8 >= restRoot 0.76: 65
            0.6, MOVE['-1'], // 11: 70a (position 10) down one: 68a
            0.4, // 13: rest stays
            0.9, 0.9, // 14, 18
            0.1, MOVE['+2'], // 19: 70a up two, clamped: 70a
            0.9, // 22
            0.1, 0.7, // 25: rest filled with the root: 53
            0.9, 0.9, // 27, 29 (a rest)
            0.2, MOVE['-2'], // 30: 65 (position 7) down two: 61
            // Anchors (intervals 0 3 7 12):
            0.75, // 8: 0.75 >= rootAnchor 0.74: 65, accented
            pick(1, 4), 0.7, // 12: 53 becomes root + 3 = 56, accented
            0.75, // 15: 65 ends on the root (0.75 < endingRoot 0.8): 53
            0.9, // 16: 65, accented
            pick(0, 4), // 24: root + 0, accented
            0.85, // 31: 65 left
            // Final accents (downbeatAccent 0.4) at 4, 20, 28:
            0.3, 0.5, 0.9,
            // Slides (0.29); 2 -> 3, 3 -> 4, 18 -> 19, 19 -> 20, 26 -> 27 and 27 -> 28 are 14 or 17 apart:
            0.2, // 6 -> 7 (65 -> 65): slides
            0.9, 0.9, 0.9, // 7, 8, 9
            0.25, // 10 -> 11 (56 -> 68): slides
            0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, // 11, 14, 15, 22, 23, 24, 25, 30
            0.1, // 31 -> 0 (65 -> 53, exactly 12): slides into the first step
        ],
        drawCount: 56,
        steps: `53a x   56  70a 53a x   65s 65
                65a 65  56s 68a 56a x   65  53
                65a x   56  70a 53  x   65  65
                53a 53  56  70a 53  x   61  65s`,
        fingerprint: '0a|x|3|17a|0a|x|12s|12|12a|12|3s|15a|3a|x|12|0|12a|x|3|17a|0|x|12|12|0a|0|3|17a|0|x|8|12s',
    },
];

export function workedPattern(style) {
    return patterns.find((pattern) => pattern.style === style);
}

// The draws with one of them replaced.
export function withDraw(draws, index, value) {
    const changed = [...draws];
    changed[index] = value;
    return changed;
}
