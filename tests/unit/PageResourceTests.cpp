/*
 * Checks which request paths the page's resource provider answers, and with what bytes and MIME
 * type. Known paths go through expectServes, which compares the answer with the embedded table and
 * then with the source file on disk, so a stale embedded copy is noticed too. The tests also list
 * paths that must give no resource and check the copying step, makeEmbeddedResource, on its own.
 */
#include "editor/PageResources.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Entry
{
    const char* data;
    int size;
    const char* mimeType;
    const char* sourceFile; // the file the entry was made from
};

const Entry markup{BinaryData::index_html, BinaryData::index_htmlSize, "text/html", "webui/index.html"};
const Entry script{BinaryData::bridge_js, BinaryData::bridge_jsSize, "text/javascript", "webui/bridge.js"};
const Entry chassis{BinaryData::chassis_png, BinaryData::chassis_pngSize, "image/png", "webui/assets/chassis.png"};

// Adds the path to every failure message, because the assertions are shared by all callers. A
// failed ASSERT leaves only this function, so the caller goes on to its next path.
void expectServes (const juce::String& path, const Entry& entry)
{
    SCOPED_TRACE ("path \"" + path.toStdString() + "\"");
    const auto resource = providePageResource (path);
    ASSERT_TRUE (resource.has_value());
    EXPECT_EQ (resource->mimeType, entry.mimeType);
    // The sizes must agree before memcmp runs, or it could read past the end of the shorter
    // buffer.
    ASSERT_EQ (resource->data.size(), (size_t) entry.size);
    EXPECT_EQ (std::memcmp (resource->data.data(), entry.data, (size_t) entry.size), 0);

    // The very bytes of the page file, not only of the table.
    juce::MemoryBlock onDisk;
    // The source tree has to be present when the test runs, as the file is read from the directory
    // compiled in as ZARNIX_SOURCE_DIR.
    ASSERT_TRUE (juce::File (ZARNIX_SOURCE_DIR).getChildFile (entry.sourceFile).loadFileAsData (onDisk));
    ASSERT_EQ (onDisk.getSize(), resource->data.size());
    EXPECT_EQ (std::memcmp (onDisk.getData(), resource->data.data(), onDisk.getSize()), 0);
}
} // namespace

TEST (PageServing, RootAndMarkupPathsServeTheMarkup)
{
    // One leading slash and everything from the question mark on are dropped, and an empty rest
    // means the markup: "/?v=2" becomes "?v=2" and then "".
    for (const auto* path : {"", "/", "?", "?v=2", "/?v=2", "index.html", "/index.html", "index.html?v=2",
                             "/index.html?v=2&x=1", "/index.html?"})
        expectServes (path, markup);
}

TEST (PageServing, AssetsAndQueriesWithASecondQuestionMark)
{
    for (const auto* path : {"assets/chassis.png", "/assets/chassis.png", "/assets/chassis.png?reload=1"})
        expectServes (path, chassis);
    // The path ends at the first question mark. Cutting "bridge.js?v=1?w=2" at the last one would
    // leave "bridge.js?v=1", which matches nothing.
    for (const auto* path : {"bridge.js", "/bridge.js", "bridge.js?v=1?w=2", "/bridge.js?a?b"})
        expectServes (path, script);
}

TEST (PageServing, EveryPageFileWithItsType)
{
    // Table identifiers leave out the folder, so assets/chassis.png is chassis_png there; path and
    // identifier therefore have to be paired by hand. A page file added later is covered only once
    // it has a row here.
    const struct
    {
        const char* path;
        Entry entry;
    } files[] = {
        {"index.html", markup},
        {"vst.css", {BinaryData::vst_css, BinaryData::vst_cssSize, "text/css", "webui/vst.css"}},
        {"premium.css", {BinaryData::premium_css, BinaryData::premium_cssSize, "text/css", "webui/premium.css"}},
        {"reference.css",
         {BinaryData::reference_css, BinaryData::reference_cssSize, "text/css", "webui/reference.css"}},
        {"bridge.js", script},
        {"html_reference.js",
         {BinaryData::html_reference_js, BinaryData::html_reference_jsSize, "text/javascript",
          "webui/html_reference.js"}},
        {"assets/chassis.png", chassis},
        {"assets/glass.png", {BinaryData::glass_png, BinaryData::glass_pngSize, "image/png", "webui/assets/glass.png"}},
        {"assets/screen.png",
         {BinaryData::screen_png, BinaryData::screen_pngSize, "image/png", "webui/assets/screen.png"}},
        {"assets/logo.png", {BinaryData::logo_png, BinaryData::logo_pngSize, "image/png", "webui/assets/logo.png"}},
        {"assets/texture.svg",
         {BinaryData::texture_svg, BinaryData::texture_svgSize, "image/svg+xml", "webui/assets/texture.svg"}},
    };
    for (const auto& file : files)
    {
        expectServes (file.path, file.entry);
        expectServes (juce::String ("/") + file.path, file.entry);
    }
}

// Matching is exact once the single slash and the query are gone. "//index.html" still keeps one
// slash, and "/index.html%3Fv=2" contains no real question mark, so nothing is cut from it.
TEST (PageServing, EverythingElseIsNoResource)
{
    const struct
    {
        const char* why;
        std::vector<const char*> paths;
    } groups[] = {
        {"only one leading slash is removed", {"//index.html", "//assets/chassis.png"}},
        {"matching is case-sensitive", {"Index.html", "/INDEX.HTML", "/Assets/chassis.png", "/bridge.JS"}},
        {"the images live under assets/", {"chassis.png", "/chassis.png", "/glass.png"}},
        {"no folding of dot segments",
         {"../index.html", "/assets/../index.html", "./index.html", "assets/./chassis.png", "assets//chassis.png"}},
        {"no decoding of escapes", {"index%2Ehtml", "/index.html%3Fv=2", "/assets%2Fchassis.png"}},
        {"only a question mark ends the path", {"index.html#top", " index.html", "index.html/", "index.html "}},
        {"the samples share the table but are never served",
         {"sample01.wav", "/sample07.wav", "/samples/sample07.wav", "/assets/sample20.wav"}},
        {"a table identifier is no path", {"index_html", "/bridge_js", "/chassis_png"}},
        {"a browser's own requests", {"favicon.ico", "/favicon.ico", "/apple-touch-icon.png"}},
    };
    for (const auto& group : groups)
        for (const auto* path : group.paths)
            EXPECT_FALSE (providePageResource (path).has_value()) << path << ": " << group.why;
}

TEST (PageServing, EmbeddedResourcesAreExactCopies)
{
    // Null data gives no resource, even with a size that is not zero.
    EXPECT_FALSE (makeEmbeddedResource (nullptr, 10, "text/html").has_value());

    // The size of 3 takes in the zero byte and leaves out 'c'. A copy that treated the data as a C
    // string would stop after 'a', which would cut images short.
    const char bytes[] = {'a', '\0', 'b', 'c'};
    const auto resource = makeEmbeddedResource (bytes, 3, "image/png");
    ASSERT_TRUE (resource.has_value());
    ASSERT_EQ (resource->data.size(), 3u); // the size given, not up to a terminator
    EXPECT_EQ (resource->data[0], std::byte ('a'));
    EXPECT_EQ (resource->data[1], std::byte ('\0'));
    EXPECT_EQ (resource->data[2], std::byte ('b'));
    EXPECT_EQ (resource->mimeType, "image/png");
    // Different addresses show that the resource owns its bytes and does not point into the
    // source. The casts make the two pointer types comparable.
    EXPECT_NE ((const void*) resource->data.data(), (const void*) bytes);
}
