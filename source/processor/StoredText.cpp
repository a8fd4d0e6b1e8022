/*
 * Parses the number a text begins with and ignores what follows it. Doubles go through
 * std::from_chars, which reports a value out of range without saying on which side; isTooLarge
 * then scans the digits again to choose infinity or zero. Ints use a digit loop that stops growing
 * at a limit. readDouble turns a missing number into 0, and readBool adds two words to readInt's
 * test.
 */
#include "StoredText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace StoredText
{
namespace
{
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

/** For a decimal number whose value does not fit a double: true when it is too large, false when too small. */
bool isTooLarge (const char* p, const char* end)
{
    long long magnitude = 0; // power of ten of the first significant digit
    bool seenSignificant = false, afterPoint = false;
    long long fractionalPosition = 0;
    for (; p < end; ++p)
    {
        if (*p == '.' && !afterPoint)
        {
            afterPoint = true;
            continue;
        }
        if (!isDigit (*p))
            break;
        if (afterPoint)
            ++fractionalPosition;
        if (*p != '0' && !seenSignificant)
        {
            seenSignificant = true;
            // Leading zeros do not count: 123.4 ends at 2, while 0.0012 gets -3 from its third
            // decimal.
            magnitude = afterPoint ? -fractionalPosition : 0;
        }
        else if (seenSignificant && !afterPoint)
        {
            ++magnitude;
        }
    }

    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        for (; p < end && isDigit (*p); ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), 1000000000000LL);
        if (negative)
            exponent = -exponent;
    }
    // Values out of range lie far from 1, so the sign is enough: 1e400 gives 400, 0.001e-400 gives
    // -403.
    return magnitude + exponent > 0;
}
} // namespace

std::optional<double> readNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end && isBlank (*p))
        ++p;

    bool negative = false;
    // from_chars refuses a plus but takes a minus, so the sign is consumed here and a second one
    // turned away below.
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p < end && (*p == '-' || *p == '+'))
        return std::nullopt; // one sign only

    // Hexadecimal is not a stored number: "0x10" reads as the framework reads it, 0.
    double value = 0.0;
    const auto [stop, error] = std::from_chars (p, end, value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return std::nullopt;
    // On this error from_chars leaves value untouched, but stop still marks the end of the number.
    if (error == std::errc::result_out_of_range)
        value = isTooLarge (p, stop) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

double readDouble (const juce::String& text) { return readNumber (text).value_or (0.0); }

int readInt (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end && isBlank (*p))
        ++p;

    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;

    // One above the largest int, so that -2147483648 is read exactly; without the minus the clamp
    // below brings it to 2147483647.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long magnitude = 0;
    for (; p < end && isDigit (*p); ++p)
        magnitude = std::min (magnitude * 10 + (*p - '0'), limit);

    const long long value = negative ? -magnitude : magnitude;
    return (int) std::clamp (value, (long long) std::numeric_limits<int>::min(),
                             (long long) std::numeric_limits<int>::max());
}

bool readBool (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Fractions count by their integer part: 0.5 reads as 0 and so as false.
    return readInt (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
}
} // namespace StoredText
