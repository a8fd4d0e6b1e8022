/*
 * Produces repeatable random values in two ways. The generator walks a sequence, so its results
 * depend on how many draws came before, while the noise functions hash lattice coordinates with a
 * seed and give the same value in whatever order pixels are visited. Fractal noise sums value
 * noise, which blends hashed lattice points.
 */
#pragma once

#include <cmath>
#include <cstdint>

// Seeded randomness and smooth noise, so that every run paints the same pixels.
namespace artgen
{
struct Rng
{
    explicit Rng (uint64_t seed) : state (seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    float uniform() { return (float) (next() >> 40) / (float) (1u << 24); }
    float range (float low, float high) { return low + (high - low) * uniform(); }
    // Needs a positive count. The remainder guards against a product that rounds up to the count
    // itself.
    int integer (int count) { return (int) (uniform() * (float) count) % count; }

    uint64_t state;
};

inline uint32_t hash2 (int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed ^ 0x27d4eb2du;
    h ^= (uint32_t) x * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= (uint32_t) y * 0xc2b2ae35u;
    h *= 0x9e3779b1u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

// Uniform in [0, 1) for one lattice point.
inline float lattice (int32_t x, int32_t y, uint32_t seed) { return (float) (hash2 (x, y, seed) >> 8) / 16777216.0f; }

// Smooth value noise in [0, 1).
inline float valueNoise (float x, float y, uint32_t seed)
{
    // Rounds down rather than towards zero, so -0.25 lies in cell -1 at 0.75 and the noise runs on
    // evenly across zero.
    const float fx = std::floor (x), fy = std::floor (y);
    const auto ix = (int32_t) fx, iy = (int32_t) fy;
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice (ix, iy, seed), b = lattice (ix + 1, iy, seed);
    const float c = lattice (ix, iy + 1, seed), d = lattice (ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Fractal noise in [0, 1): octaves of value noise, each twice as fine and half as strong.
inline float fbm (float x, float y, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Each octave gets its own seed, and the step of 2.03 keeps the lattices from lining up.
        sum += weight * valueNoise (x, y, seed + (uint32_t) i * 1013u);
        total += weight;
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    // Dividing by the weights restores the range; three octaves sum to 0.875. At least one octave
    // is needed.
    return sum / total;
}

// The edges must differ, as their distance is the divisor. Halfway between them the result is 0.5.
inline float smoothstep (float edge0, float edge1, float x)
{
    const float t = std::fmin (1.0f, std::fmax (0.0f, (x - edge0) / (edge1 - edge0)));
    return t * t * (3.0f - 2.0f * t);
}
} // namespace artgen
