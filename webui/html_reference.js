// The page's pattern generator and sound presets. A classic script that runs before the controller and
// publishes one global, ZarnixHtmlReference; it needs nothing from the page, the editor or the processor.
var ZarnixHtmlReference = (function () {
    "use strict";

    // Semitones above the root.
    const patternModeCatalog = {
        minor: { name: "Minor", notes: [0, 2, 3, 5, 7, 8, 10] },
        dorian: { name: "Dorian", notes: [0, 2, 3, 5, 7, 9, 10] },
        phrygian: { name: "Phrygian", notes: [0, 1, 3, 5, 7, 8, 10] },
        harmonicMinor: { name: "Harmonic Minor", notes: [0, 2, 3, 5, 7, 8, 11] },
        minorPentatonic: { name: "Minor Pentatonic", notes: [0, 3, 5, 7, 10] },
        blues: { name: "Blues", notes: [0, 3, 5, 6, 7, 10] },
        diminished: { name: "Diminished", notes: [0, 1, 3, 4, 6, 7, 9, 10] }
    };

    // Keyed by the values of the page's style selector. Each probability is the chance of its event for one
    // uniform draw; hold, octave and neighbour split the unit interval, the remainder being a free pick.
    const patternStyleProfiles = {
        mixed: {
            label: "Mixed",
            roots: [48, 50, 52, 53, 55],
            modes: ["minor", "dorian", "phrygian", "harmonicMinor", "minorPentatonic", "blues", "diminished"],
            range: 19,
            rhythms: [
                [1, 0, 1, 1, 1, 1, 1, 0],
                [1, 1, 0, 1, 1, 1, 1, 0],
                [1, 0, 1, 1, 1, 0, 1, 1],
                [1, 1, 1, 0, 1, 0, 1, 1],
                [1, 1, 1, 1, 0, 1, 1, 0]
            ],
            variationTargets: [9, 11, 13, 14, 18, 19, 21, 22, 25, 27, 29, 30],
            anchorIntervals: [0, 7, 12],
            hold: 0.43,
            octave: 0.26,
            neighbour: 0.21,
            accentDownbeat: 0.67,
            accentOther: 0.2,
            variation: 0.64,
            restFill: 0.38,
            restRoot: 0.68,
            rootAnchor: 0.64,
            downbeatAccent: 0.36,
            slide: 0.27,
            endingRoot: 0.72
        },
        classic: {
            label: "Classic 303",
            roots: [48, 50, 52, 53, 55],
            modes: ["minor", "dorian", "minorPentatonic", "blues"],
            range: 17,
            rhythms: [
                [1, 0, 1, 1, 1, 0, 1, 0],
                [1, 1, 0, 1, 1, 0, 1, 0],
                [1, 0, 1, 0, 1, 1, 0, 1]
            ],
            variationTargets: [9, 11, 13, 18, 21, 27, 29],
            anchorIntervals: [0, 7, 12],
            hold: 0.53,
            octave: 0.2,
            neighbour: 0.2,
            accentDownbeat: 0.7,
            accentOther: 0.17,
            variation: 0.48,
            restFill: 0.24,
            restRoot: 0.78,
            rootAnchor: 0.76,
            downbeatAccent: 0.3,
            slide: 0.32,
            endingRoot: 0.84
        },
        hard: {
            label: "Hard Acid",
            roots: [48, 50, 52, 53, 55],
            modes: ["minor", "phrygian", "blues", "diminished"],
            range: 19,
            rhythms: [
                [1, 1, 1, 1, 1, 0, 1, 1],
                [1, 1, 1, 0, 1, 1, 1, 1],
                [1, 1, 1, 1, 1, 1, 1, 1]
            ],
            variationTargets: [9, 10, 11, 13, 14, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30],
            anchorIntervals: [0, 7, 12],
            hold: 0.25,
            octave: 0.36,
            neighbour: 0.24,
            accentDownbeat: 0.88,
            accentOther: 0.38,
            variation: 0.8,
            restFill: 0.68,
            restRoot: 0.57,
            rootAnchor: 0.55,
            downbeatAccent: 0.62,
            slide: 0.22,
            endingRoot: 0.66
        },
        hypnotic: {
            label: "Hypnotic",
            roots: [48, 50, 52, 53, 55],
            modes: ["minor", "dorian", "minorPentatonic", "harmonicMinor"],
            range: 12,
            rhythms: [
                [1, 0, 1, 0, 1, 0, 1, 0],
                [1, 1, 0, 0, 1, 1, 0, 0],
                [1, 0, 1, 1, 0, 1, 0, 1]
            ],
            variationTargets: [11, 14, 19, 22, 27, 30],
            anchorIntervals: [0, 7, 12],
            hold: 0.62,
            octave: 0.12,
            neighbour: 0.22,
            accentDownbeat: 0.58,
            accentOther: 0.12,
            variation: 0.36,
            restFill: 0.18,
            restRoot: 0.86,
            rootAnchor: 0.84,
            downbeatAccent: 0.22,
            slide: 0.34,
            endingRoot: 0.88
        },
        rave: {
            label: "Rave",
            roots: [48, 50, 52, 53, 55],
            modes: ["minor", "dorian", "harmonicMinor", "minorPentatonic"],
            range: 24,
            rhythms: [
                [1, 0, 1, 1, 0, 1, 1, 1],
                [1, 1, 0, 1, 1, 1, 0, 1],
                [1, 1, 1, 0, 1, 1, 1, 1]
            ],
            variationTargets: [9, 10, 11, 13, 14, 17, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30, 31],
            anchorIntervals: [0, 7, 12, 19],
            hold: 0.22,
            octave: 0.43,
            neighbour: 0.2,
            accentDownbeat: 0.84,
            accentOther: 0.32,
            variation: 0.84,
            restFill: 0.56,
            restRoot: 0.52,
            rootAnchor: 0.48,
            downbeatAccent: 0.55,
            slide: 0.2,
            endingRoot: 0.6
        },
        dark: {
            label: "Dark",
            roots: [48, 50, 53, 55],
            modes: ["minor", "phrygian", "harmonicMinor", "diminished"],
            range: 17,
            rhythms: [
                [1, 0, 1, 1, 1, 0, 1, 1],
                [1, 1, 0, 1, 0, 1, 1, 0],
                [1, 0, 1, 0, 1, 1, 1, 0]
            ],
            variationTargets: [9, 11, 13, 14, 18, 19, 22, 25, 27, 29, 30],
            anchorIntervals: [0, 3, 7, 12],
            hold: 0.36,
            octave: 0.2,
            neighbour: 0.34,
            accentDownbeat: 0.74,
            accentOther: 0.24,
            variation: 0.66,
            restFill: 0.34,
            restRoot: 0.76,
            rootAnchor: 0.74,
            downbeatAccent: 0.4,
            slide: 0.29,
            endingRoot: 0.8
        }
    };

    // Knob ranges in the page's units (Hz, percent, ms, dB); applying a preset draws each knob inside its range.
    const presetProfiles = [
        {
            name: "Liquid 303",
            cutoff: [240, 720],
            resonance: [70, 88],
            envelope: [56, 80],
            decay: [220, 480],
            accent: [62, 94],
            glide: [65, 145],
            drive: [6, 13],
            output: [-7.5, -5.5],
            effects: { distortion: true, delay: true, reverb: false }
        },
        {
            name: "Neon Bite",
            cutoff: [460, 1350],
            resonance: [79, 96],
            envelope: [62, 91],
            decay: [120, 330],
            accent: [76, 100],
            glide: [24, 92],
            drive: [14, 24],
            output: [-9, -7],
            effects: { distortion: true, delay: false, reverb: false }
        },
        {
            name: "Deep Tunnel",
            cutoff: [150, 500],
            resonance: [61, 83],
            envelope: [50, 76],
            decay: [430, 880],
            accent: [55, 88],
            glide: [105, 225],
            drive: [10, 19],
            output: [-7.5, -5.5],
            effects: { distortion: true, delay: true, reverb: true }
        },
        {
            name: "Rubber Line",
            cutoff: [280, 920],
            resonance: [55, 79],
            envelope: [66, 93],
            decay: [260, 620],
            accent: [54, 86],
            glide: [88, 185],
            drive: [5, 12],
            output: [-7, -5],
            effects: { distortion: true, delay: false, reverb: true }
        },
        {
            name: "Clean Pulse",
            cutoff: [720, 2200],
            resonance: [48, 71],
            envelope: [36, 69],
            decay: [100, 270],
            accent: [36, 72],
            glide: [20, 92],
            drive: [2, 7],
            output: [-7.5, -5.5],
            effects: { distortion: false, delay: true, reverb: false }
        },
        {
            name: "Laser Acid",
            cutoff: [520, 1800],
            resonance: [86, 100],
            envelope: [74, 100],
            decay: [150, 430],
            accent: [80, 100],
            glide: [45, 138],
            drive: [16, 28],
            output: [-10, -8],
            effects: { distortion: true, delay: true, reverb: false }
        }
    ];

    const phraseSteps = 32;
    const motifCells = 8;
    const maxAttempts = 9;
    const historyLimit = 64;
    const slideLimit = 12;
    const cellFourChoices = [0, 7, 12];
    const neighbourMoves = [-2, -1, 1, 2];
    const noteNames = ["C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"];

    const randomBufferSize = 64;
    const randomScale = 4294967296; // 2^32: turns an unsigned 32-bit value into [0, 1)

    // Uniform draws, 64 values at a time from the platform's cryptographic generator when it has one. Emptied
    // at the start of every attempt, so each attempt draws from fresh values.
    class RandomSource {
        constructor() {
            this.values = new Uint32Array(randomBufferSize);
            this.used = randomBufferSize;
        }

        empty() {
            this.used = this.values.length;
        }

        refill() {
            if (typeof crypto !== "undefined" && crypto !== null && typeof crypto.getRandomValues === "function") {
                crypto.getRandomValues(this.values);
            } else {
                for (let i = 0; i < this.values.length; ++i)
                    this.values[i] = Math.floor(Math.random() * randomScale);
            }
            this.used = 0;
        }

        next() {
            if (this.used >= this.values.length)
                this.refill();
            return this.values[this.used++] / randomScale;
        }

        chance(probability) {
            return this.next() < probability;
        }

        pick(list) {
            return list[Math.floor(this.next() * list.length)];
        }
    }

    function hasProfile(styleKey) {
        return typeof styleKey === "string" && Object.prototype.hasOwnProperty.call(patternStyleProfiles, styleKey);
    }

    // Every mode interval in two octaves, cut at the style's range, ascending.
    function buildPalette(root, intervals, range) {
        const palette = [];
        for (const interval of intervals) {
            for (const note of [root + interval, root + interval + 12]) {
                if (note <= root + range)
                    palette.push(note);
            }
        }
        return palette.sort((a, b) => a - b);
    }

    // A step up or down the palette from the position nearest the note; on a tie the lower note wins, and the
    // move stops at the palette's ends.
    function neighbourOf(palette, note, random) {
        let nearest = 0;
        for (let i = 1; i < palette.length; ++i) {
            if (Math.abs(palette[i] - note) < Math.abs(palette[nearest] - note))
                nearest = i;
        }
        const moved = nearest + random.pick(neighbourMoves);
        return palette[Math.min(Math.max(moved, 0), palette.length - 1)];
    }

    function restStep() {
        return { note: null, accent: false, slide: false };
    }

    class ReferenceGenerator {
        constructor(styleKey, length, history) {
            this.profile = patternStyleProfiles[hasProfile(styleKey) ? styleKey : "mixed"];
            this.length = Number(length) === 16 ? 16 : phraseSteps; // only these steps count as a repeat
            this.history = history != null ? history : new Set();
            this.random = new RandomSource();
            this.steps = [];
            this.patternName = "";
        }

        generate(attempt = 0) {
            const profile = this.profile;
            const random = this.random;
            random.empty();

            const root = random.pick(profile.roots);
            const modeKey = random.pick(profile.modes);
            const rhythm = random.pick(profile.rhythms);
            const palette = buildPalette(root, patternModeCatalog[modeKey].notes, profile.range);

            const motif = this.composeMotif(root, rhythm, palette);
            const steps = [];
            for (let s = 0; s < phraseSteps; ++s) {
                const cell = motif[s % motifCells];
                steps.push({ note: cell.note, accent: cell.accent, slide: false });
            }

            this.vary(steps, root, palette);
            this.anchor(steps, root);
            this.accentDownbeats(steps);
            this.slide(steps);

            const fingerprint = this.fingerprintOf(steps, root);
            if (this.history.has(fingerprint) && attempt < maxAttempts - 1)
                return this.generate(attempt + 1);

            this.history.add(fingerprint); // one already there keeps its place
            if (this.history.size > historyLimit)
                this.history.delete(this.history.values().next().value);

            this.steps = steps;
            this.patternName = profile.label + " \u00B7 " + noteNames[((root % 12) + 12) % 12] + " "
                + patternModeCatalog[modeKey].name + " \u00B7 Octave 4";
        }

        composeMotif(root, rhythm, palette) {
            const p = this.profile;
            const random = this.random;
            const motif = [];
            let previous = root;
            for (let k = 0; k < motifCells; ++k) {
                if (!rhythm[k]) {
                    motif.push(restStep());
                    continue;
                }
                let note;
                if (k === 0) {
                    note = root;
                } else if (k === 4) {
                    note = root + random.pick(cellFourChoices);
                } else {
                    const draw = random.next();
                    if (draw < p.hold)
                        note = previous;
                    else if (draw < p.hold + p.octave)
                        note = previous >= root + 12 ? root : root + 12;
                    else if (draw < p.hold + p.octave + p.neighbour)
                        note = neighbourOf(palette, previous, random);
                    else
                        note = random.pick(palette);
                }
                previous = note;
                const accent = random.chance(k === 0 || k === 4 ? p.accentDownbeat : p.accentOther);
                motif.push({ note: note, accent: accent, slide: false });
            }
            return motif;
        }

        vary(steps, root, palette) {
            const p = this.profile;
            const random = this.random;
            for (const index of p.variationTargets) {
                const step = steps[index];
                if (step.note !== null) {
                    if (random.chance(p.variation))
                        step.note = neighbourOf(palette, step.note, random);
                } else if (random.chance(p.restFill)) {
                    step.note = random.chance(p.restRoot) ? root : root + 12;
                    step.accent = false;
                }
            }
        }

        anchor(steps, root) {
            const p = this.profile;
            const random = this.random;
            const rootOrOctave = (index) => {
                steps[index].note = random.chance(p.rootAnchor) ? root : root + 12;
                steps[index].accent = true;
            };
            const endOnRoot = (index) => {
                if (steps[index].note !== null && random.chance(p.endingRoot))
                    steps[index].note = root;
            };

            rootOrOctave(8);
            steps[12].note = root + random.pick(p.anchorIntervals);
            steps[12].accent = random.chance(p.accentDownbeat);
            endOnRoot(15);
            rootOrOctave(16);
            steps[24].note = root + random.pick(p.anchorIntervals);
            steps[24].accent = true;
            endOnRoot(31);
        }

        accentDownbeats(steps) {
            const p = this.profile;
            const random = this.random;
            steps.forEach((step, s) => {
                step.accent = step.note !== null
                    && (step.accent || (s % 4 === 0 && random.chance(p.downbeatAccent)));
            });
        }

        // Over the whole phrase whatever the length, the last step sliding into the first.
        slide(steps) {
            const p = this.profile;
            const random = this.random;
            steps.forEach((step, s) => {
                const next = steps[(s + 1) % phraseSteps];
                step.slide = step.note !== null && next.note !== null
                    && Math.abs(next.note - step.note) <= slideLimit && random.chance(p.slide);
            });
        }

        // Relative to the root, so the same melody on another root counts as a repeat.
        fingerprintOf(steps, root) {
            let fingerprint = "";
            for (let s = 0; s < this.length; ++s) {
                const step = steps[s];
                if (s > 0)
                    fingerprint += "|";
                fingerprint += step.note === null
                    ? "x"
                    : String(step.note - root) + (step.accent ? "a" : "") + (step.slide ? "s" : "");
            }
            return fingerprint;
        }
    }

    function generate(styleKey, length, history) {
        const generator = new ReferenceGenerator(styleKey, length, history);
        generator.generate(0);
        return { steps: generator.steps, name: generator.patternName };
    }

    return {
        patternModeCatalog: patternModeCatalog,
        patternStyleProfiles: patternStyleProfiles,
        presetProfiles: presetProfiles,
        generate: generate
    };
})();
