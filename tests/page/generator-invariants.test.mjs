// Rules every generated pattern keeps, checked over a few thousand real-random patterns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { loadScript, plain } from './support/generator-page.mjs';
import { modes, paletteOf, styleKeys, styles } from './support/generator-tables.mjs';

const noteNames = ['C', 'C\u266F', 'D', 'D\u266F', 'E', 'F', 'F\u266F', 'G', 'G\u266F', 'A', 'A\u266F', 'B'];

function checkPattern(style, { steps, name }) {
    assert.equal(steps.length, 32);
    const root = steps[0].note;
    assert.ok(style.roots.includes(root), `root ${root}`);

    const match = name.match(/^(.+) \u00B7 (\S+) (.+) \u00B7 Octave 4$/);
    assert.ok(match, name);
    assert.equal(match[1], style.label);
    assert.equal(match[2], noteNames[root % 12]);
    const modeKey = style.modes.find((key) => modes[key].name === match[3]);
    assert.ok(modeKey, `mode of ${name}`);

    const palette = paletteOf(root, modeKey, style.range);
    steps.forEach((step, s) => {
        assert.equal(typeof step.accent, 'boolean');
        assert.equal(typeof step.slide, 'boolean');
        if (step.note === null) {
            assert.ok(!step.accent && !step.slide, `rest ${s} carries no accent or slide`);
            return;
        }
        assert.ok(palette.includes(step.note), `step ${s}: ${step.note} is in ${name} within the range`);
        if (step.slide) {
            const next = steps[(s + 1) % 32].note;
            assert.ok(next !== null && Math.abs(next - step.note) <= 12, `step ${s} slides at most 12 semitones`);
        }
    });

    for (const s of [8, 16]) {
        assert.ok([root, root + 12].includes(steps[s].note), `step ${s}`);
        assert.ok(steps[s].accent, `step ${s} accented`);
    }
    for (const s of [12, 24])
        assert.ok(style.anchorIntervals.includes(steps[s].note - root), `step ${s}`);
    assert.ok(steps[24].accent, 'step 24 accented');
    return { root, modeKey };
}

// Through the platform generator, and in a context without a crypto object, through Math.random.
for (const [source, globals, count] of [['crypto', { crypto: webcrypto }, 450], ['Math.random', {}, 100]]) {
    test(`every style through ${source}`, async (t) => {
        for (const key of styleKeys) {
            await t.test(key, () => {
                const api = loadScript(globals).ZarnixHtmlReference;
                const history = new Set();
                const roots = new Set();
                const modesSeen = new Set();
                for (let i = 0; i < count; ++i) {
                    const { root, modeKey } = checkPattern(styles[key], plain(api.generate(key, 32, history)));
                    roots.add(root);
                    modesSeen.add(modeKey);
                }
                assert.ok(history.size <= 64);
                // Picks reach both ends of their lists.
                assert.deepEqual([...roots].sort(), [...styles[key].roots].sort());
                assert.deepEqual([...modesSeen].sort(), [...styles[key].modes].sort());
            });
        }
    });
}
