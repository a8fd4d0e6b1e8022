// Loads the generator script the way the page does (a classic script in a fresh global scope) and gives
// tests control over its random source.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const sourceDir = process.env.ZARNIX_SOURCE_DIR ?? join(fileURLToPath(new URL('.', import.meta.url)), '..', '..', '..');
export const scriptPath = join(sourceDir, 'webui', 'html_reference.js');
const scriptText = readFileSync(scriptPath, 'utf8');

const valueScale = 2 ** 32;
const bufferSize = 64;

// Runs the script in a new context whose global object starts with `globals`; returns the context.
export function loadScript(globals = {}) {
    const context = vm.createContext({ ...globals });
    new vm.Script(scriptText, { filename: scriptPath }).runInContext(context);
    return context;
}

// Objects made in the script's context have that context's prototypes; copy them into plain data here.
export function plain(value) {
    return JSON.parse(JSON.stringify(value));
}

// A random source that hands out chosen draws. `attempts` lists, per generator attempt, the draws (numbers in
// [0, 1)) that attempt makes; each attempt starts on a fresh 64-value buffer, so its draws are padded to whole
// buffers. Asking for more than was scripted throws, so an unexpected extra attempt or refill fails the test.
export function scriptedValues(attempts, pad = 0.5) {
    const values = [];
    for (const draws of attempts) {
        const padded = [...draws];
        while (padded.length === 0 || padded.length % bufferSize !== 0)
            padded.push(pad);
        values.push(...padded.map((draw) => Math.floor(draw * valueScale)));
    }
    let next = 0;
    return {
        take() {
            if (next >= values.length)
                throw new Error(`scripted random source exhausted after ${values.length} values`);
            return values[next++];
        },
        get requested() {
            return next;
        },
        get scripted() {
            return values.length;
        },
    };
}

// The generator with the scripted values behind `crypto.getRandomValues` ("crypto") or behind `Math.random`
// in a context without a crypto object ("math"). `requested()` counts the values the source was asked for.
export function loadWithSource(kind, values) {
    let mathCalls = 0;
    let cryptoCalls = 0;
    const globals = {};
    if (kind === 'crypto') {
        globals.crypto = {
            getRandomValues(array) {
                cryptoCalls += array.length;
                for (let i = 0; i < array.length; ++i)
                    array[i] = values.take();
                return array;
            },
        };
    } else if (kind === 'emptyCrypto') {
        globals.crypto = {};
    }
    const context = loadScript(globals);
    vm.runInContext('Math', context).random = () => {
        mathCalls += 1;
        return values.take() / valueScale;
    };
    return {
        api: context.ZarnixHtmlReference,
        context,
        requested: () => values.requested,
        mathCalls: () => mathCalls,
        cryptoCalls: () => cryptoCalls,
    };
}

export const sourceKinds = ['crypto', 'math'];

// A pick of element `index` from a list of `count`: the middle of its share of [0, 1).
export function pickDraw(index, count) {
    return (index + 0.5) / count;
}
