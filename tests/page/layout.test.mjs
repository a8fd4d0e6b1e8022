// The skin's geometry in Chromium: every live control where the panel image prints it, at the smallest, the
// default and the largest window, and how the page fills windows that are not square.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { addKeys, addSteps, launchBrowser, openPage } from './support/browser.mjs';
import { decodePng, pixelAt } from './support/png.mjs';

// [what, selector, left, top, width, height] in design units; null where the skin sets no size.
const elements = [
    ['logo', '.creator-logo', 25, 7, 152, 122],
    ['title block', '.brand-copy', 217, 30, 340, null],
    ['generate', '#generatePattern', 568, 0, 139, 137],
    ['hint arrow', '.generate-hint', 713, 26, 144, 78],
    ['MIDI', '#midiDrop', 876, 29, 229, 74],
    ['stop', '#stopPattern', 1119, 29, 129, 74],
    ['rack title', '.rack-title', 20, 198, 248, null],
    ['preset browser', '.preset-browser', 289, 191, 531, 58],
    ['previous preset', '#presetPrevious', 299, 200, 46, 42],
    ['preset display', '.preset-display', 355, 200, 285, 42],
    ['next preset', '#presetNext', 649, 200, 45, 42],
    ['shuffle', '#randomPreset', 707, 200, 104, 42],
    ['style label', '.pattern-style-control', 835, 184, 240, 72],
    ['style selector', '#patternStyle', 835, 209, 240, 46],
    ['octave caption', '.control-group > span', 1091, 180, null, null],
    ['octave', '#octave', 1090, 205, 164, 57],
    ['sample bank', '#sampleBank', 31, 318, 1210, 42],
    ['screen', '#raveScreen', 493, 465, 283, 283],
    ['effects copy', '.effects-copy', 38, 858, 170, null],
    ['distortion', '.fx-button[data-effect="distortion"]', 231, 855, 176, 50],
    ['delay', '.fx-button[data-effect="delay"]', 417, 855, 120, 50],
    ['reverb', '.fx-button[data-effect="reverb"]', 547, 855, 135, 50],
    ['length box', '#patternLength', 50, 978, 177, 70],
    ['pattern copy', '.pattern-copy', 50, 1065, 177, 70],
    ['status', '#patternStatus', 50, 1093, 177, 50],
    ['grid', '#patternGrid', 239, 965, 790, 243],
    ['piano toggle', '#togglePiano', 1050, 1024, 189, 75],
];

const knobs = [
    ['cutoff', 78, 431], ['resonance', 293, 431], ['envelope', 78, 621], ['decay', 293, 621],
    ['accent', 854, 431], ['glide', 1069, 431], ['drive', 854, 621], ['output', 1069, 621],
];

for (const [id, kx, ky] of knobs) {
    elements.push([`${id} box`, `.knob:has(#${id})`, kx, ky, 124, 167]);
    elements.push([`${id} dial`, `.knob-body:has(#${id})`, kx + 14, ky + 28, 99, 99]);
    elements.push([`${id} input`, `#${id}`, kx + 14, ky + 28, 99, 99]);
    elements.push([`${id} cap`, `.knob-body:has(#${id})::before`, kx + 27, ky + 44, 73, 73]);
    elements.push([`${id} readout`, `.knob:has(#${id}) output`, kx + 21, ky + 133, 82, 25]);
}
elements.push(['cover patch', '.pattern-actions::after', 1042, 1102, 204, 62]);

// Layout boxes (transforms left out, as the caps turn): pseudo-elements from their used offsets.
async function boxes(page) {
    return page.evaluate((selectors) => selectors.map((selector) => {
        const [host, pseudo] = selector.split('::');
        const element = document.querySelector(host);
        if (!element)
            return null;
        if (pseudo === undefined) {
            const r = element.getBoundingClientRect();
            return { x: r.left, y: r.top, w: r.width, h: r.height };
        }
        const style = getComputedStyle(element, `::${pseudo}`);
        let origin = { left: 0, top: 0 };
        if (getComputedStyle(element).position !== 'static')
            origin = element.getBoundingClientRect();
        return { x: origin.left + parseFloat(style.left), y: origin.top + parseFloat(style.top), w: parseFloat(style.width), h: parseFloat(style.height) };
    }), elements.map((e) => e[1]));
}

function assertNear(actual, expected, what, tolerance = 0.5) {
    assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual.toFixed(3)} px, expected ${expected.toFixed(3)} px`);
}

let browser;

before(async () => {
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
});

for (const width of [720, 768, 1254]) {
    describe(`a ${width} px square window`, () => {
        const unit = width / 1254;
        let page;
        let context;

        before(async () => {
            ({ context, page } = await openPage(browser, { width }));
            await addSteps(page, { length: 16 });
        });

        after(async () => {
            await context?.close();
        });

        it('places every element of the geometry tables at its units times width/1254', async () => {
            const measured = await boxes(page);
            elements.forEach(([what, , x, y, w, h], i) => {
                assert.ok(measured[i], `${what} is missing`);
                assertNear(measured[i].x, x * unit, `${what} left`);
                assertNear(measured[i].y, y * unit, `${what} top`);
                if (w !== null)
                    assertNear(measured[i].w, w * unit, `${what} width`);
                if (h !== null)
                    assertNear(measured[i].h, h * unit, `${what} height`);
            });
        });

        it('fills the window with the square panel', async () => {
            const panel = await page.evaluate(() => {
                const r = document.querySelector('.reference-chassis').getBoundingClientRect();
                return [r.left, r.top, r.width, r.height];
            });
            assert.deepEqual(panel.map((v) => Math.round(v * 100) / 100), [0, 0, width, width]);
        });

        it('splits the sample bank into 20 equal buttons 7 units apart', async () => {
            const buttons = await page.evaluate(() => [...document.querySelectorAll('.sample-button')].map((b) => {
                const r = b.getBoundingClientRect();
                return [r.left, r.width, r.top, r.height];
            }));
            const expectedWidth = (1210 - 19 * 7) / 20 * unit;
            buttons.forEach(([left, w, top, h], i) => {
                assertNear(left, 31 * unit + i * (expectedWidth + 7 * unit), `sample ${i + 1} left`);
                assertNear(w, expectedWidth, `sample ${i + 1} width`);
                assertNear(top, 318 * unit, `sample ${i + 1} top`);
                assertNear(h, 42 * unit, `sample ${i + 1} height`);
                if (i > 0)
                    assertNear(left - (buttons[i - 1][0] + buttons[i - 1][1]), 7 * unit, `gap before sample ${i + 1}`, 0.1);
            });
            assertNear(buttons[0][0], 31 * unit, 'first sample left');
            assertNear(buttons[19][0] + buttons[19][1], 1241 * unit, 'last sample right');
            const widths = buttons.map((b) => b[1]);
            assert.ok(Math.max(...widths) - Math.min(...widths) < 0.05, 'the sample buttons are equal');
        });

        it('lays the 32 steps out 16 by 2 inside the grid margins', async () => {
            const steps = await page.evaluate(() => [...document.querySelectorAll('.pattern-step')].map((s) => {
                const r = s.getBoundingClientRect();
                return [r.left, r.top, r.width, r.height];
            }));
            assert.equal(steps.length, 32);
            const inset = 1.5 + 12;
            const stepWidth = (790 - 2 * inset - 15 * 6) / 16;
            const stepHeight = (243 - 2 * inset - 6) / 2;
            steps.forEach(([left, top, w, h], i) => {
                const column = i % 16, row = Math.floor(i / 16);
                assertNear(left, (239 + inset + column * (stepWidth + 6)) * unit, `step ${i + 1} left`);
                assertNear(top, (965 + inset + row * (stepHeight + 6)) * unit, `step ${i + 1} top`);
                assertNear(w, stepWidth * unit, `step ${i + 1} width`, 0.1);
                assertNear(h, stepHeight * unit, `step ${i + 1} height`);
            });
        });

        it('places the inside of a step: number, lamp, key block', async () => {
            const inner = await page.evaluate(() => {
                const step = document.querySelector('.pattern-step');
                const s = step.getBoundingClientRect();
                const n = step.querySelector('span').getBoundingClientRect();
                const k = step.querySelector('strong').getBoundingClientRect();
                const lamp = getComputedStyle(step, '::before');
                const border = parseFloat(getComputedStyle(step).borderTopWidth);
                return {
                    number: [n.top - s.top - border, n.left + n.width / 2 - (s.left + s.width / 2)],
                    lamp: [parseFloat(lamp.top), parseFloat(lamp.width), parseFloat(lamp.height), parseFloat(lamp.left) + parseFloat(lamp.width) / 2 - (s.width / 2 - border)],
                    key: [k.left - s.left - border, k.width, k.top - s.top - border, k.height],
                    inner: s.width - 2 * border,
                };
            });
            assertNear(inner.number[0], 7 * unit, 'step number top');
            assertNear(inner.number[1], 0, 'step number centred');
            assertNear(inner.lamp[0], 29 * unit, 'lamp top');
            assertNear(inner.lamp[1], 9 * unit, 'lamp width');
            assertNear(inner.lamp[2], 9 * unit, 'lamp height');
            assertNear(inner.lamp[3], 0, 'lamp centred');
            assertNear(inner.key[0], 0.22 * inner.inner, 'key block left');
            assertNear(inner.key[1], 0.59 * inner.inner, 'key block width');
            assertNear(inner.key[2], 52 * unit, 'key block top');
            assertNear(inner.key[3], 43 * unit, 'key block height');
        });

        it('keeps small texts and the focus outline above their pixel floors', async () => {
            await page.keyboard.press('Tab');
            const sizes = await page.evaluate(() => {
                const focused = getComputedStyle(document.activeElement);
                return [
                    parseFloat(getComputedStyle(document.querySelector('#patternLength > span')).fontSize),
                    parseFloat(getComputedStyle(document.querySelector('#patternLength button')).fontSize),
                    parseFloat(focused.outlineWidth),
                    parseFloat(focused.outlineOffset),
                    focused.outlineColor,
                ];
            });
            assertNear(sizes[0], Math.max(9, 11 * unit), 'Steps label', 0.01);
            assertNear(sizes[1], Math.max(10, 12 * unit), 'length buttons', 0.01);
            assertNear(sizes[2], Math.max(2, 2 * unit), 'focus outline width', 0.01);
            assertNear(sizes[3], Math.max(2, 2 * unit), 'focus outline offset', 0.01);
            assert.equal(sizes[4], 'rgb(255, 242, 167)');
            await page.evaluate(() => document.activeElement.blur());
        });

        it('generates no box for the grouping regions', async () => {
            const looks = await page.evaluate(() => ['.topbar', '.rack', '.rack-head', '.brand', '.actions', '.sample-panel',
                '.knob-grid', '.effects-panel', '.effect-buttons', '.pattern-panel', '.pattern-actions', '.control-group']
                .map((s) => {
                    const c = getComputedStyle(document.querySelector(s));
                    return [s, c.position, c.marginTop, c.marginLeft, c.paddingTop, c.paddingLeft, c.borderTopWidth,
                        c.backgroundImage, c.backgroundColor, c.boxShadow].join(' ');
                }));
            for (const look of looks)
                assert.match(look, /^\S+ static 0px 0px 0px 0px 0px none rgba\(0, 0, 0, 0\) none$/);
        });
    });
}

describe('windows that are not square', () => {
    const screenshotPixel = async (page, x, y) => pixelAt(decodePng(await page.screenshot({ clip: { x, y, width: 1, height: 1 } })), 0, 0);

    it('cuts the panel at the bottom of a window wider than tall, and never scrolls', async () => {
        const { context, page } = await openPage(browser, { width: 1000, height: 700 });
        await page.mouse.move(500, 400);
        await page.mouse.wheel(0, 800);
        await page.evaluate(() => {
            window.scrollTo(0, 500);
            document.getElementById('togglePiano').focus();
            document.getElementById('togglePiano').scrollIntoView();
        });
        const state = await page.evaluate(() => ({
            panelHeight: document.querySelector('.reference-chassis').getBoundingClientRect().height,
            panelTop: document.querySelector('.reference-chassis').getBoundingClientRect().top,
            scrolled: [window.scrollY, document.documentElement.scrollTop, document.body.scrollTop,
                document.querySelector('.app').scrollTop],
            scrollHeight: document.scrollingElement.scrollHeight,
        }));
        assert.equal(state.panelHeight, 1000);
        assert.equal(state.panelTop, 0);
        assert.deepEqual(state.scrolled, [0, 0, 0, 0]);
        assert.equal(state.scrollHeight, 700);
        await context.close();
    });

    it('shows #0c0b08 below the panel in a window taller than wide', async () => {
        const { context, page } = await openPage(browser, { width: 720, height: 1000 });
        assert.deepEqual(await screenshotPixel(page, 360, 980), [0x0c, 0x0b, 0x08, 255]);
        assert.deepEqual(await screenshotPixel(page, 10, 725), [0x0c, 0x0b, 0x08, 255]);
        assert.notDeepEqual(await screenshotPixel(page, 360, 700), [0x0c, 0x0b, 0x08, 255]);
        const state = await page.evaluate(() => ({
            background: getComputedStyle(document.body).backgroundColor,
            scrollHeight: document.scrollingElement.scrollHeight,
        }));
        assert.deepEqual(state, { background: 'rgb(12, 11, 8)', scrollHeight: 1000 });
        await context.close();
    });
});

describe('the piano panel', () => {
    async function openPiano(width) {
        const opened = await openPage(browser, { width });
        await addKeys(opened.page);
        await opened.page.evaluate(() => { document.getElementById('pianoPanel').hidden = false; });
        return opened;
    }

    const measure = (page) => page.evaluate(() => {
        const well = document.querySelector('.keyboard-scroll');
        const panel = document.getElementById('pianoPanel').getBoundingClientRect();
        const whites = [...document.querySelectorAll('.key.white')].map((k) => k.getBoundingClientRect().width);
        const blacks = [...document.querySelectorAll('.key.black')].map((k) => k.getBoundingClientRect());
        const keyboard = document.getElementById('keyboard').getBoundingClientRect();
        return {
            panel: [panel.left, window.innerWidth - panel.right, window.innerHeight - panel.bottom, panel.height],
            keyboard: [keyboard.width, keyboard.height],
            scroll: [well.scrollWidth, well.clientWidth],
            whites,
            black: [blacks[0].width, blacks[0].height],
            labelPointer: getComputedStyle(document.querySelector('.key-label')).pointerEvents,
            zPanel: Number(getComputedStyle(document.getElementById('pianoPanel')).zIndex),
            zToast: Number(getComputedStyle(document.getElementById('toast')).zIndex),
        };
    });

    it('needs 848 px for the 25 keys and scrolls in the narrower well of the default window', async () => {
        const { context, page } = await openPiano(768);
        const m = await measure(page);
        assertNear(m.panel[0], 0.022 * 768, 'left margin');
        assertNear(m.panel[1], 0.022 * 768, 'right margin');
        assertNear(m.panel[2], 0.022 * 768, 'bottom margin');
        assert.ok(m.panel[3] <= 0.47 * 768 + 0.5, `panel height ${m.panel[3]}`);
        assertNear(m.keyboard[0], 848, 'keyboard width');
        assertNear(m.keyboard[1], 160, 'keyboard height');
        assert.ok(m.scroll[0] > m.scroll[1], `the well scrolls: ${m.scroll}`);
        assert.equal(m.whites.length, 15);
        for (const w of m.whites)
            assertNear(w, 52, 'white key');
        assertNear(m.black[0], 34, 'black key width');
        assertNear(m.black[1], 0.62 * 155, 'black key height');
        assert.equal(m.labelPointer, 'none');
        assert.ok(m.zToast > m.zPanel && m.zPanel > 0, 'toast above the panel above the chassis');

        await page.mouse.move(384, 600);
        await page.mouse.wheel(0, 400);
        assert.deepEqual(await page.evaluate(() => [window.scrollY, document.body.scrollTop]), [0, 0]);
        await context.close();
    });

    it('fits the keyboard in the largest window, where the white keys grow', async () => {
        const { context, page } = await openPiano(1254);
        const m = await measure(page);
        assert.equal(m.scroll[0], m.scroll[1]);
        assert.ok(m.keyboard[0] > 848);
        const spread = Math.max(...m.whites) - Math.min(...m.whites);
        assert.ok(m.whites[0] > 60 && spread < 0.05, `white keys ${m.whites[0]} wide, spread ${spread}`);
        await context.close();
    });

    it('narrows the well and the footer in a page of 720 px', async () => {
        const { context, page } = await openPiano(720);
        const margins = await page.evaluate(() => [
            getComputedStyle(document.querySelector('.keyboard-scroll')).marginLeft,
            getComputedStyle(document.querySelector('.keyboard-scroll')).paddingTop,
            getComputedStyle(document.querySelector('.footer-note')).marginLeft,
            getComputedStyle(document.querySelector('.play-head')).paddingLeft,
        ]);
        assert.deepEqual(margins, ['2px', '9px', '2px', '10px']);
        await context.close();
    });
});
