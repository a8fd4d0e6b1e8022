#pragma once

#include "BassVoice.h"

#include <array>

namespace assetgen
{
constexpr int numSamples = 20;
constexpr int longFrames = 81415;  // files 1 to 6
constexpr int shortFrames = 61062; // files 7 to 20

/** The twenty one-shots, in file order: "sample01.wav" is the first. */
const std::array<Recipe, numSamples>& sampleRecipes();
} // namespace assetgen
