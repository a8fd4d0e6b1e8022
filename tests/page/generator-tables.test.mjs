// What the script publishes: one global with the mode catalogue, the six style profiles, the six sound
// presets and the generator; and the names it gives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import vm from 'node:vm';
import { loadScript, plain } from './support/generator-page.mjs';
import { knobIds, modes, presets, probabilityKeys, styleKeys, styles } from './support/generator-tables.mjs';

test('the script publishes exactly one global', () => {
    const context = loadScript({ crypto: webcrypto });
    assert.deepEqual(Object.getOwnPropertyNames(context), ['crypto', 'ZarnixHtmlReference']);
    assert.equal(vm.runInContext('typeof ReferenceGenerator', context), 'undefined');
    assert.deepEqual(Object.keys(context.ZarnixHtmlReference).sort(),
        ['generate', 'patternModeCatalog', 'patternStyleProfiles', 'presetProfiles']);
});

test('the mode catalogue', () => {
    const { patternModeCatalog } = loadScript().ZarnixHtmlReference;
    assert.deepEqual(plain(patternModeCatalog), modes);
    assert.deepEqual(Object.keys(patternModeCatalog), Object.keys(modes));
});

test('the style profiles, keyed by the style selector values', async (t) => {
    const { patternStyleProfiles } = loadScript().ZarnixHtmlReference;
    assert.deepEqual(Object.keys(patternStyleProfiles), styleKeys);
    // hold + octave + neighbour, the rest of the unit interval being a free pick
    const noteShares = { mixed: 0.9, classic: 0.93, hard: 0.85, hypnotic: 0.96, rave: 0.85, dark: 0.9 };
    for (const key of styleKeys) {
        await t.test(key, () => {
            const profile = plain(patternStyleProfiles[key]);
            const expected = styles[key];
            for (const field of ['label', 'roots', 'modes', 'range', 'rhythms', 'variationTargets', 'anchorIntervals'])
                assert.deepEqual(profile[field], expected[field], field);
            assert.deepEqual(probabilityKeys.map((name) => profile[name]), expected.probabilities);
            assert.ok(Math.abs(profile.hold + profile.octave + profile.neighbour - noteShares[key]) < 1e-9);
        });
    }
});

test('the six sound presets, in order', () => {
    const { presetProfiles } = loadScript().ZarnixHtmlReference;
    assert.equal(presetProfiles.length, presets.length);
    presets.forEach(([name, ...rest], i) => {
        const ranges = rest.slice(0, 8);
        const [distortion, delay, reverb] = rest.slice(8).map(Boolean);
        const expected = { name, effects: { distortion, delay, reverb } };
        knobIds.forEach((id, k) => { expected[id] = ranges[k]; });
        assert.deepEqual(plain(presetProfiles[i]), expected, name);
    });
});

test('the name gives the style, the root note with sharps, the mode and the octave', () => {
    const names = ['C', 'C\u266F', 'D', 'D\u266F', 'E', 'F', 'F\u266F', 'G', 'G\u266F', 'A', 'A\u266F', 'B', 'C'];
    names.forEach((noteName, i) => {
        const root = 48 + i;
        // A profile narrowed to one root and one mode, in a context of its own.
        const api = loadScript({ crypto: webcrypto }).ZarnixHtmlReference;
        Object.assign(api.patternStyleProfiles.rave, { roots: [root], modes: ['blues'] });
        const { steps, name } = api.generate('rave', 32);
        assert.equal(steps[0].note, root);
        assert.equal(name, `Rave \u00B7 ${noteName} Blues \u00B7 Octave 4`);
    });
});
