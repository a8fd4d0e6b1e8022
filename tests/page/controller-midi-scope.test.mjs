// The MIDI area (click saves, drag drags), the guard against dropped files, and the oscilloscope's drawing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const exportsSent = async (zarnix) =>
    (await zarnix.events()).filter((e) => e.id.startsWith('midi')).map((e) => [e.id, e.payload]);

describe('MIDI area', () => {
    test('a click saves; a drag drags and the click after it is ignored; the next press re-arms; Enter always saves', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#midiDrop');
            await page.evaluate(() => {
                window.__zarnixMidiClicks = [];
                document.getElementById('midiDrop').addEventListener('click', (event) => window.__zarnixMidiClicks.push(event.detail));
            });
            await zarnix.clearEvents();

            await page.mouse.click(x, y);
            assert.deepEqual(await exportsSent(zarnix), [['midiSave', {}]]);

            // Drag within the button, so that the release lands on it and makes a click of its own.
            await zarnix.clearEvents();
            await page.mouse.move(x - 30, y);
            await page.mouse.down();
            await page.mouse.move(x + 30, y, { steps: 5 });
            await page.mouse.up();
            assert.deepEqual(await exportsSent(zarnix), [['midiDrag', {}]]);
            // The driver's drag gave a pointer click after the cancelled drag: ignored.
            const clicks = await page.evaluate(() => window.__zarnixMidiClicks);
            assert.ok(clicks.at(-1) > 0, `clicks ${clicks}`);

            // Enter on the focused button saves, even right after a drag.
            await zarnix.clearEvents();
            await page.focus('#midiDrop');
            await page.keyboard.press('Enter');
            assert.deepEqual(await exportsSent(zarnix), [['midiSave', {}]]);

            // A new press re-arms pointer clicks.
            await page.mouse.click(x, y);
            assert.deepEqual(await exportsSent(zarnix), [['midiSave', {}], ['midiSave', {}]]);
        } finally {
            await zarnix.close();
        }
    });

    test('after a drag out of the window, a press that comes only as a mouse event re-arms the click', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#midiDrop');
            await page.mouse.move(x - 30, y);
            await page.mouse.down();
            await page.mouse.move(x + 30, y, { steps: 5 });
            await page.mouse.up();
            await zarnix.clearEvents();
            // The view still believes the drag's press is held: the next press fires mousedown but no pointerdown.
            await page.evaluate(() => {
                const midi = document.getElementById('midiDrop');
                midi.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 }));
                midi.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, detail: 1 }));
            });
            assert.deepEqual(await exportsSent(zarnix), [['midiSave', {}]]);
        } finally {
            await zarnix.close();
        }
    });

    test('a drag offers "Zarnix MIDI" for copying and cancels the page\'s own drag', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const drag = await zarnix.page.evaluate(() => {
                const data = new DataTransfer();
                const event = new DragEvent('dragstart', { bubbles: true, cancelable: true, dataTransfer: data });
                document.getElementById('midiDrop').dispatchEvent(event);
                return { cancelled: event.defaultPrevented, text: data.getData('text/plain') };
            });
            assert.deepEqual(drag, { cancelled: true, text: 'Zarnix MIDI' });
            assert.deepEqual(await exportsSent(zarnix), [['midiDrag', {}]]);
        } finally {
            await zarnix.close();
        }
    });
});

describe('dropped files', () => {
    test('a file dragged onto the page is refused and never opened; other drags are left alone', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            await zarnix.clearEvents();
            const outcome = await zarnix.page.evaluate(() => {
                const fire = (type, target, withFile) => {
                    const data = new DataTransfer();
                    if (withFile)
                        data.items.add(new File(['MThd'], 'song.mid', { type: 'audio/midi' }));
                    else
                        data.setData('text/plain', 'words');
                    data.dropEffect = 'copy';
                    const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
                    target.dispatchEvent(event);
                    return { cancelled: event.defaultPrevented, dropEffect: data.dropEffect };
                };
                const targets = [document.body, document.getElementById('patternGrid'), document.getElementById('cutoff')];
                return targets.map((target) => ({
                    fileOver: fire('dragover', target, true),
                    fileDrop: fire('drop', target, true).cancelled,
                    textOver: fire('dragover', target, false).cancelled,
                    textDrop: fire('drop', target, false).cancelled,
                }));
            });
            for (const result of outcome) {
                assert.deepEqual(result, {
                    fileOver: { cancelled: true, dropEffect: 'none' },
                    fileDrop: true,
                    textOver: false,
                    textDrop: false,
                });
            }
            assert.deepEqual(await zarnix.events(), []);
            assert.match(zarnix.page.url(), /\/$/);
        } finally {
            await zarnix.close();
        }
    });
});

describe('oscilloscope', () => {
    // For each row of the canvas, how many of its pixels are at least `alpha` opaque.
    async function drawnRows(zarnix, alpha = 1) {
        return zarnix.page.evaluate((alpha) => {
            const canvas = document.getElementById('scope');
            const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
            const rows = new Array(canvas.height).fill(0);
            for (let i = 3; i < data.length; i += 4)
                if (data[i] >= alpha)
                    rows[Math.floor((i - 3) / 4 / canvas.width)] += 1;
            return rows;
        }, alpha);
    }

    // The middle of the rows that the line (not its glow) crosses from edge to edge.
    function lineRow(rows) {
        const full = rows.map((count, y) => [count, y]).filter(([count]) => count >= 400);
        return full.length === 0 ? NaN : full.reduce((sum, [, y]) => sum + y, 0) / full.length + 0.5;
    }

    test('is blank when stopped and silent, and draws a flat trace at the sample\'s height otherwise', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const flat = (value) => new Array(1024).fill(value);

            await zarnix.push({ playing: false, peak: 0.02, scope: flat(0.5) });
            await zarnix.runFor(100);
            assert.equal((await drawnRows(zarnix)).reduce((a, b) => a + b), 0);

            const cases = [
                // pushed state, expected row of the line (y = 420 × (0.5 + sample × 0.49))
                [{ playing: true, scope: flat(2) }, 415.8],
                [{ playing: true, scope: flat(-2) }, 4.2],
                [{ playing: true, scope: flat(0) }, 210],
                [{ playing: true, scope: flat(0.5) }, 312.9],
                [{ playing: false, peak: 0.5, scope: flat(-0.5) }, 107.1],
            ];
            for (const [pushed, row] of cases) {
                await zarnix.push(pushed);
                await zarnix.runFor(20);
                const found = lineRow(await drawnRows(zarnix, 200));
                assert.ok(Math.abs(found - row) <= 1, `${JSON.stringify(pushed).slice(0, 40)}: line at ${found}, not ${row}`);
            }

            // Stopped, the level decays frame by frame until the screen is blank again.
            await zarnix.push({ playing: false, peak: 0, scope: flat(0.5) });
            await zarnix.runFor(3000);
            assert.equal((await drawnRows(zarnix)).reduce((a, b) => a + b), 0);
        } finally {
            await zarnix.close();
        }
    });

    test('draws each part of the width from its share of the samples, and keeps the last data', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            // First half low, second half high: the left of the trace at the bottom, the right at the top.
            const scope = new Array(1024).fill(0).map((_, i) => (i < 512 ? 1 : -1));
            await zarnix.push({ playing: true, scope });
            // Without "scope" the last data stays.
            await zarnix.pushRaw('state', { playing: true });
            await zarnix.runFor(20);
            const columns = await zarnix.page.evaluate(() => {
                const canvas = document.getElementById('scope');
                const context = canvas.getContext('2d');
                const opaqueRows = (x) => {
                    const { data } = context.getImageData(x, 0, 1, canvas.height);
                    const rows = [];
                    for (let y = 0; y < canvas.height; ++y)
                        if (data[y * 4 + 3] > 200)
                            rows.push(y);
                    return rows;
                };
                return { left: opaqueRows(100), right: opaqueRows(320) };
            });
            assert.ok(columns.left.length > 0 && columns.left.every((y) => y > 400), `left ${columns.left}`);
            assert.ok(columns.right.length > 0 && columns.right.every((y) => y < 20), `right ${columns.right}`);
        } finally {
            await zarnix.close();
        }
    });
});
