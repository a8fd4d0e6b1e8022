/*
 * Builds a complete PNG in memory for a picture of one colour. The header, comment and compressed
 * rows are prepared in separate streams, then framed one by one with length, type and checksum
 * behind the signature. IHDR has to be the first chunk and IEND the last.
 */
#include "PngFile.h"

#include <array>

namespace assetgen
{
namespace
{
// The inversions at both ends cancel out between calls, so passing an earlier result as crc
// continues that checksum over further data; the default 0 starts a new one.
uint32_t crc32 (const uint8_t* data, size_t size, uint32_t crc = 0)
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();

    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    // The checksum covers the type and the body but not the length, so these two are joined first.
    juce::MemoryBlock typed (type, 4);
    typed.append (body.getData(), body.getSize());
    out.writeIntBigEndian ((int) body.getSize());
    out.write (typed.getData(), typed.getSize());
    out.writeIntBigEndian ((int) crc32 (static_cast<const uint8_t*> (typed.getData()), typed.getSize()));
}
} // namespace

juce::MemoryBlock makeFlatPng (int width, int height, bool withAlpha, uint32_t argb, const char* comment)
{
    const int channels = withAlpha ? 4 : 3;
    // PNG stores red, green, blue, alpha: 0xff102030 becomes 10, 20, 30, ff in hex, and RGB output
    // stops before the fourth byte.
    const uint8_t pixel[4] = {(uint8_t) (argb >> 16), (uint8_t) (argb >> 8), (uint8_t) argb, (uint8_t) (argb >> 24)};

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    header.writeByte (8);                 // bits per channel
    header.writeByte (withAlpha ? 6 : 2); // colour type: RGBA or RGB
    header.writeByte (0);                 // deflate
    header.writeByte (0);                 // adaptive filtering
    header.writeByte (0);                 // not interlaced

    juce::MemoryOutputStream text;
    text.write ("Comment", 7);
    text.writeByte (0);
    text.write (comment, strlen (comment));

    // Every row uses the "Sub" filter: the first pixel, then zeros, which deflate shrinks to almost nothing.
    juce::MemoryOutputStream pixels;
    {
        // The compressor hands over its last bytes when it is destroyed, so this scope must close
        // before pixels is read.
        juce::GZIPCompressorOutputStream zlib (pixels, 9);
        juce::MemoryBlock row ((size_t) (1 + width * channels), true);
        auto* bytes = static_cast<uint8_t*> (row.getData());
        bytes[0] = 1;
        for (int c = 0; c < channels; ++c)
            bytes[1 + c] = pixel[c];
        for (int y = 0; y < height; ++y)
            zlib.write (row.getData(), row.getSize());
    }

    juce::MemoryOutputStream out;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    out.write (signature, sizeof (signature));
    writeChunk (out, "IHDR", header.getMemoryBlock());
    writeChunk (out, "tEXt", text.getMemoryBlock());
    writeChunk (out, "IDAT", pixels.getMemoryBlock());
    writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}
} // namespace assetgen
