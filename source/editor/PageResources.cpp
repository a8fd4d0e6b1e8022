/*
 * Serves the page from memory. providePageResource reduces a request to a plain relative path,
 * looks it up in a fixed table, and has makeEmbeddedResource copy the matching bytes. A path
 * outside the table gets no resource, so a new page file must be added there before the page can
 * load it this way.
 */
#include "PageResources.h"

#include <BinaryData.h>

#include <cstring>

namespace
{
// One table row. It owns nothing: its pointers refer to string literals and the static arrays of
// BinaryData, which last as long as the program. The path has no leading slash.
struct ServedFile
{
    const char* path;
    const char* data;
    int size;
    const char* mimeType;
};

// The samples share the table but are never served.
const ServedFile servedFiles[] = {
    {"index.html", BinaryData::index_html, BinaryData::index_htmlSize, "text/html"},
    {"vst.css", BinaryData::vst_css, BinaryData::vst_cssSize, "text/css"},
    {"premium.css", BinaryData::premium_css, BinaryData::premium_cssSize, "text/css"},
    {"reference.css", BinaryData::reference_css, BinaryData::reference_cssSize, "text/css"},
    {"bridge.js", BinaryData::bridge_js, BinaryData::bridge_jsSize, "text/javascript"},
    {"html_reference.js", BinaryData::html_reference_js, BinaryData::html_reference_jsSize, "text/javascript"},
    {"assets/chassis.png", BinaryData::chassis_png, BinaryData::chassis_pngSize, "image/png"},
    {"assets/glass.png", BinaryData::glass_png, BinaryData::glass_pngSize, "image/png"},
    {"assets/screen.png", BinaryData::screen_png, BinaryData::screen_pngSize, "image/png"},
    {"assets/logo.png", BinaryData::logo_png, BinaryData::logo_pngSize, "image/png"},
    {"assets/texture.svg", BinaryData::texture_svg, BinaryData::texture_svgSize, "image/svg+xml"},
};
} // namespace

std::optional<juce::WebBrowserComponent::Resource> makeEmbeddedResource (const char* data, int size,
                                                                         const juce::String& mimeType)
{
    if (data == nullptr)
        return std::nullopt;

    juce::WebBrowserComponent::Resource resource;
    // A size of zero or less gives an empty resource, which still counts as found, unlike a null
    // pointer.
    resource.data.resize ((size_t) juce::jmax (0, size));
    // An empty vector may return a null pointer, which memcpy must not be given.
    if (!resource.data.empty())
        std::memcpy (resource.data.data(), data, resource.data.size());
    resource.mimeType = mimeType;
    return resource;
}

std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path)
{
    // The query goes first, so "/?v=2" becomes "/", then empty, and is answered with index.html,
    // while "/vst.css?v=2" becomes "vst.css".
    auto requested = path.upToFirstOccurrenceOf ("?", false, false);
    if (requested.startsWithChar ('/'))
        requested = requested.substring (1); // only one: "//index.html" must stay unmatched
    if (requested.isEmpty())
        requested = "index.html";

    // Exact bytes: no decoding of escapes, no folding of "." or "..", case-sensitive.
    for (const auto& file : servedFiles)
        if (requested == file.path)
            return makeEmbeddedResource (file.data, file.size, file.mimeType);

    return std::nullopt;
}
