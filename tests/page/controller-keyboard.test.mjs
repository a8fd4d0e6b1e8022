// The piano panel, the on-screen keys with the real mouse, and the computer keys.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const key = (note) => `#keyboard .key[data-note="${note}"]`;
const notes = async (zarnix) => (await zarnix.eventsOf('note')).map((e) => e.payload);
const on = (note, velocity = 0.84) => ({ note, velocity, on: true });
const off = (note) => ({ note, velocity: 0, on: false });

async function openPiano() {
    const zarnix = await openController(browser, { ready: true });
    await zarnix.page.click('#togglePiano');
    await zarnix.clearEvents();
    return zarnix;
}

describe('piano panel', () => {
    test('opens and closes, with the toggle telling whether it is expanded', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            assert.equal(await page.isHidden('#pianoPanel'), true);
            await page.click('#togglePiano');
            assert.equal(await page.isVisible('#pianoPanel'), true);
            assert.equal(await page.getAttribute('#togglePiano', 'aria-expanded'), 'true');
            await page.click('#closePiano');
            assert.equal(await page.isHidden('#pianoPanel'), true);
            assert.equal(await page.getAttribute('#togglePiano', 'aria-expanded'), 'false');

            const keys = await page.$$eval('#keyboard .key', (all) => all.map((k) => [Number(k.dataset.note), k.className, k.textContent]));
            assert.equal(keys.length, 25);
            assert.deepEqual(keys[0], [48, 'key white', 'C4']);
            assert.deepEqual(keys[1], [49, 'key black', 'C♯4']);
            assert.deepEqual(keys[9], [57, 'key white', 'A4']);
            assert.deepEqual(keys[24], [72, 'key white', 'C6']);
            assert.equal(keys.filter(([, className]) => className === 'key black').length, 10);
        } finally {
            await zarnix.close();
        }
    });
});

describe('computer keys', () => {
    test('A to K play notes 48 to 60 at 0.84, with or without Shift, also while the panel is hidden', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            const map = [...'awsedftgyhujk'];
            for (const [i, letter] of map.entries()) {
                await zarnix.page.keyboard.down(letter);
                assert.match(await zarnix.page.getAttribute(key(48 + i), 'class'), /\bactive\b/, letter);
                await zarnix.page.keyboard.up(letter);
            }
            await zarnix.page.keyboard.down('Shift');
            await zarnix.page.keyboard.press('A');
            await zarnix.page.keyboard.up('Shift');
            // Unmapped keys play nothing.
            await zarnix.page.keyboard.press('z');
            await zarnix.page.keyboard.press('l');

            assert.deepEqual(await notes(zarnix), [
                ...map.flatMap((_, i) => [on(48 + i), off(48 + i)]),
                on(48), off(48),
            ]);
            assert.equal(await zarnix.page.locator('#keyboard .active').count(), 0);
        } finally {
            await zarnix.close();
        }
    });

    test('auto-repeat sends nothing more, and nothing plays while the style selector has focus', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            await zarnix.clearEvents();
            await page.evaluate(() => {
                window.__zarnixRepeats = [];
                window.addEventListener('keydown', (event) => window.__zarnixRepeats.push(event.repeat));
            });
            await page.keyboard.down('k');
            await page.keyboard.down('k'); // held: the driver repeats
            await page.keyboard.down('k');
            await page.keyboard.up('k');
            assert.deepEqual(await page.evaluate(() => window.__zarnixRepeats), [false, true, true]);
            assert.deepEqual(await notes(zarnix), [on(60), off(60)]);

            // The mouse released the held key's note; the key's repeats must not start it again.
            await zarnix.clearEvents();
            await page.click('#togglePiano');
            await page.keyboard.down('a');
            const { x, y } = await zarnix.center(key(48));
            await page.mouse.click(x - 10, y + 40);
            await page.keyboard.down('a');
            await page.keyboard.up('a');
            assert.deepEqual((await notes(zarnix)).map((n) => n.on), [true, false]);
            await page.click('#closePiano');

            await zarnix.clearEvents();
            await page.focus('#patternStyle');
            await page.keyboard.press('a');
            await page.keyboard.press('d');
            assert.deepEqual(await notes(zarnix), []);

            // Focus elsewhere, on a knob, does not stop them.
            await page.focus('#cutoff');
            await page.keyboard.press('d');
            assert.deepEqual(await notes(zarnix), [on(52), off(52)]);
        } finally {
            await zarnix.close();
        }
    });

    test('keys held when the window loses focus are released', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            await zarnix.page.keyboard.down('a');
            await zarnix.page.keyboard.down('g');
            await zarnix.page.evaluate(() => window.dispatchEvent(new Event('blur')));
            assert.deepEqual(await notes(zarnix), [on(48), on(55), off(48), off(55)]);
            assert.equal(await zarnix.page.locator('#keyboard .active').count(), 0);
            // Their key-ups, should they come, send nothing more; a new press plays again.
            await zarnix.page.keyboard.up('a');
            await zarnix.page.keyboard.up('g');
            await zarnix.page.keyboard.press('a');
            assert.deepEqual((await notes(zarnix)).slice(4), [on(48), off(48)]);
        } finally {
            await zarnix.close();
        }
    });
});

describe('on-screen keys', () => {
    test('the press height sets the velocity: 1 at the top edge, 0.55 at the bottom', async () => {
        const zarnix = await openPiano();
        try {
            const page = zarnix.page;
            const cases = [
                // note, fraction of the key's height from its top, expected velocity
                [48, 0, 1],
                [48, 0.5, 1 - 0.45 * 0.5],
                [48, 0.999, 0.55],
                [49, 0, 1],
                [49, 0.999, 0.55],
                [60, 0.25, 1 - 0.45 * 0.25],
            ];
            for (const [note, fraction, velocity] of cases) {
                await zarnix.clearEvents();
                await page.locator(key(note)).scrollIntoViewIfNeeded();
                const box = await page.locator(key(note)).boundingBox();
                // Black keys cover the white ones' upper part: press white keys below them.
                const x = box.x + (note % 12 === 0 ? 8 : box.width / 2);
                await page.mouse.move(x, box.y + fraction * box.height);
                await page.mouse.down();
                await page.mouse.up();
                const [pressed, released] = await notes(zarnix);
                const label = `${note} at ${fraction}`;
                assert.equal(pressed.note, note, label);
                assert.ok(Math.abs(pressed.velocity - velocity) < 0.005, `${label}: ${pressed.velocity}`);
                assert.deepEqual(released, off(note), label);
            }
        } finally {
            await zarnix.close();
        }
    });

    test('sliding off a pressed key releases that key on pointer up, and no other key sounds', async () => {
        const zarnix = await openPiano();
        try {
            const page = zarnix.page;
            const from = await zarnix.center(key(50));
            const to = await zarnix.center(key(55));
            await page.mouse.move(from.x, from.y + 40);
            await page.mouse.down();
            await page.mouse.move(to.x, to.y + 40, { steps: 6 });
            await page.mouse.move(to.x, to.y - 200, { steps: 2 });
            assert.match(await page.getAttribute(key(50), 'class'), /\bactive\b/);
            await page.mouse.up();
            const sent = await notes(zarnix);
            assert.equal(sent.length, 2);
            assert.equal(sent[0].note, 50);
            assert.deepEqual(sent[1], off(50));
        } finally {
            await zarnix.close();
        }
    });

    test('one release for two sources: either the mouse or the computer key sends the one note-off', async () => {
        const zarnix = await openPiano();
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center(key(48));
            const press = async () => { await page.mouse.move(x - 10, y + 40); await page.mouse.down(); };

            // Computer key first, then the mouse on the same key; the mouse lets go first.
            await page.keyboard.down('a');
            await press();
            await page.mouse.up();
            await page.keyboard.up('a');
            assert.deepEqual(await notes(zarnix), [on(48), off(48)]);

            // Mouse first, then the computer key; the key lets go first.
            await zarnix.clearEvents();
            await press();
            await page.keyboard.down('a');
            await page.keyboard.up('a');
            await page.mouse.up();
            const sent = await notes(zarnix);
            assert.equal(sent.length, 2);
            assert.deepEqual([sent[0].note, sent[0].on], [48, true]);
            assert.deepEqual(sent[1], off(48));
            assert.equal(await page.locator('#keyboard .active').count(), 0);
        } finally {
            await zarnix.close();
        }
    });
});
