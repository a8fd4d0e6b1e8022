// The pattern grid with the real mouse and wheel, the length buttons, generation and the transport.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController, restStep } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const rest = { note: -1, velocity: 0.8, gate: 0.78, accent: false, slide: false };
const step = (i) => `#patternGrid .pattern-step[data-index="${i}"]`;

async function lastPattern(zarnix) {
    const sent = await zarnix.eventsOf('pattern');
    return sent.at(-1)?.payload;
}

// Records, for every wheel event that reaches the window, whether the page's own handling cancelled it.
async function watchWheelDefaults(page) {
    await page.evaluate(() => {
        window.__zarnixWheel = [];
        window.addEventListener('wheel', (event) => window.__zarnixWheel.push(event.defaultPrevented));
    });
}

describe('grid editing', () => {
    test('a click places the root note on a rest, accented on every fourth step, and clears a note', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const cases = [
                // step index, modifiers, expected step afterwards
                [4, [], { note: 48, velocity: 0.78, gate: 0.78, accent: true, slide: false }],
                [5, [], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [4, [], rest],
                [5, [], rest],
                [0, ['Shift'], { note: 48, velocity: 0.78, gate: 0.78, accent: true, slide: false }],
                [1, ['Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [1, ['Shift'], { note: 48, velocity: 0.78, gate: 0.78, accent: true, slide: false }],
                [1, ['Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: true, slide: true }],
                [1, ['Shift', 'Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: true }],
                [1, ['Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [0, ['Shift'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [0, [], rest],
                // Ctrl does what Alt does, for desktops that take Alt+click for moving windows.
                [2, ['Control'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [2, ['Control'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: true }],
                [2, ['Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [2, ['Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: true }],
                [2, ['Control'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: false }],
                [2, ['Control', 'Alt'], { note: 48, velocity: 0.78, gate: 0.78, accent: false, slide: true }],
                [2, ['Shift', 'Control'], { note: 48, velocity: 0.78, gate: 0.78, accent: true, slide: true }],
                [2, [], rest],
            ];
            for (const [index, modifiers, expected] of cases) {
                await zarnix.clearEvents();
                await zarnix.page.click(step(index), { modifiers });
                const label = `step ${index} ${modifiers.join('+') || 'plain'}`;
                const sent = await lastPattern(zarnix);
                assert.equal((await zarnix.events()).length, 1, label);
                assert.equal(sent.length, 16, label);
                assert.equal(sent.steps.length, 32, label);
                assert.deepEqual(sent.steps[index], expected, label);

                const title = await zarnix.page.getAttribute(step(index), 'title');
                const classes = (await zarnix.page.getAttribute(step(index), 'class')).split(' ');
                if (expected.note < 0) {
                    assert.equal(title, `Step ${index + 1}: rest`, label);
                    assert.ok(classes.includes('rest'), label);
                } else {
                    const marks = `${expected.accent ? ', accent' : ''}${expected.slide ? ', slide' : ''}`;
                    assert.equal(title, `Step ${index + 1}: C4${marks}`, label);
                    assert.equal(classes.includes('accent'), expected.accent, label);
                    assert.equal(classes.includes('slide'), expected.slide, label);
                }
            }
        } finally {
            await zarnix.close();
        }
    });

    test('a Ctrl+click opens nothing: no context menu, and a Ctrl secondary click edits nothing', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.page.evaluate(() => {
                window.__zarnixMenus = [];
                window.addEventListener('contextmenu', (event) => {
                    window.__zarnixMenus.push({ ctrl: event.ctrlKey, prevented: event.defaultPrevented });
                    event.preventDefault(); // the test's own: no real menu stays open in the browser
                });
            });
            const menus = () => zarnix.page.evaluate(() => window.__zarnixMenus.splice(0));
            await zarnix.clearEvents();

            // A Ctrl+click with the primary button is a click and nothing more.
            await zarnix.page.click(step(3), { modifiers: ['Control'] });
            assert.deepEqual(await menus(), []);
            assert.deepEqual((await zarnix.events()).map((e) => e.id), ['pattern']);

            // Where Ctrl+click is the secondary click it comes as a context menu: cancelled, as every menu of the
            // panel is, and nothing is edited.
            await zarnix.clearEvents();
            await zarnix.page.click(step(3), { button: 'right', modifiers: ['Control'] });
            await zarnix.page.click(step(3), { button: 'right' });
            await zarnix.page.click('#patternStatus', { button: 'right', modifiers: ['Control'] });
            assert.deepEqual(await menus(), [
                { ctrl: true, prevented: true },
                { ctrl: false, prevented: true },
                { ctrl: true, prevented: true },
            ]);
            assert.deepEqual(await zarnix.events(), []);
        } finally {
            await zarnix.close();
        }
    });

    test('the wheel moves a note by a semitone within 0..127, and leaves rests to the page', async () => {
        const zarnix = await openController(browser);
        try {
            const pattern = Array.from({ length: 32 }, restStep);
            pattern[0] = { note: 127, velocity: 1, gate: 0.5, accent: false, slide: false };
            pattern[1] = { note: 0, velocity: 1, gate: 0.5, accent: false, slide: false };
            pattern[2] = { note: 59, velocity: 1, gate: 0.5, accent: false, slide: false };
            await zarnix.push({ pattern, patternRevision: 1 });
            await watchWheelDefaults(zarnix.page);

            const cases = [
                // step, deltaY, note afterwards (null: a rest, nothing sent)
                [0, -100, 127],
                [0, 100, 126],
                [1, 100, 0],
                [2, -100, 60],
                [2, -100, 61],
                [3, -100, null],
            ];
            for (const [n, [index, deltaY, expected]] of cases.entries()) {
                await zarnix.clearEvents();
                const { x, y } = await zarnix.center(step(index));
                await zarnix.page.mouse.move(x, y);
                await zarnix.page.mouse.wheel(0, deltaY);
                await zarnix.page.waitForFunction((count) => window.__zarnixWheel.length === count, n + 1);
                const label = `step ${index} by ${deltaY}`;
                const prevented = await zarnix.page.evaluate(() => window.__zarnixWheel.at(-1));
                if (expected === null) {
                    assert.equal(prevented, false, label);
                    assert.deepEqual(await zarnix.events(), [], label);
                } else {
                    assert.equal(prevented, true, label);
                    assert.equal((await lastPattern(zarnix)).steps[index].note, expected, label);
                }
            }
            assert.equal(await zarnix.page.textContent(`${step(2)} strong`), 'C♯5');
        } finally {
            await zarnix.close();
        }
    });

    test('steps at and beyond the length are inactive, ignore clicks and wheel, and are still sent', async () => {
        const zarnix = await openController(browser);
        try {
            const pattern = Array.from({ length: 32 }, restStep);
            pattern[20] = { note: 62, velocity: 1, gate: 0.5, accent: true, slide: false };
            await zarnix.push({ pattern, patternRevision: 1 });
            await watchWheelDefaults(zarnix.page);
            await zarnix.clearEvents();

            for (const index of [16, 20, 31]) {
                const locator = zarnix.page.locator(step(index));
                assert.equal(await locator.isDisabled(), true);
                assert.match(await locator.getAttribute('class'), /\binactive\b/);
                await locator.click({ force: true });
                const { x, y } = await zarnix.center(step(index));
                await zarnix.page.mouse.move(x, y);
                await zarnix.page.mouse.wheel(0, -100);
            }
            await zarnix.page.waitForFunction(() => window.__zarnixWheel.length === 3);
            assert.deepEqual(await zarnix.events(), []);
            assert.deepEqual(await zarnix.page.evaluate(() => window.__zarnixWheel), [false, false, false]);

            await zarnix.page.click(step(15));
            const sent = await lastPattern(zarnix);
            assert.deepEqual(sent.steps[20], { note: 62, velocity: 1, gate: 0.5, accent: true, slide: false });
            assert.equal(sent.steps.length, 32);
        } finally {
            await zarnix.close();
        }
    });

    test('a click lands while the playing step moves the grid between press and release', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.push({ playing: true, currentStep: 2 });
            await zarnix.clearEvents();
            const { x, y } = await zarnix.center(step(6));
            await zarnix.page.mouse.move(x, y);
            await zarnix.page.mouse.down();
            await zarnix.push({ playing: true, currentStep: 3 });
            await zarnix.push({ playing: true, currentStep: 4 });
            await zarnix.page.mouse.up();
            assert.equal((await lastPattern(zarnix))?.steps[6].note, 48);
            assert.equal((await zarnix.stepClasses())[4], 'pattern-step rest current');
        } finally {
            await zarnix.close();
        }
    });
});

describe('length', () => {
    test('16 to 32 sends the parameter, then the pattern with all 32 steps; and back', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            await zarnix.page.click('#patternLength button[data-length="32"]');
            let events = await zarnix.events();
            assert.deepEqual(events.map((e) => e.id), ['parameter', 'pattern']);
            assert.deepEqual(events[0].payload, { id: 'patternLength', value: 1 });
            assert.equal(events[1].payload.length, 32);
            assert.equal(events[1].payload.steps.length, 32);
            assert.deepEqual(await zarnix.pressed('#patternLength button'), ['false', 'true']);
            assert.equal(await zarnix.page.locator('#patternGrid .pattern-step:disabled').count(), 0);
            assert.equal(await zarnix.text('#patternStatus'), 'Stopped · 32 steps');

            await zarnix.clearEvents();
            await zarnix.page.click('#patternLength button[data-length="16"]');
            events = await zarnix.events();
            assert.deepEqual(events.map((e) => [e.id, e.payload.value ?? e.payload.length]), [['parameter', 0], ['pattern', 16]]);
            assert.equal(await zarnix.page.locator('#patternGrid .pattern-step.inactive:disabled').count(), 16);

            // The page's send wins over a push that was built before the editor saw it.
            await zarnix.page.click('#patternLength button[data-length="32"]');
            await zarnix.push({ parameters: { patternLength: 0 } });
            assert.deepEqual(await zarnix.pressed('#patternLength button'), ['false', 'true']);
        } finally {
            await zarnix.close();
        }
    });
});

describe('generate and stop', () => {
    test('generate sends the pattern, then starts with a restart; Stop stops without one', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            await zarnix.page.click('#generatePattern');
            const events = await zarnix.events();
            assert.deepEqual(events.map((e) => e.id), ['pattern', 'transport']);
            assert.deepEqual(events[1].payload, { playing: true, restart: true });
            const { length, steps } = events[0].payload;
            assert.equal(length, 16);
            assert.equal(steps.length, 32);
            for (const s of steps) {
                assert.equal(s.gate, 0.79);
                assert.equal(s.velocity, s.accent ? 1 : 0.64);
            }

            const status = await zarnix.text('#patternStatus');
            assert.match(status, /^Playing · Hypnotic · [A-G]♯? [A-Za-z ]+ · Octave 4 · 16 steps$/);
            assert.match(await zarnix.page.getAttribute('#generatePattern', 'class'), /\bplaying\b/);
            assert.match(await zarnix.page.getAttribute('#raveScreen', 'class'), /\bplaying\b/);
            assert.equal(await zarnix.page.isDisabled('#stopPattern'), false);

            // The sequencer's step comes with the pushes.
            await zarnix.push({ pattern: steps, patternRevision: 1, playing: true, currentStep: 3 });
            assert.equal(await zarnix.page.locator('#patternGrid .current').count(), 1);

            await zarnix.clearEvents();
            await zarnix.page.click('#stopPattern');
            assert.deepEqual((await zarnix.events()).map((e) => [e.id, e.payload]), [
                ['transport', { playing: false, restart: false }],
            ]);
            assert.equal(await zarnix.text('#patternStatus'), status.replace(/^Playing/, 'Stopped'));
            assert.equal(await zarnix.page.locator('#patternGrid .current').count(), 0);
            assert.equal(await zarnix.page.isDisabled('#stopPattern'), true);
            assert.doesNotMatch(await zarnix.page.getAttribute('#generatePattern', 'class'), /\bplaying\b/);

            // Edits keep the generated name.
            await zarnix.page.click(step(1));
            assert.equal(await zarnix.text('#patternStatus'), status.replace(/^Playing/, 'Stopped'));
        } finally {
            await zarnix.close();
        }
    });

    test('the generator\'s slides land one step later; accents, rests and the root note carry over', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            // A generated pattern of our own: step 2 slides into 3, 6 into a rest, 31 into step 0.
            await zarnix.page.evaluate(() => {
                const generated = Array.from({ length: 32 }, () => ({ note: null, accent: false, slide: false }));
                generated[0] = { note: 50, accent: true, slide: false };
                generated[2] = { note: 53, accent: false, slide: true };
                generated[3] = { note: 55, accent: true, slide: false };
                generated[6] = { note: 57, accent: false, slide: true };
                generated[31] = { note: 62, accent: false, slide: true };
                window.__zarnixCalls = [];
                ZarnixHtmlReference.generate = (style, length, history) => {
                    window.__zarnixCalls.push({ style, length, history });
                    return { steps: generated, name: 'Test · D Minor · Octave 4' };
                };
            });
            await zarnix.page.selectOption('#patternStyle', 'dark');
            await zarnix.page.click('#patternLength button[data-length="32"]');
            await zarnix.clearEvents();
            await zarnix.page.click('#generatePattern');

            const { steps } = await lastPattern(zarnix);
            const expected = Array.from({ length: 32 }, () => ({ note: -1, velocity: 0.64, gate: 0.79, accent: false, slide: false }));
            expected[0] = { note: 50, velocity: 1, gate: 0.79, accent: true, slide: false };
            expected[2] = { note: 53, velocity: 0.64, gate: 0.79, accent: false, slide: false };
            expected[3] = { note: 55, velocity: 1, gate: 0.79, accent: true, slide: true };
            expected[6] = { note: 57, velocity: 0.64, gate: 0.79, accent: false, slide: false };
            expected[31] = { note: 62, velocity: 0.64, gate: 0.79, accent: false, slide: false };
            assert.deepEqual(steps, expected);
            assert.equal(await zarnix.text('#patternStatus'), 'Playing · Test · D Minor · Octave 4 · 32 steps');

            // One history for the page's life, handed over with the chosen style and length.
            await zarnix.page.click('#generatePattern');
            const calls = await zarnix.page.evaluate(() => window.__zarnixCalls.map((c, i, all) => ({
                style: c.style, length: c.length, isSet: c.history instanceof Set, same: c.history === all[0].history,
            })));
            assert.deepEqual(calls, [
                { style: 'dark', length: 32, isSet: true, same: true },
                { style: 'dark', length: 32, isSet: true, same: true },
            ]);

            // A click on a rest places the generated first note.
            await zarnix.page.click(step(1));
            assert.equal((await lastPattern(zarnix)).steps[1].note, 50);
        } finally {
            await zarnix.close();
        }
    });

    test('a generated pattern that starts on a rest gives the grid the root note 48', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.page.evaluate(() => {
                const generated = Array.from({ length: 32 }, () => ({ note: 60, accent: false, slide: false }));
                generated[0] = { note: null, accent: false, slide: false };
                generated[5] = { note: null, accent: false, slide: false };
                ZarnixHtmlReference.generate = () => ({ steps: generated, name: 'Rest first' });
            });
            await zarnix.page.click('#generatePattern');
            await zarnix.page.click(step(5));
            assert.equal((await lastPattern(zarnix)).steps[5].note, 48);
        } finally {
            await zarnix.close();
        }
    });
});
