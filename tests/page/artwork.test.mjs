// The committed artwork, read with our own PNG reader: sizes and formats, the clear glass, the painted knob
// caps centred in their squares with round edges, and that the generator paints exactly these files again.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';

import { webuiDir } from './support/browser.mjs';
import { decodePng, luminanceAt, pixelAt } from './support/png.mjs';

const assetsDir = path.join(webuiDir, 'assets');
const read = (name) => readFileSync(path.join(assetsDir, name));
const images = Object.fromEntries(['chassis.png', 'screen.png', 'glass.png', 'logo.png'].map((n) => [n, decodePng(read(n))]));

const knobs = [
    ['cutoff', 78, 431, 35, 16000, 420], ['resonance', 293, 431, 0, 100, 72], ['envelope', 78, 621, 0, 100, 62],
    ['decay', 293, 621, 40, 1800, 280], ['accent', 854, 431, 0, 100, 72], ['glide', 1069, 431, 0, 500, 85],
    ['drive', 854, 621, 0, 30, 8], ['output', 1069, 621, -24, 6, -6],
];

function alphaCount(image, predicate) {
    let count = 0;
    for (let y = 0; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x)
            if (predicate(pixelAt(image, x, y)[3], x, y))
                ++count;
    return count;
}

describe('image files', () => {
    it('have the sizes and colour types the skin is laid out for', () => {
        const formats = Object.fromEntries(Object.entries(images).map(([n, i]) => [n, [i.width, i.height, i.colourType]]));
        assert.deepEqual(formats, {
            'chassis.png': [1254, 1254, 6], 'screen.png': [283, 283, 2], 'glass.png': [283, 283, 6], 'logo.png': [462, 376, 6],
        });
    });

    it('paint an opaque panel and a logo on a clear ground', () => {
        assert.equal(alphaCount(images['chassis.png'], (a) => a !== 255), 0);
        const logo = images['logo.png'];
        const clear = alphaCount(logo, (a) => a === 0) / (logo.width * logo.height);
        const solid = alphaCount(logo, (a) => a === 255) / (logo.width * logo.height);
        assert.ok(clear > 0.4 && solid > 0.1, `logo: ${clear} clear, ${solid} solid`);
        for (const [x, y] of [[0, 0], [461, 0], [0, 375], [461, 375]])
            assert.equal(pixelAt(logo, x, y)[3], 0);
    });

    it('leave the glass clear outside its cracks and everywhere beyond the screen circle', () => {
        const glass = images['glass.png'];
        const outside = alphaCount(glass, (a, x, y) => a !== 0 && Math.hypot(x + 0.5 - 141.5, y + 0.5 - 141.5) > 141.5);
        assert.equal(outside, 0);
        const marked = alphaCount(glass, (a) => a > 0) / (glass.width * glass.height);
        assert.ok(marked > 0.01 && marked < 0.2, `${(marked * 100).toFixed(1)} % of the glass carries marks`);
        assert.equal(alphaCount(glass, (a) => a === 255), 0, 'no crack is fully opaque');
    });

    it('give the texture its view box', () => {
        const svg = read('texture.svg').toString('utf8');
        assert.match(svg, /^<svg [^>]*viewBox="0 0 1600 1200"/);
        assert.match(svg, /width="1600" height="1200"/);
        assert.match(svg, /<\/svg>\s*$/);
    });
});

describe('knob caps', () => {
    const chassis = images['chassis.png'];
    // Luminance at a point of the panel given in continuous coordinates (pixel edges at whole numbers).
    const lum = (x, y) => luminanceAt(chassis, x - 0.5, y - 0.5);

    for (const [id, kx, ky, min, max, artwork] of knobs) {
        const cx = kx + 27 + 36.5, cy = ky + 44 + 36.5;
        const pointer = -135 + 270 * (artwork - min) / (max - min);

        it(`paints the ${id} cap centred in its square`, () => {
            // The brightest ring of the cap (its lit chamfer), found along rays; opposite rays must agree.
            const ringRadius = (degrees) => {
                const a = degrees * Math.PI / 180;
                let best = 0, bestRadius = 0;
                for (let r = 20; r <= 35; r += 0.125) {
                    const l = lum(cx + Math.sin(a) * r, cy - Math.cos(a) * r);
                    if (l > best) {
                        best = l;
                        bestRadius = r;
                    }
                }
                return bestRadius;
            };
            const off = (a, b) => Math.abs(((a - b) % 360 + 540) % 360 - 180);
            const radii = [];
            for (let d = 0; d < 180; d += 7.5) {
                if (off(d, pointer) < 25 || off(d + 180, pointer) < 25)
                    continue;
                const r1 = ringRadius(d), r2 = ringRadius(d + 180);
                radii.push(r1, r2);
                assert.ok(Math.abs(r1 - r2) / 2 <= 0.5, `${id}: ring at ${r1} and ${r2} px on opposite sides (${d} degrees)`);
            }
            assert.ok(radii.length >= 30);
            const mean = radii.reduce((s, r) => s + r, 0) / radii.length;
            assert.ok(mean > 26 && mean < 34, `${id}: ring radius ${mean}`);
        });

        it(`gives the ${id} cap a round rim, so that it turns without a seam, and its pointer at the artwork value`, () => {
            const rim = [];
            for (let d = 0; d < 360; d += 2) {
                const a = d * Math.PI / 180;
                rim.push(lum(cx + Math.sin(a) * 35.8, cy - Math.cos(a) * 35.8));
            }
            const mean = rim.reduce((s, v) => s + v, 0) / rim.length;
            const spread = Math.max(...rim) - Math.min(...rim);
            assert.ok(spread < 6, `${id}: the rim's luminance varies by ${spread.toFixed(1)} around ${mean.toFixed(1)}`);

            // The pointer is the brightest direction at mid radius.
            let best = -1, bestAngle = 0;
            for (let d = -180; d < 180; d += 1) {
                const a = d * Math.PI / 180;
                const l = lum(cx + Math.sin(a) * 18, cy - Math.cos(a) * 18);
                if (l > best) {
                    best = l;
                    bestAngle = d;
                }
            }
            const error = Math.abs(((bestAngle - pointer) % 360 + 540) % 360 - 180);
            assert.ok(error <= 3, `${id}: pointer at ${bestAngle} degrees, artwork value at ${pointer.toFixed(1)}`);
        });
    }
});

describe('the generator', () => {
    const buildDir = process.env.ZARNIX_BUILD_DIR ?? path.join(webuiDir, '..', 'build');
    const tool = path.join(buildDir, 'tools', 'ZarnixArtGen_artefacts', 'Release', 'ZarnixArtGen');

    it('paints exactly the committed files again', { skip: !existsSync(tool) && 'the generator is not built' }, () => {
        const out = mkdtempSync(path.join(tmpdir(), 'zarnix-art-'));
        try {
            execFileSync(tool, [out], { stdio: ['ignore', 'ignore', 'inherit'] });
            for (const name of ['chassis.png', 'screen.png', 'glass.png', 'logo.png', 'texture.svg'])
                assert.ok(readFileSync(path.join(out, name)).equals(read(name)), `${name} differs from what the generator paints`);
        } finally {
            rmSync(out, { recursive: true, force: true });
        }
    });
});
