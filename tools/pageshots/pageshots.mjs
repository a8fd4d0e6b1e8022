// Screenshots of the page in Chromium at the default and the largest window, with the piano panel closed and
// open: node tools/pageshots/pageshots.mjs <output folder>. The controller is left out so that the markup's
// own state shows; the grid and the keyboard are filled the way the controller fills them.

import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { addKeys, addSteps, launchBrowser, openPage } from '../../tests/page/support/browser.mjs';

const outDir = path.resolve(process.argv[2] ?? 'pageshots');
mkdirSync(outDir, { recursive: true });

const browser = await launchBrowser();
try {
    for (const width of [768, 1254]) {
        for (const piano of [false, true]) {
            const { context, page } = await openPage(browser, { width });
            await addSteps(page, { length: 16, notes: [36, -1, 48, 36, -1, 39, 36, 43, -1, 36, 46, -1, 36, 48, 39, -1] });
            await addKeys(page);
            if (piano) {
                await page.evaluate(() => {
                    document.getElementById('pianoPanel').hidden = false;
                    document.getElementById('togglePiano').setAttribute('aria-expanded', 'true');
                });
            }
            const file = path.join(outDir, `page-${width}-${piano ? 'piano' : 'closed'}.png`);
            await page.screenshot({ path: file });
            console.log(file);
            await context.close();
        }
    }
} finally {
    await browser.close();
}
