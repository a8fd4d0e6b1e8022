// The eight knobs with the real mouse, wheel and keyboard: drag travel, fine mode, wheel notches, resets, host
// gestures and the readouts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// id, page range and step, the value pushed for the page's minimum (the editor's units), and percent scaling.
const knobs = [
    { id: 'cutoff', min: 35, max: 16000, step: 1, scale: 1, defaultValue: 3600, readout: '3.6 kHz' },
    { id: 'resonance', min: 0, max: 100, step: 1, scale: 100, defaultValue: 81, readout: '81%' },
    { id: 'envelope', min: 0, max: 100, step: 1, scale: 100, defaultValue: 62, readout: '62%' },
    { id: 'decay', min: 40, max: 1800, step: 1, scale: 1, defaultValue: 280, readout: '280 ms' },
    { id: 'accent', min: 0, max: 100, step: 1, scale: 100, defaultValue: 72, readout: '72%' },
    { id: 'glide', min: 0, max: 500, step: 1, scale: 1, defaultValue: 85, readout: '85 ms' },
    { id: 'drive', min: 0, max: 30, step: 0.1, scale: 1, defaultValue: 8, readout: '8.0 dB' },
    { id: 'output', min: -24, max: 6, step: 0.1, scale: 1, defaultValue: -3, readout: '\u22123.0 dB' },
];

const close = (actual, expected, message) =>
    assert.ok(Math.abs(actual - expected) < 1e-6, `${message}: ${actual} is not ${expected}`);

// On the knob's step grid, as the range input keeps it.
const onGrid = (knob, value) => Math.round((value - knob.min) / knob.step) * knob.step + knob.min;

// Puts every knob at its minimum through a push, as the host would.
async function openAtMinimum() {
    const zarnix = await openController(browser);
    await zarnix.push({ parameters: Object.fromEntries(knobs.map((k) => [k.id, k.min / k.scale])) });
    await zarnix.clearEvents();
    return zarnix;
}

describe('drag', () => {
    test('180 px up from the minimum reaches the maximum; with Shift a tenth; sideways counts 0.3', async () => {
        const cases = [
            { name: 'up', dx: 0, dy: -180, shift: false, fraction: 1 },
            { name: 'up with Shift', dx: 0, dy: -180, shift: true, fraction: 0.1 },
            { name: 'right', dx: 100, dy: 0, shift: false, fraction: 30 / 180 },
            { name: 'up and left', dx: -100, dy: -60, shift: false, fraction: 30 / 180 },
            { name: 'down from the minimum', dx: 0, dy: 50, shift: false, fraction: 0 },
        ];
        const zarnix = await openAtMinimum();
        try {
            for (const knob of knobs) {
                for (const { name, dx, dy, shift, fraction } of cases) {
                    await zarnix.push({ parameters: { [knob.id]: knob.min / knob.scale } });
                    await zarnix.runFor(2000); // past the echo hold of the previous drag
                    await zarnix.push({ parameters: { [knob.id]: knob.min / knob.scale } });
                    await zarnix.clearEvents();
                    if (shift)
                        await zarnix.page.keyboard.down('Shift');
                    await zarnix.drag(`#${knob.id}`, dx, dy);
                    if (shift)
                        await zarnix.page.keyboard.up('Shift');

                    const expected = onGrid(knob, knob.min + (knob.max - knob.min) * fraction);
                    const label = `${knob.id} ${name}`;
                    close((await zarnix.knob(knob.id)).value, expected, label);

                    const events = await zarnix.events();
                    assert.deepEqual(events[0].payload, { id: knob.id, active: true }, label);
                    assert.deepEqual(events.at(-1).payload, { id: knob.id, active: false }, label);
                    assert.equal(events.filter((e) => e.id === 'gesture').length, 2, label);
                    const sent = events.slice(1, -1);
                    assert.ok(sent.length >= 1 && sent.every((e) => e.id === 'parameter' && e.payload.id === knob.id), label);
                    close(sent.at(-1).payload.value, expected / knob.scale, label);
                }
            }
            assert.equal(await zarnix.text('#presetStatus'), 'Manual');
        } finally {
            await zarnix.close();
        }
    });

    test('each move sends a value measured from the press, and Shift mid-drag rescales the whole travel', async () => {
        const zarnix = await openAtMinimum();
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#decay');
            await page.mouse.move(x, y);
            await page.mouse.down();
            await page.mouse.move(x, y - 90);
            await page.mouse.move(x, y - 90); // no further travel: the same value again
            await page.keyboard.down('Shift');
            await page.mouse.move(x, y - 91);
            await page.keyboard.up('Shift');
            await page.mouse.move(x, y - 92);
            await page.mouse.up();
            const values = (await zarnix.eventsOf('parameter')).map((e) => e.payload.value);
            assert.deepEqual(values, [
                Math.round(40 + 1760 * 0.5),
                Math.round(40 + 1760 * 0.5),
                Math.round(40 + 1760 * (91 / 1800)),
                Math.round(40 + 1760 * (92 / 180)),
            ]);
        } finally {
            await zarnix.close();
        }
    });

    test('only the primary button drags, and a release outside the knob still ends the gesture', async () => {
        const zarnix = await openAtMinimum();
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#glide');
            await page.mouse.move(x, y);
            await page.mouse.down({ button: 'right' });
            await page.mouse.move(x, y - 50);
            await page.mouse.up({ button: 'right' });
            assert.deepEqual(await zarnix.events(), []);

            await page.mouse.move(x, y);
            await page.mouse.down();
            await page.mouse.move(x + 300, y - 100, { steps: 3 });
            await page.mouse.up();
            const gestures = (await zarnix.eventsOf('gesture')).map((e) => e.payload.active);
            assert.deepEqual(gestures, [true, false]);
            // Pushes reach the knob again once it is let go and the hold is over.
            await zarnix.runFor(1500);
            await zarnix.push({ parameters: { glide: 300 } });
            assert.equal((await zarnix.knob('glide')).value, 300);
        } finally {
            await zarnix.close();
        }
    });
});

describe('wheel', () => {
    test('a notch moves 1% of the range; Shift notches smaller than half a step round away', async () => {
        const cases = [
            // knob, start (page units), wheel deltaY, Shift, expected page value
            ['cutoff', 3600, -100, false, 3760],
            ['cutoff', 3600, 100, false, 3440],
            ['cutoff', 3600, 0, false, 3440], // no vertical movement lowers
            ['cutoff', 16000, -100, false, 16000],
            ['resonance', 50, -100, false, 51],
            ['drive', 8, -100, false, 8.3],
            ['output', -3, 100, false, -3.3],
            ['resonance', 50, -100, true, 50],
            ['envelope', 50, 100, true, 50],
            ['accent', 50, -100, true, 50],
            ['drive', 8, -100, true, 8],
            ['output', -3, -100, true, -3],
            ['glide', 85, -100, true, 86], // half a step rounds up...
            ['glide', 85, 100, true, 85], // ...so it cannot come down
            ['decay', 280, -100, true, 282],
        ];
        const zarnix = await openController(browser);
        try {
            for (const [id, start, deltaY, shift, expected] of cases) {
                const knob = knobs.find((k) => k.id === id);
                await zarnix.runFor(2000);
                await zarnix.push({ parameters: { [id]: start / knob.scale } });
                await zarnix.clearEvents();
                const { x, y } = await zarnix.center(`#${id}`);
                await zarnix.page.mouse.move(x, y);
                if (shift)
                    await zarnix.page.keyboard.down('Shift');
                await zarnix.page.mouse.wheel(0, deltaY);
                if (shift)
                    await zarnix.page.keyboard.up('Shift');
                await zarnix.page.waitForFunction((n) => window.__zarnixBridge.log.length >= n, 1);

                const label = `${id} from ${start} by ${deltaY}${shift ? ' with Shift' : ''}`;
                close((await zarnix.knob(id)).value, expected, label);
                const events = await zarnix.events();
                assert.equal(events.length, 1, label);
                assert.equal(events[0].id, 'parameter', label);
                close(events[0].payload.value, expected / knob.scale, label);
            }
            // The wheel turned knobs, not the page.
            assert.equal(await zarnix.page.evaluate(() => document.scrollingElement.scrollTop), 0);
        } finally {
            await zarnix.close();
        }
    });
});

describe('double click and keys', () => {
    test('a double click resets each knob to its default, sent once outside the two presses\' gestures', async () => {
        const zarnix = await openAtMinimum();
        try {
            for (const knob of knobs) {
                await zarnix.clearEvents();
                const { x, y } = await zarnix.center(`#${knob.id}`);
                await zarnix.page.mouse.dblclick(x, y);
                await zarnix.page.waitForFunction(() => window.__zarnixBridge.log.some((e) => e.id === 'parameter'));

                const shown = await zarnix.knob(knob.id);
                close(shown.value, knob.defaultValue, knob.id);
                assert.equal(shown.readout, knob.readout, knob.id);
                const events = (await zarnix.events()).map((e) => [e.id, e.payload]);
                assert.deepEqual(events, [
                    ['gesture', { id: knob.id, active: true }],
                    ['gesture', { id: knob.id, active: false }],
                    ['gesture', { id: knob.id, active: true }],
                    ['gesture', { id: knob.id, active: false }],
                    ['parameter', { id: knob.id, value: knob.defaultValue / knob.scale }],
                ], knob.id);
            }
        } finally {
            await zarnix.close();
        }
    });

    test('the arrow keys on a focused knob send values without a gesture and show "Manual"', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.page.click('#presetNext');
            assert.notEqual(await zarnix.text('#presetStatus'), 'Manual');
            await zarnix.push({ parameters: { resonance: 0.8 } });
            await zarnix.runFor(2000);
            await zarnix.push({ parameters: { resonance: 0.8 } });
            await zarnix.clearEvents();

            await zarnix.page.focus('#resonance');
            await zarnix.page.keyboard.press('ArrowUp');
            assert.deepEqual((await zarnix.events()).map((e) => [e.id, e.payload]), [
                ['parameter', { id: 'resonance', value: 0.81 }],
            ]);
            assert.equal((await zarnix.knob('resonance')).readout, '81%');
            assert.equal(await zarnix.text('#presetStatus'), 'Manual');
        } finally {
            await zarnix.close();
        }
    });
});

describe('readouts', () => {
    test('show each pushed value in the knob\'s units, and nothing is sent back', async () => {
        const cases = [
            ['cutoff', 3600, '3.6 kHz'],
            ['cutoff', 9999, '10.0 kHz'],
            ['cutoff', 12500, '13 kHz'],
            ['cutoff', 420, '420 Hz'],
            ['cutoff', 999, '999 Hz'],
            ['cutoff', 1000, '1.0 kHz'],
            ['cutoff', 35, '35 Hz'],
            ['resonance', 0.5, '50%'],
            ['envelope', 1, '100%'],
            ['accent', 0, '0%'],
            ['decay', 1800, '1800 ms'],
            ['glide', 0, '0 ms'],
            ['drive', 30, '30.0 dB'],
            ['drive', 0.1, '0.1 dB'],
            ['output', -3, '\u22123.0 dB'],
            ['output', 0, '0.0 dB'],
            ['output', 2.5, '+2.5 dB'],
            ['output', -24, '\u221224.0 dB'],
        ];
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            for (const [id, value, readout] of cases) {
                await zarnix.push({ parameters: { [id]: value } });
                const knob = knobs.find((k) => k.id === id);
                const shown = await zarnix.knob(id);
                assert.equal(shown.readout, readout, `${id} ${value}`);
                const normalised = (value * knob.scale - knob.min) / (knob.max - knob.min);
                close(parseFloat(shown.angle), -135 + 270 * normalised, `${id} ${value} angle`);
            }
            assert.deepEqual(await zarnix.events(), []);
        } finally {
            await zarnix.close();
        }
    });
});
