// Whole patterns worked out by hand from scripted draws, one per style, through both random sources.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadWithSource, pickDraw as pick, plain, scriptedValues, sourceKinds } from './support/generator-page.mjs';
import { HOLD, MOVE, NEIGHBOUR, NO, parseSteps, patterns, workedPattern } from './support/generator-worked-patterns.mjs';

for (const pattern of patterns) {
    test(`${pattern.style}: a worked pattern from scripted draws`, async (t) => {
        assert.equal(pattern.draws.length, pattern.drawCount, 'the script lists one draw per decision');
        for (const kind of sourceKinds) {
            await t.test(`through ${kind === 'crypto' ? 'crypto.getRandomValues' : 'Math.random'}`, () => {
                const values = scriptedValues([pattern.draws]);
                const page = loadWithSource(kind, values);
                const history = new Set();
                const result = plain(page.api.generate(pattern.style, 32, history));

                assert.deepEqual(result.steps, parseSteps(pattern.steps));
                assert.equal(result.name, pattern.name);
                assert.deepEqual([...history], [pattern.fingerprint]);
                // One attempt asks for whole buffers of 64: one, or two once its draws pass 64.
                assert.equal(page.requested(), Math.ceil(pattern.drawCount / 64) * 64);
                if (kind === 'crypto')
                    assert.equal(page.mathCalls(), 0, 'Math.random is not used beside crypto');
                else
                    assert.equal(page.mathCalls(), page.requested());
            });
        }
    });
}

test('a style key that names no profile composes with the mixed profile', () => {
    const mixed = workedPattern('mixed');
    for (const key of ['acid', 'Classic', '', 'constructor', '__proto__', undefined, null, 3]) {
        const page = loadWithSource('crypto', scriptedValues([mixed.draws]));
        const result = plain(page.api.generate(key, 32));
        assert.deepEqual(result.steps, parseSteps(mixed.steps), `key ${String(key)}`);
        assert.equal(result.name, mixed.name);
    }
});

test('a crypto object without getRandomValues falls back to Math.random', () => {
    const hypnotic = workedPattern('hypnotic');
    const page = loadWithSource('emptyCrypto', scriptedValues([hypnotic.draws]));
    const result = plain(page.api.generate('hypnotic', 32));
    assert.deepEqual(result.steps, parseSteps(hypnotic.steps));
    assert.equal(page.mathCalls(), 64);
});

test('with length 16 all 32 steps come back, and only the first 16 make the fingerprint', () => {
    const hypnotic = workedPattern('hypnotic');
    const page = loadWithSource('crypto', scriptedValues([hypnotic.draws]));
    const history = new Set();
    const result = plain(page.api.generate('hypnotic', 16, history));
    assert.deepEqual(result.steps, parseSteps(hypnotic.steps));
    assert.deepEqual([...history], [hypnotic.fingerprint.split('|').slice(0, 16).join('|')]);
});

test('a neighbour of a note midway between two palette notes counts from the lower one', () => {
    // The shipped modes all hold the fifth, so every note lands on the palette; a mode without it puts the
    // k = 4 note root + 7 midway between root + 6 and root + 8. Palette (range 12): 48 54 56 60.
    const page = loadWithSource('crypto', scriptedValues([[
        0.5, 0.5, pick(1, 3), // root 48, the one mode, rhythm 1 1 0 0 1 1 0 0
        NO, // k0: 48
        HOLD, NO, // k1: 48
        pick(1, 3), NO, // k4: 55, between 54 and 56
        NEIGHBOUR, MOVE['+1'], NO, // k5: from 54 (the lower, position 1) up one: 56; from 56 it would be 60
        ...Array(100).fill(0.5),
    ]]));
    const api = page.api;
    api.patternModeCatalog.gapped = { name: 'Gapped', notes: [0, 6, 8] };
    Object.assign(api.patternStyleProfiles.hypnotic, { roots: [48], modes: ['gapped'] });
    const { steps } = plain(api.generate('hypnotic', 32));
    assert.deepEqual(steps.slice(4, 6).map((step) => step.note), [55, 56]);
});
