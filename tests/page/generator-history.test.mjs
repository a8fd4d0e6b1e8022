// The history of fingerprints: what counts as a repeat, the nine attempts, the 64-entry limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { loadScript, loadWithSource, pickDraw, plain, scriptedValues } from './support/generator-page.mjs';
import { parseSteps, withDraw, workedPattern } from './support/generator-worked-patterns.mjs';

const hypnotic = workedPattern('hypnotic');
const firstHalf = (fingerprint) => fingerprint.split('|').slice(0, 16).join('|');

// Variants of the worked Hypnotic pattern, each one draw apart:
// the last draw no longer slides step 31 into step 0 (a change after step 15) ...
const lateChange = withDraw(hypnotic.draws, 45, 0.9);
const lateChangeFingerprint = hypnotic.fingerprint.replace(/\|0s$/, '|0');
// ... the 33rd no longer slides step 2 (a change in the first half) ...
const earlyChange = withDraw(hypnotic.draws, 32, 0.9);
const earlyChangeSteps = parseSteps(hypnotic.steps).map((step, s) => (s === 2 ? { ...step, slide: false } : step));
const earlyChangeFingerprint = hypnotic.fingerprint.replace(/^0a\|x\|0s\|/, '0a|x|0|');
// ... and the first picks root 55 instead of 50: the same melody a fourth higher.
const otherRoot = withDraw(hypnotic.draws, 0, pickDraw(4, 5));

function generateWith(attempts, length, history) {
    const page = loadWithSource('crypto', scriptedValues(attempts));
    const result = plain(page.api.generate('hypnotic', length, history));
    return { result, attempts: page.requested() / 64 };
}

test('with length 16 only the first 16 steps decide a repeat', () => {
    const history = new Set();
    generateWith([hypnotic.draws], 16, history);
    assert.deepEqual([...history], [firstHalf(hypnotic.fingerprint)]);

    const { result, attempts } = generateWith([lateChange, earlyChange], 16, history);
    assert.equal(attempts, 2, 'the pattern that differs only after step 15 is rejected');
    assert.deepEqual(result.steps, earlyChangeSteps);
    assert.deepEqual([...history], [firstHalf(hypnotic.fingerprint), firstHalf(earlyChangeFingerprint)]);

    // With 32 steps the same change is a new pattern.
    const fullHistory = new Set();
    generateWith([hypnotic.draws], 32, fullHistory);
    assert.equal(generateWith([lateChange], 32, fullHistory).attempts, 1);
    assert.deepEqual([...fullHistory], [hypnotic.fingerprint, lateChangeFingerprint]);
});

test('the same melody on another root is a repeat', () => {
    const transposed = generateWith([otherRoot], 32, new Set());
    assert.deepEqual(transposed.result.steps,
        parseSteps(hypnotic.steps).map((step) => ({ ...step, note: step.note === null ? null : step.note + 5 })));
    assert.equal(transposed.result.name, 'Hypnotic \u00B7 G Dorian \u00B7 Octave 4');

    const history = new Set();
    generateWith([hypnotic.draws], 32, history);
    const { result, attempts } = generateWith([otherRoot, earlyChange], 32, history);
    assert.equal(attempts, 2);
    assert.deepEqual(result.steps, earlyChangeSteps);
    assert.deepEqual([...history], [hypnotic.fingerprint, earlyChangeFingerprint]);
});

test('eight repeats are retried and the ninth attempt is taken', async (t) => {
    const repeats = Array(8).fill(hypnotic.draws);

    await t.test('a new pattern on the ninth attempt joins the history at its end', () => {
        const history = new Set(['first', hypnotic.fingerprint, 'last']);
        const { result, attempts } = generateWith([...repeats, earlyChange], 32, history);
        assert.equal(attempts, 9);
        assert.deepEqual(result.steps, earlyChangeSteps);
        assert.deepEqual([...history], ['first', hypnotic.fingerprint, 'last', earlyChangeFingerprint]);
    });

    await t.test('a ninth repeat is accepted and its fingerprint keeps its place', () => {
        const history = new Set(['first', hypnotic.fingerprint, 'last']);
        // The scripted source throws if a tenth attempt asks for values.
        const { result, attempts } = generateWith([...repeats, hypnotic.draws], 32, history);
        assert.equal(attempts, 9);
        assert.deepEqual(result.steps, parseSteps(hypnotic.steps));
        assert.equal(result.name, hypnotic.name);
        assert.deepEqual([...history], ['first', hypnotic.fingerprint, 'last']);
    });
});

test('a call without a history never retries', () => {
    for (const history of [undefined, null]) {
        const page = loadWithSource('crypto', scriptedValues([hypnotic.draws, hypnotic.draws]));
        const first = plain(page.api.generate('hypnotic', 32, history));
        const second = plain(page.api.generate('hypnotic', 32, history));
        assert.deepEqual(second, first, 'the same pattern twice, each on its first attempt');
        assert.equal(page.requested(), 128);
    }
});

test('the history holds at most 64 fingerprints and lets the oldest go first', async (t) => {
    await t.test('at the limit', () => {
        for (const [earlier, expected] of [[63, 64], [64, 64]]) {
            const seeded = Array.from({ length: earlier }, (_, i) => `earlier ${i}`);
            const history = new Set(seeded);
            generateWith([hypnotic.draws], 32, history);
            assert.deepEqual([...history],
                [...seeded, hypnotic.fingerprint].slice(-expected), `${earlier} fingerprints before`);
        }
    });

    await t.test('over 65 real patterns', () => {
        const api = loadScript({ crypto: webcrypto }).ZarnixHtmlReference;
        const history = new Set();
        const added = [];
        for (let i = 0; i < 65; ++i) {
            const { steps } = plain(api.generate('classic', 32, history));
            const root = steps[0].note;
            const fingerprint = steps.map((step) => (step.note === null
                ? 'x' : `${step.note - root}${step.accent ? 'a' : ''}${step.slide ? 's' : ''}`)).join('|');
            assert.equal([...history].at(-1), fingerprint, 'the new pattern is the newest entry');
            added.push(fingerprint);
        }
        assert.equal(new Set(added).size, 65, 'every pattern is new');
        assert.deepEqual([...history], added.slice(1));
    });
});
