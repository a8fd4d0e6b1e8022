// Opens the real page with the real controller in Chromium, with a stand-in for the framework's bridge that
// records what the page sends and lets a test play the editor's side, and with the driver's clock installed
// before the page's scripts run, so every timed rule is driven by the test.
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { launchBrowser, pageOrigin, servedFiles, servedPath, webuiDir } from './browser.mjs';

export { launchBrowser };

// Runs in the page before its own scripts. `window.__JUCE__.backend` behaves like the framework's: emitEvent
// serialises the payload at once, listeners get a parsed copy.
function installStandInBridge() {
    const log = [];
    const listeners = new Map();
    window.__zarnixBridge = {
        log,
        push(eventId, payload) {
            for (const listener of listeners.get(eventId) ?? [])
                listener(JSON.parse(JSON.stringify(payload)));
        },
    };
    window.__JUCE__ = {
        backend: {
            emitEvent(eventId, payload) {
                log.push({ kind: 'emit', id: eventId, payload: JSON.parse(JSON.stringify(payload)), at: performance.now() });
            },
            addEventListener(eventId, listener) {
                log.push({ kind: 'listen', id: eventId });
                if (!listeners.has(eventId))
                    listeners.set(eventId, []);
                listeners.get(eventId).push(listener);
                return [eventId, listeners.get(eventId).length - 1];
            },
            removeEventListener() {},
        },
    };
}

// Remembers the global names that exist before the page's scripts, so a test can tell which ones they add.
function recordGlobals() {
    window.__zarnixGlobalsBefore = Object.getOwnPropertyNames(window);
}

export const knobIds = ['cutoff', 'resonance', 'envelope', 'decay', 'accent', 'glide', 'drive', 'output'];

// The parameters as the processor pushes them at its defaults: float parameters widened to double.
export const defaultParameters = {
    sample: 7,
    octave: 0,
    cutoff: 3600,
    resonance: Math.fround(0.81),
    envelope: Math.fround(0.62),
    decay: 280,
    accent: Math.fround(0.72),
    glide: 85,
    drive: 8,
    output: -3,
    distortion: 1,
    delay: 1,
    reverb: 1,
    patternStyle: 3,
    patternLength: 0,
};

export function restStep() {
    return { note: -1, velocity: Math.fround(0.8), gate: Math.fround(0.78), accent: false, slide: false };
}

// A complete "state" object as the editor pushes it; `parameters` are merged into the defaults.
export function uiState(overrides = {}) {
    const { parameters = {}, ...rest } = overrides;
    return {
        parameters: { ...defaultParameters, ...parameters },
        pattern: Array.from({ length: 32 }, restStep),
        patternLength: 16,
        patternRevision: 0,
        playing: false,
        currentStep: -1,
        samplesReady: true,
        peak: 0,
        scope: new Array(1024).fill(0),
        version: '1.0.2',
        ...rest,
    };
}

export class ControllerPage {
    constructor(context, page, errors) {
        this.context = context;
        this.page = page;
        this.errors = errors;
    }

    // Everything the page sent, in order, as { id, payload, at }.
    async events() {
        return this.page.evaluate(() => window.__zarnixBridge.log.filter((entry) => entry.kind === 'emit'));
    }

    async eventsOf(id) {
        return (await this.events()).filter((event) => event.id === id);
    }

    async log() {
        return this.page.evaluate(() => window.__zarnixBridge.log.map(({ kind, id, payload }) => ({ kind, id, payload })));
    }

    async clearEvents() {
        await this.page.evaluate(() => { window.__zarnixBridge.log.length = 0; });
    }

    async push(overrides = {}) {
        await this.page.evaluate((payload) => window.__zarnixBridge.push('state', payload), uiState(overrides));
    }

    async pushRaw(eventId, payload) {
        await this.page.evaluate(([eventId, payload]) => window.__zarnixBridge.push(eventId, payload), [eventId, payload]);
    }

    async notify(message, error) {
        await this.pushRaw('notification', { message, error });
    }

    async runFor(ms) {
        await this.page.clock.runFor(ms);
    }

    async center(selector) {
        const box = await this.page.locator(selector).boundingBox();
        if (box === null)
            throw new Error(`${selector} has no box`);
        return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
    }

    // The knob's input value, readout and angles as the page shows them.
    async knob(id) {
        return this.page.evaluate((id) => {
            const input = document.getElementById(id);
            const body = input.closest('.knob-body');
            return {
                value: Number(input.value),
                readout: input.closest('.knob').querySelector('output').textContent,
                angle: body.style.getPropertyValue('--angle'),
                restAngle: body.style.getPropertyValue('--rest-angle'),
            };
        }, id);
    }

    async text(selector) {
        return this.page.locator(selector).textContent();
    }

    async pressed(selector) {
        return this.page.$$eval(selector, (elements) => elements.map((element) => element.getAttribute('aria-pressed')));
    }

    // Drags with the real mouse from the middle of `selector`'s element by (dx, dy), in a few moves.
    async drag(selector, dx, dy, { steps = 4, release = true } = {}) {
        const { x, y } = await this.center(selector);
        await this.page.mouse.move(x, y);
        await this.page.mouse.down();
        await this.page.mouse.move(x + dx, y + dy, { steps });
        if (release)
            await this.page.mouse.up();
    }

    // The page-side step objects, for comparing with what was sent.
    async stepClasses() {
        return this.page.$$eval('#patternGrid .pattern-step', (steps) => steps.map((step) => step.className));
    }

    async close() {
        await this.context.close();
    }
}

/**
 * Opens the page with the real controller.
 * options.backend: true (default) puts the stand-in bridge in place; false leaves the page without one
 * options.ready: with a backend, push the default state once after load (default false)
 * options.width: viewport width and height (default 768)
 */
export async function openController(browser, options = {}) {
    const width = options.width ?? 768;
    const context = await browser.newContext({
        viewport: { width, height: width },
        deviceScaleFactor: 1,
        reducedMotion: 'reduce',
        colorScheme: 'dark',
    });
    await context.route('**/*', async (route) => {
        const url = new URL(route.request().url());
        if (url.origin !== pageOrigin)
            return route.abort('blockedbyclient');
        const file = servedPath(url.pathname);
        const mimeType = servedFiles.get(file);
        if (mimeType === undefined)
            return route.fulfill({ status: 404, body: '' });
        return route.fulfill({
            status: 200,
            headers: { 'content-type': mimeType },
            body: readFileSync(path.join(webuiDir, file)),
        });
    });
    await context.addInitScript(recordGlobals);
    if (options.backend ?? true)
        await context.addInitScript(installStandInBridge);

    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
        if (message.type() === 'error')
            errors.push(message.text());
    });

    // Time stands still unless a test moves it.
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
    await page.goto(`${pageOrigin}/`, { waitUntil: 'load' });
    await page.evaluate(() => document.fonts.ready);
    const controller = new ControllerPage(context, page, errors);
    if (options.ready)
        await controller.push();
    return controller;
}
