// Adopting the editor's "state" pushes: stale echoes of the page's own sends, dragged knobs, choices and
// switches, the pattern by revision, the transport and the screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController, restStep } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Sends resonance 0.81 from the page with the arrow key (from 80), without a gesture.
async function sendResonance81(zarnix) {
    await zarnix.push({ parameters: { resonance: 0.8 } });
    await zarnix.page.focus('#resonance');
    await zarnix.page.keyboard.press('ArrowUp');
    assert.deepEqual((await zarnix.eventsOf('parameter')).at(-1).payload, { id: 'resonance', value: 0.81 });
}

describe('echo suppression', () => {
    test('a push that matches the sent value within 0.002 clears the hold', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await sendResonance81(zarnix);
            await zarnix.push({ parameters: { resonance: 0.8100000023841858 } });
            assert.equal((await zarnix.knob('resonance')).value, 81);
            // Nothing is held any more: the next push applies at once.
            await zarnix.push({ parameters: { resonance: 0.5 } });
            assert.equal((await zarnix.knob('resonance')).value, 50);
        } finally {
            await zarnix.close();
        }
    });

    test('a different push is ignored for 1500 ms after the send, then applied', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await sendResonance81(zarnix);
            await zarnix.push({ parameters: { resonance: 0.5, cutoff: 1200 } });
            assert.equal((await zarnix.knob('resonance')).value, 81);
            assert.equal((await zarnix.knob('resonance')).readout, '81%');
            // Knobs the page did not touch follow at once.
            assert.equal((await zarnix.knob('cutoff')).value, 1200);

            await zarnix.runFor(1498);
            await zarnix.push({ parameters: { resonance: 0.5 } });
            assert.equal((await zarnix.knob('resonance')).value, 81);
            await zarnix.runFor(2);
            await zarnix.push({ parameters: { resonance: 0.5 } });
            assert.equal((await zarnix.knob('resonance')).value, 50);
            assert.equal((await zarnix.knob('resonance')).readout, '50%');
        } finally {
            await zarnix.close();
        }
    });

    test('a push just outside the tolerance is held, one inside it is taken', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            // 0.81 sent; 0.8121 differs by 0.0021, 0.8119 by 0.0019.
            await sendResonance81(zarnix);
            await zarnix.push({ parameters: { resonance: 0.8121 } });
            await zarnix.push({ parameters: { resonance: 0.3 } });
            assert.equal((await zarnix.knob('resonance')).value, 81);

            await zarnix.runFor(2000);
            await sendResonance81(zarnix);
            await zarnix.push({ parameters: { resonance: 0.8119 } });
            await zarnix.push({ parameters: { resonance: 0.3 } });
            assert.equal((await zarnix.knob('resonance')).value, 30);
        } finally {
            await zarnix.close();
        }
    });

    test('a dragged knob ignores every push, however late, while the other knobs follow', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            await zarnix.drag('#cutoff', 0, -30, { release: false });
            const held = await zarnix.knob('cutoff');

            await zarnix.push({ parameters: { cutoff: 100, resonance: 0.3, drive: 20 } });
            await zarnix.runFor(5000);
            await zarnix.push({ parameters: { cutoff: 100, resonance: 0.3, drive: 20 } });
            assert.deepEqual(await zarnix.knob('cutoff'), held);
            assert.equal((await zarnix.knob('resonance')).value, 30);
            assert.equal((await zarnix.knob('drive')).readout, '20.0 dB');

            await page.mouse.up();
            await zarnix.push({ parameters: { cutoff: 100 } });
            assert.equal((await zarnix.knob('cutoff')).readout, '100 Hz');
        } finally {
            await zarnix.close();
        }
    });

    test('a pressed knob ignores pushes before its first move too', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#decay');
            await page.mouse.move(x, y);
            await page.mouse.down();
            await zarnix.push({ parameters: { decay: 900 } });
            assert.equal((await zarnix.knob('decay')).value, 280);
            // The drag starts from where the knob was pressed.
            await page.mouse.move(x, y - 18);
            await page.mouse.up();
            assert.equal((await zarnix.knob('decay')).value, Math.round(280 + 1760 * 0.1));
        } finally {
            await zarnix.close();
        }
    });
});

describe('pushed choices and switches', () => {
    test('are rounded and limited, shown, and never sent back', async () => {
        const cases = [
            // parameter, pushed value, selector of the controls, expected aria-pressed list or select value
            ['sample', 7.6, '#sampleBank .sample-button', 8],
            ['sample', 19.4, '#sampleBank .sample-button', 19],
            ['sample', -3, '#sampleBank .sample-button', 0],
            ['sample', 40, '#sampleBank .sample-button', 19],
            ['octave', 5, '#octave .segment', 2],
            ['octave', 1.2, '#octave .segment', 1],
            ['octave', -1, '#octave .segment', 0],
            ['patternStyle', -1, '#patternStyle', 'mixed'],
            ['patternStyle', 4.4, '#patternStyle', 'rave'],
            ['patternStyle', 9, '#patternStyle', 'dark'],
            ['distortion', 0.5, '.fx-button[data-effect="distortion"]', 'true'],
            ['distortion', 0.49, '.fx-button[data-effect="distortion"]', 'false'],
            ['delay', 0, '.fx-button[data-effect="delay"]', 'false'],
            ['reverb', 1, '.fx-button[data-effect="reverb"]', 'true'],
        ];
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            for (const [id, value, selector, expected] of cases) {
                await zarnix.push({ parameters: { [id]: value } });
                const label = `${id} ${value}`;
                if (id === 'patternStyle') {
                    assert.equal(await zarnix.page.inputValue(selector), expected, label);
                } else if (typeof expected === 'number') {
                    const pressed = await zarnix.pressed(selector);
                    assert.deepEqual(pressed, pressed.map((_, i) => (i === expected ? 'true' : 'false')), label);
                } else {
                    assert.deepEqual(await zarnix.pressed(selector), [expected], label);
                }
            }
            assert.deepEqual(await zarnix.events(), []);
        } finally {
            await zarnix.close();
        }
    });

    test('a missing, non-numeric or non-object push changes nothing', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.push({ parameters: { cutoff: 500, sample: 3 } });
            await zarnix.pushRaw('state', 42);
            await zarnix.pushRaw('state', null);
            await zarnix.pushRaw('state', { parameters: { cutoff: null, sample: 'x' } });
            assert.equal((await zarnix.knob('cutoff')).value, 500);
            assert.deepEqual((await zarnix.pressed('#sampleBank .sample-button')).indexOf('true'), 3);
            assert.deepEqual(zarnix.errors, []);
        } finally {
            await zarnix.close();
        }
    });
});

describe('pushed pattern', () => {
    const note = (n, extra = {}) => ({ note: n, velocity: 0.9, gate: 0.5, accent: false, slide: false, ...extra });

    test('is adopted only when its revision changes, and the length parameter decides the length', async () => {
        const zarnix = await openController(browser);
        try {
            const pattern = Array.from({ length: 32 }, restStep);
            pattern[0] = note(57, { accent: true });
            pattern[1] = note(60, { slide: true });
            pattern[20] = note(62);
            await zarnix.push({ pattern, patternRevision: 4, patternLength: 32, parameters: { patternLength: 1 } });
            const names = await zarnix.page.$$eval('#patternGrid .pattern-step strong', (s) => s.map((e) => e.textContent));
            assert.deepEqual(names.slice(0, 3), ['A4', 'C5', '—']);
            assert.equal(names[20], 'D5');
            const classes = await zarnix.stepClasses();
            assert.equal(classes[0], 'pattern-step accent');
            assert.equal(classes[1], 'pattern-step slide');
            assert.equal(classes[20], 'pattern-step');
            assert.deepEqual(await zarnix.pressed('#patternLength button'), ['false', 'true']);
            assert.equal(await zarnix.text('#patternStatus'), 'Stopped · 32 steps');

            // Same revision, other content: the page keeps what it has.
            await zarnix.push({ patternRevision: 4, patternLength: 32, parameters: { patternLength: 1 } });
            assert.equal((await zarnix.page.$$eval('#patternGrid strong', (s) => s[0].textContent)), 'A4');

            // The parameter says 16 although the pattern came with 32.
            pattern[0] = note(48);
            await zarnix.push({ pattern, patternRevision: 5, patternLength: 32, parameters: { patternLength: 0 } });
            assert.equal((await zarnix.page.$$eval('#patternGrid strong', (s) => s[0].textContent)), 'C4');
            assert.deepEqual(await zarnix.pressed('#patternLength button'), ['true', 'false']);
            assert.equal((await zarnix.stepClasses())[20], 'pattern-step inactive');
            assert.equal(await zarnix.page.locator('#patternGrid .pattern-step:disabled').count(), 16);

            // Missing or null entries become rests; the page's later edits carry what it adopted.
            await zarnix.push({ pattern: [note(50), null], patternRevision: 6, parameters: { patternLength: 0 } });
            await zarnix.clearEvents();
            await zarnix.page.click('#patternGrid .pattern-step[data-index="3"]');
            const [sent] = await zarnix.eventsOf('pattern');
            assert.deepEqual(sent.payload.steps[0], note(50));
            assert.deepEqual(sent.payload.steps[1], { note: -1, velocity: 0.8, gate: 0.78, accent: false, slide: false });
            assert.deepEqual(sent.payload.steps[31], { note: -1, velocity: 0.8, gate: 0.78, accent: false, slide: false });
            assert.equal(sent.payload.steps.length, 32);
        } finally {
            await zarnix.close();
        }
    });

    test('a local edit stays on screen until the editor publishes it with a new revision', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.page.click('#patternGrid .pattern-step[data-index="2"]');
            // The editor has not handled the edit yet: the push still has the old revision and all rests.
            await zarnix.push();
            assert.equal(await zarnix.page.$$eval('#patternGrid strong', (s) => s[2].textContent), 'C4');
            // Its publication comes back sanitised with the next revision.
            const pattern = Array.from({ length: 32 }, restStep);
            pattern[2] = note(48, { velocity: Math.fround(0.78), gate: Math.fround(0.78) });
            await zarnix.push({ pattern, patternRevision: 1 });
            assert.equal(await zarnix.page.$$eval('#patternGrid strong', (s) => s[2].textContent), 'C4');
        } finally {
            await zarnix.close();
        }
    });
});

describe('pushed transport and level', () => {
    test('drive the buttons, the current step and the screen', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const classesOf = async (selector) => (await zarnix.page.getAttribute(selector, 'class')).split(' ');
            const screenHas = async (name) => (await classesOf('#raveScreen')).includes(name);

            await zarnix.push({ playing: true, currentStep: 5 });
            assert.ok((await classesOf('#generatePattern')).includes('playing'));
            assert.equal(await zarnix.page.isDisabled('#stopPattern'), false);
            assert.ok(await screenHas('playing'));
            assert.equal((await zarnix.stepClasses())[5], 'pattern-step rest current');
            assert.match(await zarnix.text('#patternStatus'), /^Playing · /);

            // A missing or non-numeric step keeps the last one; a missing "playing" stops.
            await zarnix.push({ playing: true, currentStep: 'x' });
            assert.equal((await zarnix.stepClasses())[5], 'pattern-step rest current');
            await zarnix.pushRaw('state', { currentStep: 6 });
            assert.equal(await zarnix.page.isDisabled('#stopPattern'), true);
            assert.ok(!(await classesOf('#generatePattern')).includes('playing'));
            assert.equal(await zarnix.page.locator('#patternGrid .current').count(), 0);

            // Stopped, the level alone lights the screen: above 0.006 playing, above 0.52 hot.
            await zarnix.push({ peak: 0.6 });
            assert.ok(await screenHas('playing'));
            assert.ok(await screenHas('meter-hot'));
            // No new level: 0.6 × 0.82 = 0.49 is no longer hot, still lit.
            await zarnix.push({ peak: 0 });
            assert.ok(!(await screenHas('meter-hot')));
            assert.ok(await screenHas('playing'));
            await zarnix.push({ peak: 0.004 });
            await zarnix.runFor(2000); // the frames let the level decay
            await zarnix.push({ peak: 0.005 });
            assert.ok(!(await screenHas('playing')));
        } finally {
            await zarnix.close();
        }
    });
});

describe('repeated pushes', () => {
    // Thirty pushes a second mostly repeat what the page shows; each write would make the browser restyle.
    test('a push that changes nothing writes nothing, and a step change only moves the light', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const pattern = Array.from({ length: 32 }, (_, i) => (i % 3 === 0
                ? { note: 36 + i, velocity: 1, gate: Math.fround(0.79), accent: i % 4 === 0, slide: i === 3 }
                : restStep()));
            const playing = { playing: true, currentStep: 4, pattern, patternRevision: 7, parameters: { cutoff: 1200 } };
            await zarnix.push(playing);
            await zarnix.page.evaluate(() => {
                const seen = window.__mutations = { records: [] };
                seen.observer = new MutationObserver((records) => seen.records.push(...records));
                seen.observer.observe(document.body, { subtree: true, attributes: true, childList: true, characterData: true });
            });
            const mutationsAfter = async (overrides) => {
                await zarnix.push(overrides);
                return zarnix.page.evaluate(() => {
                    const seen = window.__mutations;
                    const records = [...seen.records.splice(0), ...seen.observer.takeRecords()];
                    return records.map((r) => {
                        const where = r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement;
                        return `${where.id || where.className}:${r.type}:${r.attributeName ?? ''}`;
                    });
                });
            };
            assert.deepEqual(await mutationsAfter(playing), []);
            assert.deepEqual(await mutationsAfter({ ...playing, currentStep: 5 }),
                ['pattern-step rest:attributes:class', 'pattern-step rest current:attributes:class']);
        } finally {
            await zarnix.close();
        }
    });
});
