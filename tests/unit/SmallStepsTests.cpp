/*
 * Compares the exp, cos and sin of SmallSteps with the standard library at 2001 evenly spaced
 * points from -limit to limit, both ends included.
 */
#include "engine/SmallSteps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SmallSteps, SeriesAgreeWithTheLibraryToTheLastBits)
{
    for (int i = -1000; i <= 1000; ++i)
    {
        const double x = SmallSteps::limit * i / 1000.0;
        EXPECT_NEAR (SmallSteps::exp (x), std::exp (x), 4.0e-16) << x;
        EXPECT_NEAR (SmallSteps::cos (x), std::cos (x), 4.0e-16) << x;
        // The allowance shrinks with x, as the sine itself does, and 1.0e-18 keeps it above zero
        // at x = 0.
        EXPECT_NEAR (SmallSteps::sin (x), std::sin (x), 1.0e-18 + std::abs (x) * 4.0e-16) << x;
    }
}
