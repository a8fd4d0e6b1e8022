// The browser's context menu never opens over the panel: a right-click (or the keyboard's menu keys) anywhere is
// cancelled by the page, and changes nothing of the panel.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launchBrowser, openController } from './support/controller-page.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Records, for every context menu that reaches the window, whether the page's own handling cancelled it.
async function watchMenus(page) {
    await page.evaluate(() => {
        window.__zarnixMenus = [];
        window.addEventListener('contextmenu', (event) => window.__zarnixMenus.push(event.defaultPrevented));
    });
}

// What a stray gesture could change: every control's value and pressed state, the grid, the readouts, the toast
// and the preset shown.
async function panelState(page) {
    return page.evaluate(() => ({
        inputs: [...document.querySelectorAll('input, select')].map((input) => `${input.id}=${input.value}`),
        pressed: [...document.querySelectorAll('[aria-pressed], [aria-expanded]')].map(
            (element) => `${element.getAttribute('aria-pressed')}/${element.getAttribute('aria-expanded')}`),
        steps: [...document.querySelectorAll('#patternGrid .pattern-step')].map((s) => `${s.className}|${s.title}`),
        outputs: [...document.querySelectorAll('output')].map((output) => output.textContent),
        toast: document.getElementById('toast').className,
        preset: document.getElementById('presetStatus').textContent,
        piano: document.getElementById('pianoPanel').hidden,
        scrolled: [window.scrollX, window.scrollY],
    }));
}

describe('context menu', () => {
    test('a right-click on a knob, a step, a button or the chassis, or a menu key, is cancelled and changes nothing', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            await page.click('#patternGrid .pattern-step[data-index="2"]'); // a note among the rests
            await watchMenus(page);

            const rightClicksOn = async (targets) => {
                for (const selector of targets) {
                    const { x, y } = await zarnix.center(selector);
                    await page.mouse.click(x, y, { button: 'right' });
                    // A long press, released elsewhere, as a knob turned with the wrong button.
                    await page.mouse.move(x, y);
                    await page.mouse.down({ button: 'right' });
                    await page.mouse.move(x + 20, y - 60, { steps: 3 });
                    await page.mouse.up({ button: 'right' });
                }
            };
            const targets = [
                '#cutoff', '#output', '#patternGrid .pattern-step[data-index="2"]',
                '#patternGrid .pattern-step[data-index="3"]', '#patternGrid .pattern-step[data-index="20"]',
                '.sample-button[data-sample="3"]', '.fx-button[data-effect="delay"]', '#midiDrop', '#generatePattern', '#patternStyle',
                '.reference-chassis',
            ];
            await zarnix.clearEvents();
            let before = await panelState(page);
            await rightClicksOn(targets);
            assert.deepEqual(await zarnix.events(), [], 'nothing is sent');
            assert.deepEqual(await panelState(page), before);

            // The piano panel covers the grid. A key plays under any button, as a press on it does, and is
            // released with it.
            await page.click('#togglePiano');
            await zarnix.clearEvents();
            before = await panelState(page);
            await rightClicksOn(['#keyboard .key[data-note="60"]']);
            const notes = (await zarnix.eventsOf('note')).map(({ payload }) => `${payload.note} ${payload.on}`);
            assert.deepEqual(notes, ['60 true', '60 false', '60 true', '60 false']);
            assert.equal((await zarnix.events()).length, notes.length);
            assert.deepEqual(await panelState(page), before);

            await zarnix.clearEvents();
            before = await panelState(page);
            await page.keyboard.press('ContextMenu');
            await page.keyboard.press('Shift+F10');

            const menus = await page.evaluate(() => window.__zarnixMenus);
            assert.ok(menus.length >= (targets.length + 1) * 2 + 2, `only ${menus.length} context menus were seen`);
            assert.deepEqual(menus, menus.map(() => true), 'every context menu is cancelled');
            assert.deepEqual(await zarnix.events(), [], 'nothing is sent');
            assert.deepEqual(await panelState(page), before);
            assert.deepEqual(zarnix.errors, []);
        } finally {
            await zarnix.close();
        }
    });

    test('the panel still takes its own gestures after a right-click', async () => {
        const zarnix = await openController(browser, { ready: true });
        try {
            const page = zarnix.page;
            const { x, y } = await zarnix.center('#patternGrid .pattern-step[data-index="4"]');
            await page.mouse.click(x, y, { button: 'right' });
            await zarnix.clearEvents();
            await page.mouse.click(x, y);
            await zarnix.drag('#resonance', 0, -18);
            const sent = (await zarnix.events()).map((event) => event.id);
            assert.deepEqual(sent.slice(0, 2), ['pattern', 'gesture']);
            assert.equal(sent.at(-1), 'gesture');
            assert.ok(sent.includes('parameter'));
            assert.match(await page.getAttribute('#patternGrid .pattern-step[data-index="4"]', 'class'), /\baccent\b/);
        } finally {
            await zarnix.close();
        }
    });
});
