#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace assetgen
{
/** A PNG of one flat colour (8 bits per channel, RGBA when withAlpha, else RGB) carrying a text comment. */
juce::MemoryBlock makeFlatPng (int width, int height, bool withAlpha, uint32_t argb, const char* comment);
} // namespace assetgen
