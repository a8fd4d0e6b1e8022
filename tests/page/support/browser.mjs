// Drives Debian's Chromium through playwright-core for the page tests: one browser per test file, the page
// served from webui/ exactly as the editor's resource provider serves it, and nothing from any network.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const sourceDir = process.env.ZARNIX_SOURCE_DIR
    ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const webuiDir = path.join(sourceDir, 'webui');

// The page's made-up origin; the product serves it from juce://juce.backend/.
export const pageOrigin = 'https://zarnix.invalid';

// The served files and their types, as the editor's resource provider has them; every other path is a 404.
export const servedFiles = new Map([
    ['index.html', 'text/html'],
    ['vst.css', 'text/css'],
    ['premium.css', 'text/css'],
    ['reference.css', 'text/css'],
    ['bridge.js', 'text/javascript'],
    ['html_reference.js', 'text/javascript'],
    ['assets/chassis.png', 'image/png'],
    ['assets/glass.png', 'image/png'],
    ['assets/screen.png', 'image/png'],
    ['assets/logo.png', 'image/png'],
    ['assets/texture.svg', 'image/svg+xml'],
]);

// The request path as the provider reads it: cut at the first "?", one leading "/" dropped, empty = the markup.
export function servedPath(pathname) {
    let p = pathname.split('?')[0];
    if (p.startsWith('/'))
        p = p.slice(1);
    return p === '' ? 'index.html' : p;
}

export function chromiumPath() {
    if (process.env.ZARNIX_CHROMIUM)
        return process.env.ZARNIX_CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
            if (found)
                return found;
        } catch {
            // not on PATH under this name
        }
    }
    throw new Error('Chromium was not found: install Debian\'s chromium (scripts/bootstrap.sh) or set ZARNIX_CHROMIUM');
}

export async function launchBrowser() {
    const runsAsRoot = process.getuid?.() === 0;
    return chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        // Chromium refuses to start as root with its sandbox; everyone else keeps it.
        chromiumSandbox: !runsAsRoot,
        args: [
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-features=Translate,MediaRouter,OptimizationHints',
        ],
    });
}

/**
 * Opens the page in a fresh context of `browser`.
 * options.width, options.height: the viewport (default 768 square)
 * options.bridge: 'empty' (default) serves an empty controller script so the markup's own state shows;
 *                 'real' serves webui/bridge.js as it is
 * options.initScript: a function or source text run before the page's own scripts (e.g. a stand-in __JUCE__)
 * options.reducedMotion: 'reduce' or 'no-preference'
 * Resolves to { context, page, requests } where requests lists every path the page asked for with its status.
 */
export async function openPage(browser, options = {}) {
    const width = options.width ?? 768;
    const height = options.height ?? width;
    const context = await browser.newContext({
        viewport: { width, height },
        deviceScaleFactor: 1,
        reducedMotion: options.reducedMotion ?? 'no-preference',
        colorScheme: 'dark',
    });
    const requests = [];
    await context.route('**/*', async (route) => {
        const url = new URL(route.request().url());
        if (url.origin !== pageOrigin) {
            requests.push({ url: url.href, status: 'blocked' });
            return route.abort('blockedbyclient');
        }
        const file = servedPath(url.pathname);
        const mimeType = servedFiles.get(file);
        if (mimeType === undefined) {
            requests.push({ path: file, status: 404 });
            return route.fulfill({ status: 404, body: '' });
        }
        const body = file === 'bridge.js' && (options.bridge ?? 'empty') === 'empty'
            ? Buffer.alloc(0)
            : readFileSync(path.join(webuiDir, file));
        requests.push({ path: file, status: 200 });
        return route.fulfill({ status: 200, headers: { 'content-type': mimeType }, body });
    });
    if (options.initScript !== undefined)
        await context.addInitScript(options.initScript);

    const page = await context.newPage();
    await page.goto(`${pageOrigin}/`, { waitUntil: 'load' });
    await page.evaluate(async () => {
        await document.fonts.ready;
        // When the first styling runs before the last sheet has arrived (seen on a loaded machine), the
        // controls' short feedback transitions run once from the earlier look; the page is settled when they end.
        const transitions = document.getAnimations().filter((a) => a instanceof CSSTransition);
        await Promise.all(transitions.map((a) => a.finished.catch(() => {})));
    });
    return { context, page, requests };
}

/** Fills the pattern grid the way the controller does: 32 step buttons, those at or past `length` inactive. */
export async function addSteps(page, { length = 16, notes = [] } = {}) {
    await page.evaluate(({ length, notes }) => {
        const names = ['C', 'C♯', 'D', 'D♯', 'E', 'F', 'F♯', 'G', 'G♯', 'A', 'A♯', 'B'];
        const grid = document.getElementById('patternGrid');
        grid.replaceChildren();
        for (let i = 0; i < 32; ++i) {
            const note = notes[i] ?? -1;
            const step = document.createElement('button');
            step.type = 'button';
            step.className = 'pattern-step';
            if (note < 0)
                step.classList.add('rest');
            if (i >= length) {
                step.classList.add('inactive');
                step.disabled = true;
            }
            step.dataset.index = String(i);
            const number = document.createElement('span');
            number.textContent = String(i + 1);
            const name = document.createElement('strong');
            name.textContent = note < 0 ? '—' : names[note % 12] + Math.floor(note / 12);
            step.append(number, name);
            grid.append(step);
        }
    }, { length, notes });
}

/** Fills the keyboard the way the controller does: 25 keys for notes 48 to 72. */
export async function addKeys(page) {
    await page.evaluate(() => {
        const names = ['C', 'C♯', 'D', 'D♯', 'E', 'F', 'F♯', 'G', 'G♯', 'A', 'A♯', 'B'];
        const keyboard = document.getElementById('keyboard');
        keyboard.replaceChildren();
        for (let note = 48; note <= 72; ++note) {
            const key = document.createElement('button');
            key.type = 'button';
            key.className = 'key ' + ([1, 3, 6, 8, 10].includes(note % 12) ? 'black' : 'white');
            key.dataset.note = String(note);
            const label = document.createElement('span');
            label.className = 'key-label';
            label.textContent = names[note % 12] + Math.floor(note / 12);
            key.append(label);
            keyboard.append(key);
        }
    });
}
