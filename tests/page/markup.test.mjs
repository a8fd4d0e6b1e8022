// The document as the controller and the editor rely on it, in Chromium with the controller left out, so that
// what shows is the markup's own initial state.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { launchBrowser, openPage, webuiDir } from './support/browser.mjs';

const expectedIds = [
    'generatePattern', 'midiDrop', 'stopPattern', 'presetPrevious', 'presetStatus', 'presetNext', 'randomPreset',
    'patternStyle', 'octave', 'sampleBank', 'cutoff', 'resonance', 'envelope', 'decay', 'accent', 'glide', 'drive',
    'output', 'raveScreen', 'scope', 'patternStatus', 'patternLength', 'patternGrid', 'togglePiano', 'pianoPanel',
    'closePiano', 'keyboard', 'toast',
];

let browser;
let page;
let requests;

before(async () => {
    browser = await launchBrowser();
    ({ page, requests } = await openPage(browser, { width: 768 }));
});

after(async () => {
    await browser?.close();
});

describe('document head', () => {
    it('declares language, metadata, title and the three sheets in their order', async () => {
        const head = await page.evaluate(() => ({
            doctype: document.doctype?.name,
            lang: document.documentElement.lang,
            charset: document.characterSet,
            children: [...document.head.children].map((e) => e.tagName === 'META'
                ? `meta ${e.getAttribute('charset') ? 'charset=' + e.getAttribute('charset') : (e.getAttribute('http-equiv') ?? e.name) + '=' + e.content}`
                : e.tagName === 'LINK' ? `link ${e.rel} ${e.getAttribute('href')}` : `${e.tagName.toLowerCase()} ${e.textContent}`),
            scripts: [...document.scripts].map((s) => s.getAttribute('src')),
            lastBodyChildren: [...document.body.children].slice(-2).map((e) => e.getAttribute('src')),
        }));
        assert.equal(head.doctype, 'html');
        assert.equal(head.lang, 'en');
        assert.equal(head.charset, 'UTF-8');
        assert.deepEqual(head.children, [
            'meta charset=utf-8',
            'meta X-UA-Compatible=IE=edge',
            'meta viewport=width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no',
            'meta theme-color=#d6a63b',
            'title Zarnix',
            'link stylesheet ./premium.css',
            'link stylesheet ./reference.css',
            'link stylesheet ./vst.css',
        ]);
        assert.deepEqual(head.scripts, ['./html_reference.js', './bridge.js']);
        assert.deepEqual(head.lastBodyChildren, ['./html_reference.js', './bridge.js']);
    });

    it('loads every file it names from the served table, and nothing else', async () => {
        const asked = requests.filter((r) => r.path !== 'favicon.ico');
        assert.deepEqual(asked.filter((r) => r.status !== 200), []);
        assert.deepEqual(new Set(asked.map((r) => r.path)), new Set([
            'index.html', 'premium.css', 'reference.css', 'vst.css', 'html_reference.js', 'bridge.js',
            'assets/logo.png', 'assets/glass.png', 'assets/chassis.png', 'assets/screen.png',
        ]));
        const images = await page.evaluate(() => [...document.images].map((i) => [i.getAttribute('src'), i.naturalWidth, i.naturalHeight]));
        assert.deepEqual(images, [['./assets/logo.png', 462, 376], ['./assets/glass.png', 283, 283]]);
    });

    it('paints the piano panel with the texture, which the browser reads at 1600 x 1200', async () => {
        const texture = await page.evaluate(async () => {
            const image = new Image();
            image.src = './assets/texture.svg';
            await image.decode();
            document.getElementById('pianoPanel').hidden = false;
            const layers = getComputedStyle(document.getElementById('pianoPanel')).backgroundImage;
            document.getElementById('pianoPanel').hidden = true;
            return [image.naturalWidth, image.naturalHeight, layers.includes('/assets/texture.svg')];
        });
        assert.deepEqual(texture, [1600, 1200, true]);
        assert.ok(requests.some((r) => r.path === 'assets/texture.svg' && r.status === 200));
    });
});

describe('encoding', () => {
    // The editor serves the files with a bare type and WebKitGTK then reads the markup as Latin-1, whatever
    // its meta element says: the files keep every other character as a reference or an escape.
    for (const name of ['index.html', 'premium.css', 'reference.css', 'vst.css']) {
        it(`keeps ${name} ASCII`, () => {
            const bytes = readFileSync(path.join(webuiDir, name));
            const offending = bytes.findIndex((b) => b > 0x7e || (b < 0x20 && b !== 0x0a && b !== 0x09));
            assert.equal(offending, -1, `${name}: byte ${bytes[offending]} at offset ${offending}`);
        });
    }
});

describe('body', () => {
    it('has the 28 ids, each once', async () => {
        const ids = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
        assert.deepEqual([...ids].sort(), [...expectedIds].sort());
        assert.equal(new Set(ids).size, 28);
    });

    it('nests the panel, the piano panel and the toast as the controller expects', async () => {
        const tree = await page.evaluate(() => {
            const path = (selector) => {
                const e = document.querySelector(selector);
                const chain = [];
                for (let n = e; n && n !== document.body; n = n.parentElement)
                    chain.unshift(`${n.tagName.toLowerCase()}.${[...n.classList].join('.')}`);
                return chain.join(' > ');
            };
            return {
                logo: path('.creator-logo'),
                title: path('h1'),
                generate: path('#generatePattern'),
                hint: path('.generate-hint'),
                midi: path('#midiDrop'),
                presetStatus: path('#presetStatus'),
                style: path('#patternStyle'),
                octave: path('#octave'),
                sample: path('.sample-button'),
                knobInput: path('#cutoff'),
                knobOutput: path('output[for="cutoff"]'),
                scope: path('#scope'),
                glass: path('.glass-crack'),
                effect: path('.fx-button'),
                status: path('#patternStatus'),
                length: path('#patternLength button'),
                grid: path('#patternGrid'),
                toggle: path('#togglePiano'),
                keyboard: path('#keyboard'),
                close: path('#closePiano'),
                toast: path('#toast'),
            };
        });
        const chassis = 'main.app.plugin-yellow > div.reference-chassis';
        assert.deepEqual(tree, {
            logo: `${chassis} > header.topbar > div.brand > img.creator-logo`,
            title: `${chassis} > header.topbar > div.brand > div.brand-copy > h1.`,
            generate: `${chassis} > header.topbar > button.smiley-logo`,
            hint: `${chassis} > header.topbar > svg.generate-hint`,
            midi: `${chassis} > header.topbar > div.actions > button.midi-drop.header-midi`,
            presetStatus: `${chassis} > section.rack > div.rack-head > div.preset-browser > div.preset-display > strong.`,
            style: `${chassis} > section.rack > div.rack-head > label.pattern-style-control > select.`,
            octave: `${chassis} > section.rack > div.rack-head > div.control-group > div.segments`,
            sample: `${chassis} > section.rack > div.sample-panel > div.sample-buttons > button.sample-button`,
            knobInput: `${chassis} > section.rack > div.knob-grid > label.knob > span.knob-body > input.`,
            knobOutput: `${chassis} > section.rack > div.knob-grid > label.knob > output.`,
            scope: `${chassis} > section.rack > div.knob-grid > div.scope-shell.central-visual > div.screen-motion > canvas.`,
            glass: `${chassis} > section.rack > div.knob-grid > div.scope-shell.central-visual > img.glass-crack`,
            effect: `${chassis} > section.rack > div.effects-panel > div.effect-buttons > button.fx-button`,
            status: `${chassis} > section.rack > div.pattern-panel > div.pattern-copy > span.`,
            length: `${chassis} > section.rack > div.pattern-panel > div.pattern-length > div.pattern-length-options > button.`,
            grid: `${chassis} > section.rack > div.pattern-panel > div.pattern-grid`,
            toggle: `${chassis} > section.rack > div.pattern-panel > div.pattern-actions > button.action.piano-toggle`,
            keyboard: 'main.app.plugin-yellow > section.play-area > div.keyboard-scroll > div.keyboard',
            close: 'main.app.plugin-yellow > section.play-area > div.play-head > button.piano-close',
            toast: 'main.app.plugin-yellow > div.toast',
        });
        const order = await page.evaluate(() => [...document.querySelector('.knob-grid').children]
            .map((e) => e.querySelector('input')?.id ?? e.id));
        assert.deepEqual(order, ['cutoff', 'resonance', 'envelope', 'decay', 'raveScreen', 'accent', 'glide', 'drive', 'output']);
    });

    it('gives every button the type "button"', async () => {
        const types = await page.evaluate(() => [...document.querySelectorAll('button')].map((b) => b.getAttribute('type')));
        assert.equal(types.length, 3 + 3 + 3 + 20 + 3 + 2 + 1 + 1); // header, presets, octave, samples, effects, lengths, piano
        assert.ok(types.every((t) => t === 'button'));
    });

    it('names and labels its controls for assistive technology', async () => {
        const cases = [
            ['#generatePattern', 'aria-label', 'Generate and play a new acid pattern'],
            ['#generatePattern', 'title', 'Generate a new pattern'],
            ['.generate-hint', 'aria-hidden', 'true'],
            ['.generate-hint', 'viewBox', '0 0 144 78'],
            ['#midiDrop', 'draggable', 'true'],
            ['#midiDrop', 'aria-label', 'Click to save MIDI to Downloads, or drag MIDI to the DAW'],
            ['#midiDrop', 'title', 'Click: save .mid to Downloads · Drag: send MIDI to DAW'],
            ['.creator-logo', 'alt', 'Tolvane'],
            ['.rack', 'aria-label', 'Zarnix controls'],
            ['.preset-browser', 'aria-label', 'Sound preset browser'],
            ['#presetPrevious', 'aria-label', 'Previous preset'],
            ['#presetNext', 'aria-label', 'Next preset'],
            ['.pattern-style-control', 'for', 'patternStyle'],
            ['#patternStyle', 'aria-label', 'Pattern generation style'],
            ['#octave', 'role', 'group'],
            ['#octave', 'aria-label', 'Octave transpose'],
            ['.sample-panel', 'aria-label', 'Built-in one-shot bank'],
            ['#sampleBank', 'role', 'group'],
            ['#sampleBank', 'aria-label', 'Choose one-shot sample'],
            ['#raveScreen', 'aria-label', 'Acid visualizer'],
            ['.screen-motion', 'aria-hidden', 'true'],
            ['#scope', 'width', '420'],
            ['#scope', 'height', '420'],
            ['.glass-crack', 'alt', ''],
            ['.glass-crack', 'aria-hidden', 'true'],
            ['.glass-crack', 'draggable', 'false'],
            ['.effects-panel', 'aria-label', 'Effects'],
            ['.pattern-panel', 'aria-label', 'Generated acid pattern'],
            ['#patternLength', 'role', 'group'],
            ['#patternLength', 'aria-label', 'Pattern length'],
            ['#patternGrid', 'aria-label', '32-step pattern'],
            ['#togglePiano', 'aria-expanded', 'false'],
            ['#pianoPanel', 'aria-label', 'Playable keyboard'],
            ['#closePiano', 'aria-label', 'Close piano'],
            ['#toast', 'role', 'status'],
            ['#toast', 'aria-live', 'polite'],
        ];
        const actual = await page.evaluate((cases) => cases.map(([s, a]) => document.querySelector(s)?.getAttribute(a) ?? null), cases);
        assert.deepEqual(actual, cases.map(([, , value]) => value));
    });

    it('draws the generate icon and the hint arrow as given', async () => {
        const icon = await page.evaluate(() => {
            const svg = document.querySelector('#generatePattern svg');
            return {
                viewBox: svg.getAttribute('viewBox'),
                hidden: svg.getAttribute('aria-hidden'),
                circles: [...svg.querySelectorAll('circle')].map((c) => Number(c.getAttribute('r'))),
                smile: svg.querySelectorAll('path').length,
                hint: document.querySelector('.generate-hint path').getAttribute('d'),
            };
        });
        assert.deepEqual(icon, {
            viewBox: '0 0 100 100', hidden: 'true', circles: [35, 4.5, 4.5], smile: 1,
            hint: 'M129 13 C115 49 72 61 13 38 M31 25 L13 38 L36 49',
        });
    });
});

describe('initial state', () => {
    it('has the knobs of the table, each at its default with its readout', async () => {
        const knobs = await page.evaluate(() => [...document.querySelectorAll('.knob')].map((k) => {
            const input = k.querySelector('.knob-body > input[type="range"]');
            return [input.id, k.firstChild.textContent, input.min, input.max, input.step, input.value, input.dataset.default,
                k.querySelector('output').textContent, k.querySelector('output').htmlFor.value];
        }));
        assert.deepEqual(knobs, [
            ['cutoff', 'Cutoff', '35', '16000', '1', '3600', '3600', '3.6 kHz', 'cutoff'],
            ['resonance', 'Resonance', '0', '100', '1', '81', '81', '81%', 'resonance'],
            ['envelope', 'Envelope', '0', '100', '1', '62', '62', '62%', 'envelope'],
            ['decay', 'Decay', '40', '1800', '1', '280', '280', '280 ms', 'decay'],
            ['accent', 'Accent', '0', '100', '1', '72', '72', '72%', 'accent'],
            ['glide', 'Glide', '0', '500', '1', '85', '85', '85 ms', 'glide'],
            ['drive', 'Drive', '0', '30', '0.1', '8', '8', '8.0 dB', 'drive'],
            ['output', 'Output', '-24', '6', '0.1', '-3', '-3', '\u22123.0 dB', 'output'],
        ]);
    });

    it('selects Hypnotic among the six styles, octave −1, sample 8, all effects and 16 steps', async () => {
        const state = await page.evaluate(() => {
            const pressed = (selector) => [...document.querySelectorAll(selector)].map((b) => b.getAttribute('aria-pressed'));
            return {
                options: [...document.querySelectorAll('#patternStyle option')].map((o) => [o.value, o.textContent]),
                style: document.getElementById('patternStyle').value,
                segments: [...document.querySelectorAll('#octave .segment')].map((s) => [s.dataset.index, s.dataset.value, s.textContent]),
                octave: pressed('#octave .segment'),
                samples: [...document.querySelectorAll('.sample-button')].map((b) => [b.dataset.sample, b.textContent]),
                samplePressed: pressed('.sample-button'),
                effects: [...document.querySelectorAll('.fx-button')].map((b) => [b.dataset.effect, b.textContent, b.getAttribute('aria-pressed')]),
                lengths: [...document.querySelectorAll('#patternLength button')].map((b) => [b.dataset.length, b.textContent, b.getAttribute('aria-pressed')]),
                stepsCaption: document.querySelector('#patternLength > span').textContent,
            };
        });
        assert.deepEqual(state.options, [['mixed', 'Mixed'], ['classic', 'Classic 303'], ['hard', 'Hard Acid'],
            ['hypnotic', 'Hypnotic'], ['rave', 'Rave'], ['dark', 'Dark']]);
        assert.equal(state.style, 'hypnotic');
        assert.deepEqual(state.segments, [['0', '-1', '\u22121'], ['1', '0', '0'], ['2', '1', '+1']]);
        assert.deepEqual(state.octave, ['true', 'false', 'false']);
        assert.deepEqual(state.samples, Array.from({ length: 20 }, (_, i) => [String(i), String(i + 1)]));
        assert.deepEqual(state.samplePressed, Array.from({ length: 20 }, (_, i) => (i === 7 ? 'true' : 'false')));
        assert.deepEqual(state.effects, [['distortion', 'Distortion', 'true'], ['delay', 'Delay', 'true'], ['reverb', 'Reverb', 'true']]);
        assert.deepEqual(state.lengths, [['16', '16', 'true'], ['32', '32', 'false']]);
        assert.equal(state.stepsCaption, 'Steps');
    });

    it('shows its texts: preset, status, stop, titles and the footer', async () => {
        const texts = await page.evaluate(() => Object.fromEntries([
            ['presetStatus', '#presetStatus'], ['presetCaption', '.preset-display small'], ['status', '#patternStatus'],
            ['stop', '#stopPattern'], ['midi', '#midiDrop'], ['title', 'h1'], ['rackTitle', '.rack-title strong'],
            ['rackLine', '.rack-title span'], ['styleCaption', '.pattern-style-control > span'],
            ['octaveCaption', '.control-group > span'], ['effects', '.effects-copy strong'],
            ['effectsLine', '.effects-copy span'], ['pattern', '.pattern-copy strong'], ['previous', '#presetPrevious'],
            ['next', '#presetNext'], ['shuffle', '#randomPreset'], ['toggle', '#togglePiano'], ['close', '#closePiano'],
            ['sampler', '.play-head .status span:last-child'], ['footer', '.footer-note'],
        ].map(([k, s]) => [k, document.querySelector(s).textContent])));
        assert.deepEqual(texts, {
            presetStatus: 'Manual', presetCaption: 'Sound preset', status: '16 steps · Press ☺ to generate',
            stop: '■ Stop', midi: 'Drag MIDI to DAW', title: 'Zarnix', rackTitle: 'Zarnix',
            rackLine: 'Filter · effects · limiter', styleCaption: 'Pattern style', octaveCaption: 'Octave',
            effects: 'Effects', effectsLine: 'Post-filter processing', pattern: 'Acid pattern', previous: '‹', next: '›',
            shuffle: 'Shuffle', toggle: 'Show piano', close: '×', sampler: 'Native sampler',
            footer: 'Zarnix 1.0.2 · Mouse or keys A\u2013K · overlap notes for slide',
        });
    });

    it('starts with stop disabled, empty grid and keyboard, hidden piano panel and an invisible toast', async () => {
        const state = await page.evaluate(() => {
            const panel = document.getElementById('pianoPanel');
            const toast = getComputedStyle(document.getElementById('toast'));
            return {
                stopDisabled: document.getElementById('stopPattern').disabled,
                grid: document.getElementById('patternGrid').childElementCount,
                keyboard: document.getElementById('keyboard').childElementCount,
                hidden: panel.hidden,
                panelDisplay: getComputedStyle(panel).display,
                panelBox: panel.getBoundingClientRect().height,
                toastText: document.getElementById('toast').textContent,
                toastOpacity: toast.opacity,
                toastPointer: toast.pointerEvents,
            };
        });
        assert.deepEqual(state, {
            stopDisabled: true, grid: 0, keyboard: 0, hidden: true, panelDisplay: 'none', panelBox: 0,
            toastText: '', toastOpacity: '0', toastPointer: 'none',
        });
    });

    it('keeps the texts that the panel image prints in the markup but draws them invisible', async () => {
        const looks = await page.evaluate(() => [
            '.creator-logo', '.brand-copy', '.rack-title', '.pattern-style-control > span', '.control-group > span',
            '.effects-copy', '.pattern-copy > strong',
        ].map((s) => getComputedStyle(document.querySelector(s)).opacity)
            .concat([...document.querySelectorAll('.knob')].map((k) => getComputedStyle(k).fontSize))
            .concat(['#presetPrevious', '#presetNext', '#randomPreset', '#togglePiano']
                .map((s) => getComputedStyle(document.querySelector(s)).color)));
        assert.deepEqual(looks, [...Array(7).fill('0'), ...Array(8).fill('0px'), ...Array(4).fill('rgba(0, 0, 0, 0)')]);
    });
});
