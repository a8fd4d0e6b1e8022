// The sound controls besides the knobs: sample bank with its preview note, octave, style, effect switches and
// the sound-preset browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { knobIds, launchBrowser, openController } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const percent = new Set(['resonance', 'envelope', 'accent']);

describe('sample bank', () => {
    test('a click sends the sample, then the preview note on, and its note off 420 ms later', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            await zarnix.page.click('#sampleBank .sample-button:text-is("3")');
            const pressed = await zarnix.pressed('#sampleBank .sample-button');
            assert.deepEqual(pressed, pressed.map((_, i) => (i === 2 ? 'true' : 'false')));

            const sent = async () => (await zarnix.events()).map((e) => [e.id, e.payload]);
            assert.deepEqual(await sent(), [
                ['parameter', { id: 'sample', value: 2 }],
                ['note', { note: 48, velocity: 0.86, on: true }],
            ]);
            await zarnix.runFor(419);
            assert.equal((await sent()).length, 2);
            await zarnix.runFor(1);
            assert.deepEqual((await sent())[2], ['note', { note: 48, velocity: 0, on: false }]);
        } finally {
            await zarnix.close();
        }
    });
});

describe('octave, style and effects', () => {
    test('send their parameter and show the choice', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            await zarnix.clearEvents();

            await page.click('#octave .segment[data-index="2"]');
            assert.deepEqual(await zarnix.pressed('#octave .segment'), ['false', 'false', 'true']);
            await page.click('#octave .segment[data-index="1"]');
            assert.deepEqual(await zarnix.pressed('#octave .segment'), ['false', 'true', 'false']);

            await page.selectOption('#patternStyle', 'rave');
            await page.selectOption('#patternStyle', 'mixed');

            await page.click('.fx-button[data-effect="delay"]');
            assert.deepEqual(await zarnix.pressed('.fx-button'), ['true', 'false', 'true']);
            await page.click('.fx-button[data-effect="delay"]');
            await page.click('.fx-button[data-effect="distortion"]');
            assert.deepEqual(await zarnix.pressed('.fx-button'), ['false', 'true', 'true']);

            // The style is kept for the next generation: choosing it generates nothing.
            assert.deepEqual((await zarnix.events()).map((e) => [e.id, e.payload]), [
                ['parameter', { id: 'octave', value: 2 }],
                ['parameter', { id: 'octave', value: 1 }],
                ['parameter', { id: 'patternStyle', value: 4 }],
                ['parameter', { id: 'patternStyle', value: 0 }],
                ['parameter', { id: 'delay', value: 0 }],
                ['parameter', { id: 'delay', value: 1 }],
                ['parameter', { id: 'distortion', value: 0 }],
            ]);
        } finally {
            await zarnix.close();
        }
    });

    test('every manual change of a sound control shows "Manual" again', async () => {
        const edits = [
            ['sample button', (page) => page.click('#sampleBank .sample-button[data-sample="5"]')],
            ['octave segment', (page) => page.click('#octave .segment[data-index="2"]')],
            ['style selector', (page) => page.selectOption('#patternStyle', 'dark')],
            ['effect switch', (page) => page.click('.fx-button[data-effect="reverb"]')],
            ['knob drag', async (page) => {
                const box = await page.locator('#drive').boundingBox();
                await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
                await page.mouse.down();
                await page.mouse.move(box.x + box.width / 2, box.y);
                await page.mouse.up();
            }],
            ['knob wheel', async (page) => {
                const box = await page.locator('#glide').boundingBox();
                await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
                await page.mouse.wheel(0, -100);
                await page.waitForFunction(() => document.getElementById('presetStatus').textContent === 'Manual');
            }],
            ['knob double click', (page) => page.dblclick('#decay')],
        ];
        const notManual = [
            ['pattern edit', (page) => page.click('#patternGrid .pattern-step[data-index="0"]')],
            ['length switch', (page) => page.click('#patternLength button[data-length="32"]')],
            ['pushed state', () => zarnix.push({ parameters: { cutoff: 900, sample: 1, octave: 2 } })],
        ];
        let zarnix = await openController(browser, { ready: true });
        try {
            for (const [name, edit] of edits) {
                await zarnix.page.click('#presetNext');
                assert.notEqual(await zarnix.text('#presetStatus'), 'Manual', name);
                await edit(zarnix.page);
                assert.equal(await zarnix.text('#presetStatus'), 'Manual', name);
            }
            await zarnix.page.click('#presetNext');
            const applied = await zarnix.text('#presetStatus');
            for (const [name, edit] of notManual) {
                await edit(zarnix.page);
                assert.equal(await zarnix.text('#presetStatus'), applied, name);
            }
        } finally {
            await zarnix.close();
        }
    });
});

describe('sound presets', () => {
    const presetsOf = (zarnix) => zarnix.page.evaluate(() => JSON.parse(JSON.stringify(ZarnixHtmlReference.presetProfiles)));

    test('a preset sends eight knob values from its ranges and three switches, without a gesture', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const presets = await presetsOf(zarnix);
            for (let round = 0; round < 2 * presets.length; ++round) {
                await zarnix.clearEvents();
                await zarnix.page.click('#presetNext');
                const preset = presets[round % presets.length];
                assert.equal(await zarnix.text('#presetStatus'), preset.name);

                const events = await zarnix.events();
                assert.deepEqual(events.map((e) => [e.id, e.payload.id]), [
                    ...knobIds.map((id) => ['parameter', id]),
                    ['parameter', 'distortion'], ['parameter', 'delay'], ['parameter', 'reverb'],
                ]);
                for (const { payload: { id, value } } of events.slice(0, 8)) {
                    const pageValue = percent.has(id) ? value * 100 : value;
                    const [low, high] = preset[id];
                    assert.ok(pageValue >= low && pageValue <= high, `${preset.name} ${id} ${pageValue}`);
                    const decimals = id === 'drive' || id === 'output' ? 10 : 1;
                    assert.ok(Math.abs(Math.round(pageValue * decimals) - pageValue * decimals) < 1e-6, `${id} ${pageValue}`);
                    const shown = await zarnix.knob(id);
                    assert.ok(Math.abs(shown.value - pageValue) < 1e-9, `${id} shows ${shown.value}`);
                }
                assert.deepEqual(events.slice(8).map((e) => e.payload.value),
                    ['distortion', 'delay', 'reverb'].map((id) => (preset.effects[id] ? 1 : 0)));
                assert.deepEqual(await zarnix.pressed('.fx-button'),
                    ['distortion', 'delay', 'reverb'].map((id) => String(preset.effects[id])));
            }
        } finally {
            await zarnix.close();
        }
    });

    test('the arrows wrap at both ends, from "Manual" next is the first and previous the last', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const names = (await presetsOf(zarnix)).map((preset) => preset.name);
            const last = names.length - 1;
            const steps = [
                ['#presetPrevious', last],
                ['#presetNext', 0],
                ['#presetPrevious', last],
                ['#presetPrevious', last - 1],
                ['#presetNext', last],
                ['#presetNext', 0],
                ['#presetNext', 1],
            ];
            for (const [button, expected] of steps) {
                await zarnix.page.click(button);
                assert.equal(await zarnix.text('#presetStatus'), names[expected], `${button} to ${expected}`);
            }
            // From "Manual" again, next starts at the first.
            await zarnix.page.click('#sampleBank .sample-button[data-sample="0"]');
            await zarnix.page.click('#presetNext');
            assert.equal(await zarnix.text('#presetStatus'), names[0]);
        } finally {
            await zarnix.close();
        }
    });

    test('Shuffle never applies the preset that is already applied, and reaches every other one', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const names = (await presetsOf(zarnix)).map((preset) => preset.name);
            const seen = new Set();
            let previous = 'Manual';
            for (let i = 0; i < 60; ++i) {
                await zarnix.page.click('#randomPreset');
                const name = await zarnix.text('#presetStatus');
                assert.ok(names.includes(name), name);
                assert.notEqual(name, previous);
                seen.add(name);
                previous = name;
            }
            assert.equal(seen.size, names.length);
        } finally {
            await zarnix.close();
        }
    });
});
