/*
 * Pins down how stored text becomes numbers, integers and flags, by running tables of inputs
 * through the StoredText readers. Text without a number is told apart from a real zero only by
 * readNumber, which returns nullopt; readDouble and readInt give 0 for it. The rows do not depend
 * on each other.
 */
#include "processor/StoredText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
}

TEST (StoredText, NumbersReadAsTheFrameworkReadsThemWithoutOverflowing)
{
    // Some exponents do not fit a 32-bit int, yet must end at infinity or zero.
    // 123456789012345678901234567890e-400 is about 1.2e-371, so it reads as 0.0.
    const struct
    {
        const char* text;
        std::optional<double> expected; // nullopt: no number; NaN: not a number
    } cases[] = {
        {"84.75328063964844", 84.75328063964844},
        {"  -3", -3.0},
        {"+2.5", 2.5},
        {"1e-05", 1.0e-5},
        {"1.5E3xyz", 1500.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"0x10", 0.0}, // no hexadecimal, as in the framework
        {"1e", 1.0},
        {"1e39", 1.0e39},
        {"1e99999999999", inf},
        {"-1e99999999999", -inf},
        {"99999999999999999999999999999999999999e99999999999999999999", inf},
        {"1e-99999999999", 0.0},
        {"0.000000000000000000000000001e-99999", 0.0},
        {"123456789012345678901234567890e-400", 0.0}, // below the smallest double
        {"inf", inf},
        {"-Infinity", -inf},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"--5", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto read = StoredText::readNumber (c.text);
        // Must be an ASSERT: on a mismatch the code below could dereference an empty optional.
        ASSERT_EQ (read.has_value(), c.expected.has_value());
        if (!read.has_value())
        {
            EXPECT_EQ (StoredText::readDouble (c.text), 0.0);
            continue;
        }
        // NaN is unequal even to itself, so EXPECT_EQ could not match it.
        if (std::isnan (*c.expected))
            EXPECT_TRUE (std::isnan (*read));
        else
            EXPECT_EQ (*read, *c.expected);
    }
}

// "1e5" stops at the e and gives 1. A leading plus is refused here, though readNumber takes
// "+2.5".
TEST (StoredText, IntegersStopAtTheFirstOtherCharacterAndSaturate)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"60", 60},
        {" -1", -1},
        {"60.7", 60},
        {"1e5", 1},
        {"+5", 0},
        {"abc", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"99999999999999999999", std::numeric_limits<int>::max()},
        {"-99999999999999999999", std::numeric_limits<int>::min()},
        {"2147483648", std::numeric_limits<int>::max()},
    };

    for (const auto& c : cases)
        EXPECT_EQ (StoredText::readInt (c.text), c.expected) << c.text;
}

// "0.9" is off because its integer part is 0; case and surrounding spaces do not matter for
// "true".
TEST (StoredText, FlagsAreANonZeroIntegerTrueOrYes)
{
    for (const auto* on : {"1", "-3", "true", " TRUE ", "yes", "99999999999999999999"})
        EXPECT_TRUE (StoredText::readBool (on)) << on;
    for (const auto* off : {"0", "", "false", "no", "on", "0.9"})
        EXPECT_FALSE (StoredText::readBool (off)) << off;
}
