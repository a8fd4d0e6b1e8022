#pragma once

/** Series for the exponential, cosine and sine of arguments below 0.01 in magnitude, exact to the last bits of a
    double there: for values that move by small steps from sample to sample, which then follow their previous value
    (e^(a+x) = e^a e^x, and the angle-sum rule) at a fraction of the cost of the library functions. */
namespace SmallSteps
{
inline constexpr double limit = 0.01;

// Carried values are computed afresh this often, so the rounding of the steps cannot add up.
inline constexpr int stepsBetweenExactValues = 32;

// Written in pairs of terms (Estrin's scheme) with constant factors, not divisions, to keep the chain short.
constexpr double exp (double x) noexcept
{
    const double x2 = x * x;
    return (1.0 + x) + x2 * ((0.5 + x * (1.0 / 6.0)) + x2 * ((1.0 / 24.0 + x * (1.0 / 120.0)) + x2 * (1.0 / 720.0)));
}

constexpr double cos (double x) noexcept
{
    const double x2 = x * x;
    return 1.0 - x2 * (0.5 - x2 * (1.0 / 24.0 - x2 * (1.0 / 720.0)));
}

constexpr double sin (double x) noexcept
{
    const double x2 = x * x;
    return x * (1.0 - x2 * (1.0 / 6.0 - x2 * (1.0 / 120.0 - x2 * (1.0 / 5040.0))));
}
} // namespace SmallSteps
