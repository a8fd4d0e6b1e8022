// What the skin shows: the chassis crops reproduce the panel image beneath them, the disabled stop button lets
// the printed plate show, the screen animates only while playing and not at all under reduced motion.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { launchBrowser, openPage, webuiDir } from './support/browser.mjs';
import { decodePng, pixelAt } from './support/png.mjs';

const chassis = decodePng(readFileSync(path.join(webuiDir, 'assets', 'chassis.png')));

let browser;

before(async () => {
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
});

// Largest difference of one colour channel between the screenshot's pixels in `region` and the panel image's
// pixels at the same place shifted by `dy`; `inside` picks the pixels to compare.
function differenceFromChassis(shot, region, dy = 0, inside = () => true) {
    let worst = 0;
    let compared = 0;
    for (let y = 0; y < region.height; ++y) {
        for (let x = 0; x < region.width; ++x) {
            if (!inside(x + 0.5, y + 0.5))
                continue;
            const a = pixelAt(shot, x, y);
            const b = pixelAt(chassis, region.x + x, region.y + y + dy);
            worst = Math.max(worst, Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2]));
            ++compared;
        }
    }
    assert.ok(compared > 100, 'enough pixels compared');
    return worst;
}

const insideEllipse = (region, margin) => (x, y) => {
    const rx = region.width / 2 - margin, ry = region.height / 2 - margin;
    const dx = (x - region.width / 2) / rx, dy = (y - region.height / 2) / ry;
    return dx * dx + dy * dy <= 1;
};

describe('chassis crops at 1254 px, one pixel per unit', () => {
    let context;
    let page;

    before(async () => {
        ({ context, page } = await openPage(browser, { width: 1254 }));
        // Only the crops themselves: the live texts over them go, each cap stands at its painted angle.
        await page.addStyleTag({ content: '.preset-display, #generatePattern svg { visibility: hidden } * { transition: none !important }' });
        await page.evaluate(() => {
            document.getElementById('patternStatus').textContent = '';
            for (const body of document.querySelectorAll('.knob-body'))
                body.style.cssText = '--angle: 10deg; --rest-angle: 10deg';
        });
    });

    after(async () => {
        await context?.close();
    });

    const shoot = async (region) => decodePng(await page.screenshot({ clip: region }));

    const crops = [
        ['generate button', { x: 568, y: 0, width: 139, height: 137 }, 0, (r) => insideEllipse(r, 1.5)],
        ['preset browser', { x: 289, y: 191, width: 531, height: 58 }, 0,
            () => (x, y) => !(x >= 355 - 289 - 1 && x <= 640 - 289 + 1 && y >= 200 - 191 - 1 && y <= 242 - 191 + 1)],
        ['piano toggle', { x: 1050, y: 1024, width: 189, height: 75 }, 0, () => () => true],
        ['stop button while disabled', { x: 1119, y: 29, width: 129, height: 74 }, 0, () => () => true],
        ['status patch', { x: 50, y: 1093, width: 177, height: 50 }, -83, () => () => true],
        ['cover patch, inside its faded edges', { x: 1042, y: 1102, width: 204, height: 62 }, 56,
            () => (x, y) => x > 0.04 * 204 + 1 && x < 0.96 * 204 - 1 && y > 0.1 * 62 + 1 && y < 0.9 * 62 - 1],
        ...[['cutoff', 78, 431], ['resonance', 293, 431], ['envelope', 78, 621], ['decay', 293, 621],
            ['accent', 854, 431], ['glide', 1069, 431], ['drive', 854, 621], ['output', 1069, 621]]
            .map(([id, kx, ky]) => [`${id} dial with its cap at rest`, { x: kx + 14, y: ky + 28, width: 99, height: 99 }, 0,
                (r) => insideEllipse(r, 1.5)]),
    ];

    for (const [what, region, dy, inside] of crops) {
        it(`shows the panel image's pixels: ${what}`, async () => {
            const worst = differenceFromChassis(await shoot(region), region, dy, inside(region));
            assert.ok(worst <= 2, `${what}: a channel differs by ${worst}`);
        });
    }

    it('turns a cap away from rest, which the comparison notices', async () => {
        await page.evaluate(() => { document.querySelector('.knob-body:has(#glide)').style.cssText = '--angle: 100deg; --rest-angle: 10deg'; });
        const region = { x: 1069 + 14, y: 431 + 28, width: 99, height: 99 };
        const worst = differenceFromChassis(await shoot(region), region, 0, insideEllipse(region, 1.5));
        assert.ok(worst > 60, `a turned cap differs from the printed one (${worst})`);
    });

    it('covers the printed stop plate once stop is enabled', async () => {
        await page.evaluate(() => { document.getElementById('stopPattern').disabled = false; });
        const region = { x: 1119, y: 29, width: 129, height: 74 };
        assert.ok(differenceFromChassis(await shoot(region), region) > 40);
        await page.evaluate(() => { document.getElementById('stopPattern').disabled = true; });
    });
});

describe('looks', () => {
    it('draws a disabled stop button fully transparent', async () => {
        const { context, page } = await openPage(browser, { width: 768 });
        const look = await page.evaluate(() => {
            const c = getComputedStyle(document.getElementById('stopPattern'));
            return [c.color, c.backgroundColor, c.backgroundImage, c.boxShadow, c.textShadow];
        });
        assert.deepEqual(look, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'none', 'none', 'none']);
        await context.close();
    });

    it('shows the toast when asked, and the error colours', async () => {
        const { context, page } = await openPage(browser, { width: 768, reducedMotion: 'reduce' });
        await page.evaluate(() => {
            const toast = document.getElementById('toast');
            toast.textContent = 'Saved';
            toast.classList.add('visible', 'error');
        });
        await page.waitForFunction(() => getComputedStyle(document.getElementById('toast')).opacity === '1');
        const look = await page.evaluate(() => {
            const t = document.getElementById('toast');
            const r = t.getBoundingClientRect();
            const c = getComputedStyle(t);
            return [window.innerWidth - r.right, window.innerHeight - r.bottom, c.color, c.borderTopColor, c.pointerEvents];
        });
        assert.deepEqual(look, [18, 18, 'rgb(255, 208, 161)', 'rgb(160, 94, 32)', 'auto']);
        await context.close();
    });
});

describe('motion', () => {
    const playing = async (page) => {
        await page.evaluate(() => {
            document.getElementById('generatePattern').classList.add('playing');
            document.getElementById('raveScreen').classList.add('playing');
        });
        return page.evaluate(() => {
            const names = (element) => element.getAnimations().filter((a) => a instanceof CSSAnimation).map((a) => a.animationName);
            const scan = getComputedStyle(document.getElementById('raveScreen'), '::after');
            return {
                generate: names(document.getElementById('generatePattern')),
                screen: names(document.querySelector('.screen-motion')),
                pseudo: document.getAnimations().filter((a) => a instanceof CSSAnimation && a.effect?.pseudoElement === '::after').map((a) => a.animationName),
                scanContent: scan.content,
                trace: getComputedStyle(document.getElementById('scope')).opacity,
            };
        });
    };

    it('pulses the generate button, jitters the screen and runs scan lines while playing', async () => {
        const { context, page } = await openPage(browser, { width: 768 });
        const idle = await page.evaluate(() => ({
            trace: getComputedStyle(document.getElementById('scope')).opacity,
            animations: document.getAnimations().map((a) => a.animationName ?? a.transitionProperty),
        }));
        assert.deepEqual(idle, { trace: '0', animations: [] });
        assert.deepEqual(await playing(page), {
            generate: ['generate-pulse'], screen: ['screen-jitter'], pseudo: ['scan-lines'], scanContent: '""', trace: '0.2',
        });
        await context.close();
    });

    it('stops the pulse, the jitter and the scan lines under reduced motion', async () => {
        const { context, page } = await openPage(browser, { width: 768, reducedMotion: 'reduce' });
        assert.deepEqual(await playing(page), { generate: [], screen: [], pseudo: [], scanContent: 'none', trace: '0.2' });
        const durations = await page.evaluate(() => {
            const toast = getComputedStyle(document.getElementById('toast'));
            return [toast.transitionDuration];
        });
        assert.deepEqual(durations, ['1e-06s']);
        await context.close();
    });
});
