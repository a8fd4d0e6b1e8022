// A small PNG reader of our own, independent of the encoder that wrote the artwork: 8-bit RGB and RGBA,
// not interlaced, which is all the page's images and Chromium's screenshots use.

import { inflateSync } from 'node:zlib';

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

export function decodePng(bytes) {
    const buffer = Buffer.from(bytes);
    if (!buffer.subarray(0, 8).equals(signature))
        throw new Error('not a PNG file');
    let offset = 8;
    let header = null;
    const data = [];
    while (offset < buffer.length) {
        const length = buffer.readUInt32BE(offset);
        const type = buffer.toString('latin1', offset + 4, offset + 8);
        const body = buffer.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            header = {
                width: body.readUInt32BE(0),
                height: body.readUInt32BE(4),
                bitDepth: body[8],
                colourType: body[9],
                interlace: body[12],
            };
        } else if (type === 'IDAT') {
            data.push(body);
        } else if (type === 'IEND') {
            break;
        }
        offset += 12 + length;
    }
    if (header === null)
        throw new Error('PNG without a header');
    const channels = { 2: 3, 6: 4 }[header.colourType];
    if (header.bitDepth !== 8 || channels === undefined || header.interlace !== 0)
        throw new Error(`unsupported PNG: depth ${header.bitDepth}, colour type ${header.colourType}, interlace ${header.interlace}`);

    const raw = inflateSync(Buffer.concat(data));
    const { width, height } = header;
    const stride = width * channels;
    const pixels = new Uint8Array(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const previous = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? out[i - channels] : 0;
            const up = previous[i];
            const upLeft = i >= channels ? previous[i - channels] : 0;
            let predictor = 0;
            if (filter === 1) predictor = left;
            else if (filter === 2) predictor = up;
            else if (filter === 3) predictor = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            } else if (filter !== 0) {
                throw new Error(`unknown PNG filter ${filter}`);
            }
            out[i] = (line[i] + predictor) & 0xff;
        }
    }
    return { ...header, channels, pixels };
}

/** The pixel at (x, y) as [r, g, b, a]; alpha is 255 for RGB images. */
export function pixelAt(image, x, y) {
    const i = (y * image.width + x) * image.channels;
    const p = image.pixels;
    return [p[i], p[i + 1], p[i + 2], image.channels === 4 ? p[i + 3] : 255];
}

/** Luminance of a pixel with bilinear sampling at fractional coordinates. */
export function luminanceAt(image, x, y) {
    const x0 = Math.floor(x), y0 = Math.floor(y);
    const tx = x - x0, ty = y - y0;
    const lum = (px, py) => {
        const [r, g, b] = pixelAt(image, px, py);
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const top = lum(x0, y0) * (1 - tx) + lum(x0 + 1, y0) * tx;
    const bottom = lum(x0, y0 + 1) * (1 - tx) + lum(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}
