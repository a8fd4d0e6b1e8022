#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

/** A copy of embedded bytes as a browser resource; none for a null pointer. */
std::optional<juce::WebBrowserComponent::Resource> makeEmbeddedResource (const char* data, int size,
                                                                         const juce::String& mimeType);

/** Answers the browser view's requests with the page files compiled into the program. Takes the requested path with
    or without its leading slash and query; anything but the eleven page files gets no resource. */
std::optional<juce::WebBrowserComponent::Resource> providePageResource (const juce::String& path);
