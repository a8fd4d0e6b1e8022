#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Two doubles worked on together, left and right: one register on SSE2. Each operation is the plain IEEE one, so a
    pair computes exactly what two scalar calculations in the same order would. */
struct DoublePair
{
#if defined(__SSE2__)
    __m128d v;

    static DoublePair of (double left, double right) noexcept { return {_mm_setr_pd (left, right)}; }
    static DoublePair both (double x) noexcept { return {_mm_set1_pd (x)}; }
    static DoublePair load (const double* p) noexcept { return {_mm_loadu_pd (p)}; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }

    /** Both values rounded to single precision (and held as doubles again). */
    DoublePair roundedToFloat() const noexcept { return {_mm_cvtps_pd (_mm_cvtpd_ps (v))}; }

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return {_mm_add_pd (a.v, b.v)}; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return {_mm_sub_pd (a.v, b.v)}; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return {_mm_mul_pd (a.v, b.v)}; }
#else
    double l, r;

    static DoublePair of (double left, double right) noexcept { return {left, right}; }
    static DoublePair both (double x) noexcept { return {x, x}; }
    static DoublePair load (const double* p) noexcept { return {p[0], p[1]}; }
    void store (double* p) const noexcept { p[0] = l, p[1] = r; }
    DoublePair roundedToFloat() const noexcept { return {(double) (float) l, (double) (float) r}; }
    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return {a.l + b.l, a.r + b.r}; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return {a.l - b.l, a.r - b.r}; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return {a.l * b.l, a.r * b.r}; }
#endif
};
