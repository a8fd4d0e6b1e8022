/*
 * Compares the names, addresses, sizes and bytes that BinaryData exposes with a hand-written list
 * and with the source files, read from disk while the tests run. expectedEntries() feeds the tests
 * of order, content, hashes and equal-hash names; the miss and image tests bring their own data.
 * The tests share no mutable state and can run in any order, but those that read files need the
 * source tree at ZARNIX_SOURCE_DIR.
 */
#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The embedded table against the files it was made from: every entry, its order, its lookup by hash.

namespace
{
struct Entry
{
    const char* identifier;
    const char* path; // relative to the repository root
    const char* data;
    // Bytes of the file itself; the zero byte that follows them in the array is not counted.
    int size;
};

std::vector<Entry> expectedEntries()
{
    using namespace BinaryData;
    // Position counts: entry i here is compared with namedResourceList[i]. A new asset needs its
    // line at the matching place, and the counts of 31 in the tests must change with it.
    return {{"index_html", "webui/index.html", index_html, index_htmlSize},
            {"vst_css", "webui/vst.css", vst_css, vst_cssSize},
            {"premium_css", "webui/premium.css", premium_css, premium_cssSize},
            {"reference_css", "webui/reference.css", reference_css, reference_cssSize},
            {"bridge_js", "webui/bridge.js", bridge_js, bridge_jsSize},
            {"html_reference_js", "webui/html_reference.js", html_reference_js, html_reference_jsSize},
            {"chassis_png", "webui/assets/chassis.png", chassis_png, chassis_pngSize},
            {"glass_png", "webui/assets/glass.png", glass_png, glass_pngSize},
            {"screen_png", "webui/assets/screen.png", screen_png, screen_pngSize},
            {"logo_png", "webui/assets/logo.png", logo_png, logo_pngSize},
            {"texture_svg", "webui/assets/texture.svg", texture_svg, texture_svgSize},
            {"sample01_wav", "samples/sample01.wav", sample01_wav, sample01_wavSize},
            {"sample02_wav", "samples/sample02.wav", sample02_wav, sample02_wavSize},
            {"sample03_wav", "samples/sample03.wav", sample03_wav, sample03_wavSize},
            {"sample04_wav", "samples/sample04.wav", sample04_wav, sample04_wavSize},
            {"sample05_wav", "samples/sample05.wav", sample05_wav, sample05_wavSize},
            {"sample06_wav", "samples/sample06.wav", sample06_wav, sample06_wavSize},
            {"sample07_wav", "samples/sample07.wav", sample07_wav, sample07_wavSize},
            {"sample08_wav", "samples/sample08.wav", sample08_wav, sample08_wavSize},
            {"sample09_wav", "samples/sample09.wav", sample09_wav, sample09_wavSize},
            {"sample10_wav", "samples/sample10.wav", sample10_wav, sample10_wavSize},
            {"sample11_wav", "samples/sample11.wav", sample11_wav, sample11_wavSize},
            {"sample12_wav", "samples/sample12.wav", sample12_wav, sample12_wavSize},
            {"sample13_wav", "samples/sample13.wav", sample13_wav, sample13_wavSize},
            {"sample14_wav", "samples/sample14.wav", sample14_wav, sample14_wavSize},
            {"sample15_wav", "samples/sample15.wav", sample15_wav, sample15_wavSize},
            {"sample16_wav", "samples/sample16.wav", sample16_wav, sample16_wavSize},
            {"sample17_wav", "samples/sample17.wav", sample17_wav, sample17_wavSize},
            {"sample18_wav", "samples/sample18.wav", sample18_wav, sample18_wavSize},
            {"sample19_wav", "samples/sample19.wav", sample19_wav, sample19_wavSize},
            {"sample20_wav", "samples/sample20.wav", sample20_wav, sample20_wavSize}};
}

// The lookup's documented hash: bytes taken as signed, h = h * 31 + b, wrapping at 32 bits.
uint32_t resourceHash (const std::string& name)
{
    uint32_t h = 0;
    // Going through signed char gives the same result where plain char is unsigned: byte 0xE9 is
    // -23 and is added as 0xFFFFFFE9.
    for (char c : name)
        h = h * 31u + (uint32_t) (int32_t) (signed char) c;
    return h;
}

juce::File sourceFile (const char* relativePath) { return juce::File (ZARNIX_SOURCE_DIR).getChildFile (relativePath); }
} // namespace

TEST (ResourceTable, ListsThirtyOneEntriesInOrder)
{
    const auto entries = expectedEntries();
    // Fatal, because a longer table would make the loop index past the end of entries.
    ASSERT_EQ (BinaryData::namedResourceListSize, 31);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& e = entries[(size_t) i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], e.identifier) << "entry " << i;
        // The table keeps bare file names: webui/assets/logo.png is expected as logo.png.
        EXPECT_EQ (juce::String (BinaryData::originalFilenames[i]), sourceFile (e.path).getFileName()) << "entry " << i;
    }
}

TEST (ResourceTable, EveryEntryHoldsItsFileAndEndsWithAZeroByte)
{
    for (const auto& e : expectedEntries())
    {
        SCOPED_TRACE (e.identifier);
        juce::MemoryBlock file;
        ASSERT_TRUE (sourceFile (e.path).loadFileAsData (file));

        // No valid size, so a lookup that leaves it unwritten is noticed.
        int size = -1;
        const char* found = BinaryData::getNamedResource (e.identifier, size);
        // Compares addresses, not text: the lookup must hand out the very array the symbol names.
        EXPECT_EQ (found, e.data);
        EXPECT_EQ (size, e.size);
        // Fatal and ahead of memcmp, which could otherwise read past the end of the embedded
        // array.
        ASSERT_EQ ((size_t) e.size, file.getSize());
        EXPECT_EQ (std::memcmp (e.data, file.getData(), file.getSize()), 0);
        EXPECT_EQ (e.data[e.size], '\0');
    }
}

TEST (ResourceTable, HashesAreTheDocumentedOnesAndDistinct)
{
    // Fixed values pin resourceHash() itself; the distinctness check below could also pass with
    // another hash.
    EXPECT_EQ (resourceHash ("index_html"), 0x2c834af8u);
    EXPECT_EQ (resourceHash ("sample01_wav"), 0xc74725d8u);
    EXPECT_EQ (resourceHash ("html_reference_js"), 0xebc35ad1u);

    // The set drops duplicates, so one collision between two names would leave 30 hashes.
    std::set<uint32_t> hashes;
    for (const auto& e : expectedEntries())
        hashes.insert (resourceHash (e.identifier));
    EXPECT_EQ (hashes.size(), 31u);
}

TEST (ResourceTable, NamesThatAreNoIdentifierMiss)
{
    const char* const misses[] = {nullptr,        "",
                                  "index.html",   "INDEX_HTML",
                                  "Index_html",   "sample01.wav",
                                  "sample21_wav", "samples/sample01.wav",
                                  "index_html "};
    for (const char* name : misses)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // Starts nonzero, so the check for 0 proves that a miss writes size too.
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

// The hash alone selects an entry: raising one byte by one and lowering the next by 31 keeps it.
TEST (ResourceTable, ANameWithAnIdentifiersHashFindsThatEntry)
{
    int size = 0;
    // The first two letters give 105 * 31 + 110 = 3365 for "in" and 106 * 31 + 79 = 3365 for "jO";
    // the rest is identical, so the hashes stay equal.
    EXPECT_EQ (resourceHash ("jOdex_html"), resourceHash ("index_html"));
    EXPECT_EQ (BinaryData::getNamedResource ("jOdex_html", size), BinaryData::index_html);
    EXPECT_EQ (size, BinaryData::index_htmlSize);

    for (const auto& e : expectedEntries())
    {
        std::string twin (e.identifier);
        twin[0] = (char) (twin[0] + 1);
        twin[1] = (char) (twin[1] - 31);
        // A zero byte here would end c_str() after one character and hash a different name. For
        // sample01_wav, "sa" becomes "tB".
        ASSERT_NE (twin[1], '\0');
        // Reset, so that the size left by the previous entry cannot satisfy the check.
        size = 0;
        EXPECT_EQ (BinaryData::getNamedResource (twin.c_str(), size), e.data) << twin;
        EXPECT_EQ (size, e.size) << twin;
    }
}

// The images keep the pixel sizes and formats the page is laid out for, whatever their artwork.
TEST (ResourceTable, ImagesHaveTheirPixelSizesAndFormats)
{
    struct Png
    {
        const char* data;
        int size;
        uint32_t width, height;
        uint8_t colourType; // 6 = RGBA, 2 = RGB
    };
    const Png images[] = {{BinaryData::chassis_png, BinaryData::chassis_pngSize, 1254, 1254, 6},
                          {BinaryData::glass_png, BinaryData::glass_pngSize, 283, 283, 6},
                          {BinaryData::screen_png, BinaryData::screen_pngSize, 283, 283, 2},
                          {BinaryData::logo_png, BinaryData::logo_pngSize, 462, 376, 6}};
    const auto bigEndian = [] (const char* p) { return juce::ByteOrder::bigEndianInt (p); };

    for (const auto& png : images)
    {
        // The 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
        // make 33 bytes, so the fixed offsets below stay inside the data. Pixels are not decoded.
        ASSERT_GE (png.size, 33);
        EXPECT_EQ (std::memcmp (png.data, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ (std::memcmp (png.data + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndian (png.data + 16), png.width);
        EXPECT_EQ (bigEndian (png.data + 20), png.height);
        EXPECT_EQ ((uint8_t) png.data[24], 8); // bits per channel
        EXPECT_EQ ((uint8_t) png.data[25], png.colourType);
    }

    // The size caps characters, not bytes; if some take several bytes, the zero after the data
    // ends the text. The viewBox is matched literally, so different spacing fails too.
    const juce::String svg (juce::CharPointer_UTF8 (BinaryData::texture_svg), (size_t) BinaryData::texture_svgSize);
    EXPECT_TRUE (svg.contains ("viewBox=\"0 0 1600 1200\""));
}
