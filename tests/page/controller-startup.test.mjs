// Start-up of the controller, its connection to the editor, and the message toast.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController } from './support/controller-page.mjs';

const bridgeMissing = 'Browser preview: native audio bridge is not connected';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('start-up with the editor', () => {
    test('wires everything, listens for "state" and "notification", then sends one "ready" and nothing else', async () => {
        const zarnix = await openController(browser);
        try {
            assert.deepEqual(await zarnix.log(), [
                { kind: 'listen', id: 'state', payload: undefined },
                { kind: 'listen', id: 'notification', payload: undefined },
                { kind: 'emit', id: 'ready', payload: {} },
            ]);

            // Time passes and pushes arrive: start-up sent its only event.
            await zarnix.runFor(5000);
            await zarnix.push();
            await zarnix.runFor(100);
            assert.equal((await zarnix.events()).length, 1);

            const page = zarnix.page;
            assert.equal(await page.locator('#patternGrid .pattern-step').count(), 32);
            assert.equal(await page.locator('#keyboard .key').count(), 25);
            assert.equal(await zarnix.text('#patternStatus'), 'Stopped · 16 steps');
            assert.equal(await page.locator('#toast.visible').count(), 0);
            assert.deepEqual(zarnix.errors, []);
        } finally {
            await zarnix.close();
        }
    });

    test('defines no global names of its own', async () => {
        const zarnix = await openController(browser, { backend: false });
        try {
            const added = await zarnix.page.evaluate(() => {
                const before = new Set(window.__zarnixGlobalsBefore);
                return Object.getOwnPropertyNames(window).filter((name) => !before.has(name));
            });
            // The test's own names: the recorded list and the driver's clock.
            const own = (name) => name.startsWith('__zarnix') || name.startsWith('__pw');
            assert.deepEqual(added.filter((name) => !own(name)), ['ZarnixHtmlReference']);
        } finally {
            await zarnix.close();
        }
    });

    test('shows every knob at its markup value with its cap turned from the artwork position', async () => {
        const zarnix = await openController(browser);
        try {
            const angle = (value, min, max) => -135 + 270 * ((value - min) / (max - min));
            const knobs = [
                ['cutoff', 3600, 35, 16000, 420, '3.6 kHz'],
                ['resonance', 81, 0, 100, 72, '81%'],
                ['envelope', 62, 0, 100, 62, '62%'],
                ['decay', 280, 40, 1800, 280, '280 ms'],
                ['accent', 72, 0, 100, 72, '72%'],
                ['glide', 85, 0, 500, 85, '85 ms'],
                ['drive', 8, 0, 30, 8, '8.0 dB'],
                ['output', -3, -24, 6, -6, '\u22123.0 dB'],
            ];
            for (const [id, value, min, max, artwork, readout] of knobs) {
                const knob = await zarnix.knob(id);
                assert.equal(knob.readout, readout, id);
                assert.ok(Math.abs(parseFloat(knob.angle) - angle(value, min, max)) < 1e-9, `${id} angle ${knob.angle}`);
                assert.ok(Math.abs(parseFloat(knob.restAngle) - angle(artwork, min, max)) < 1e-9, `${id} rest ${knob.restAngle}`);
            }
        } finally {
            await zarnix.close();
        }
    });
});

describe('start-up without the editor', () => {
    test('tells that the bridge is missing for 2600 ms, never sends, and the knobs still turn', async () => {
        const zarnix = await openController(browser, { backend: false });
        try {
            const toast = zarnix.page.locator('#toast');
            assert.equal(await toast.textContent(), bridgeMissing);
            assert.equal(await toast.getAttribute('class'), 'toast visible');

            await zarnix.runFor(2599);
            assert.match(await toast.getAttribute('class'), /\bvisible\b/);
            await zarnix.runFor(1);
            assert.doesNotMatch(await toast.getAttribute('class'), /\bvisible\b/);

            await zarnix.drag('#cutoff', 0, -18);
            const knob = await zarnix.knob('cutoff');
            // A tenth of the travel range up from 3600 (normalised 0.2233 + 0.1).
            assert.equal(knob.value, Math.round(35 + 15965 * ((3600 - 35) / 15965 + 0.1)));
            assert.equal(knob.readout, `${(knob.value / 1000).toFixed(1)} kHz`);

            await zarnix.page.click('#sampleBank .sample-button[data-sample="3"]');
            assert.deepEqual(await zarnix.pressed('#sampleBank .sample-button[aria-pressed="true"]'), ['true']);
            assert.equal(await zarnix.page.evaluate(() => typeof window.__JUCE__), 'undefined');
            assert.deepEqual(zarnix.errors, []);
        } finally {
            await zarnix.close();
        }
    });
});

describe('toast', () => {
    test('shows each notification, styled as an error exactly when "error" is true', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const toast = zarnix.page.locator('#toast');
            const cases = [
                { message: 'Saved Zarnix-Pattern.mid to Downloads', error: false, classes: ['toast', 'visible'] },
                { message: 'Could not write the MIDI file', error: true, classes: ['error', 'toast', 'visible'] },
                { message: 'Not an error flag', error: 1, classes: ['toast', 'visible'] },
                { message: 'No flag at all', error: undefined, classes: ['toast', 'visible'] },
            ];
            for (const { message, error, classes } of cases) {
                await zarnix.notify(message, error);
                assert.equal(await toast.textContent(), message);
                assert.deepEqual((await toast.getAttribute('class')).split(' ').sort(), classes, message);
            }
        } finally {
            await zarnix.close();
        }
    });

    test('a new message replaces the shown one and restarts its 2600 ms', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const toast = zarnix.page.locator('#toast');
            await zarnix.notify('first', true);
            await zarnix.runFor(2000);
            await zarnix.notify('second', false);
            await zarnix.runFor(2000);
            assert.equal(await toast.textContent(), 'second');
            assert.equal(await toast.getAttribute('class'), 'toast visible');
            await zarnix.runFor(600);
            assert.equal(await toast.getAttribute('class'), 'toast');

            // Not an object: nothing to show.
            await zarnix.pushRaw('notification', 'text');
            assert.equal(await toast.getAttribute('class'), 'toast');
            assert.deepEqual(zarnix.errors, []);
        } finally {
            await zarnix.close();
        }
    });
});
