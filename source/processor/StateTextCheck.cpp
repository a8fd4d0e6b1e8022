#include "StateTextCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace StateTextCheck
{
namespace
{
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLower (char c) { return c >= 'a' && c <= 'z'; }

/** The ASCII characters the parser takes into a tag or attribute name. */
bool isNameChar (char c)
{
    return isDigit (c) || isLower (c) || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == ':' || c == '.';
}

/** One pass over the text, reading it as the parser does; every step moves forward, so the pass is linear. */
class Scanner
{
public:
    Scanner (const char* text, size_t length) : p (text), end (text + length) {}

    bool accepts()
    {
        if (!skipIgnorable() || startsWith ("<!DOCTYPE") || p == end || *p != '<')
            return false;
        ++p;
        const auto root = readStartTag();
        if (root == Tag::refused)
            return false;
        return root == Tag::empty || readContent();
    }

private:
    enum class Tag
    {
        refused,
        empty,
        open
    };

    bool startsWith (const char* literal) const
    {
        const auto length = std::strlen (literal);
        return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    /** Moves past the next occurrence of the literal; false when there is none. */
    bool skipPast (const char* literal)
    {
        const auto length = std::strlen (literal);
        for (; (size_t) (end - p) >= length; ++p)
        {
            if (std::memcmp (p, literal, length) == 0)
            {
                p += length;
                return true;
            }
        }
        p = end;
        return false;
    }

    bool countItem() { return ++items <= maxItems; }

    /** Blanks, comments and processing instructions, where the parser skips them; false at one left open. */
    bool skipIgnorable()
    {
        for (;;)
        {
            while (p < end && isBlank (*p))
                ++p;
            if (startsWith ("<!--"))
            {
                p += 4;
                if (!skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;
                if (!skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** A character reference, at its '&': only the forms the parser reads exactly to their ';'. */
    bool readReference()
    {
        ++p;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const auto length = std::strlen (name);
            if ((size_t) (end - p) < length)
                continue;
            bool same = true;
            for (size_t i = 0; i < length && same; ++i)
                same = (isLower (name[i]) ? (char) (p[i] | 0x20) : p[i]) == name[i];
            if (same)
            {
                p += length;
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const int maxDigits = hex ? 8 : 12;
        int digits = 0;
        while (p < end && digits <= maxDigits && (hex ? isHexDigit (*p) : isDigit (*p)))
        {
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > maxDigits || p == end || *p != ';')
            return false;
        ++p;
        return true;
    }

    /** A quoted attribute value, at its opening quote. */
    bool readQuoted()
    {
        const char quote = *p++;
        while (p < end)
        {
            if (*p == quote)
            {
                ++p;
                return true;
            }
            if (*p == '&')
            {
                if (!readReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
        return false;
    }

    /** A start tag, just after its '<'. */
    Tag readStartTag()
    {
        if (p == end || !isNameChar (*p))
        {
            // The parser allows blanks and comments between '<' and the name.
            if (!skipIgnorable() || p == end || !isNameChar (*p))
                return Tag::refused;
        }
        while (p < end && isNameChar (*p))
            ++p;
        if (!countItem())
            return Tag::refused;

        for (;;)
        {
            if (!skipIgnorable() || p == end)
                return Tag::refused;
            if (startsWith ("/>"))
            {
                p += 2;
                return Tag::empty;
            }
            if (*p == '>')
            {
                ++p;
                return Tag::open;
            }
            if (!isNameChar (*p))
                return Tag::refused;
            while (p < end && isNameChar (*p))
                ++p;
            if (!skipIgnorable() || p == end || *p != '=')
                return Tag::refused;
            ++p;
            if (!skipIgnorable() || p == end || (*p != '"' && *p != '\'') || !countItem() || !readQuoted())
                return Tag::refused;
        }
    }

    /** The content of the root element, just after its start tag, to the root's end. */
    bool readContent()
    {
        int depth = 1;
        bool inText = false;
        while (p < end)
        {
            if (*p != '<')
            {
                if (!inText && !countItem())
                    return false;
                inText = true;
                if (*p == '&')
                {
                    if (!readReference())
                        return false;
                }
                else
                {
                    ++p;
                }
                continue;
            }

            inText = false;
            if (startsWith ("</"))
            {
                // The parser skips to the next '>' without reading the name; without one, every element ends.
                if (!skipPast (">") || --depth == 0)
                    return true;
            }
            else if (startsWith ("<!--") || startsWith ("<?"))
            {
                if (!skipIgnorable())
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;
                if (!countItem() || !skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return false;
            }
            else
            {
                ++p;
                // An element's level counts, also when it is empty.
                const auto tag = readStartTag();
                if (tag == Tag::refused || depth + 1 > maxDepth)
                    return false;
                if (tag == Tag::open)
                    ++depth;
            }
        }
        return false; // the text ends inside the root
    }

    const char* p;
    const char* const end;
    int items = 0;
};
} // namespace

bool isAcceptableText (const char* text, size_t length)
{
    if (length > maxTextBytes)
        return false;
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);
    return Scanner (text, length).accepts();
}

bool isAcceptableState (const void* data, int sizeInBytes)
{
    // The framework's wrapper: a magic number, the text's length (both little-endian 32-bit) and the text. Its
    // reader takes the stored length, or what the block holds when that is less.
    constexpr std::uint32_t magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto readWord = [bytes] (int offset)
    {
        return (std::uint32_t) bytes[offset] | (std::uint32_t) bytes[offset + 1] << 8 |
               (std::uint32_t) bytes[offset + 2] << 16 | (std::uint32_t) bytes[offset + 3] << 24;
    };
    const auto storedLength = (std::int32_t) readWord (4);
    if (readWord (0) != magic || storedLength <= 0)
        return false;

    const auto length = std::min ((size_t) storedLength, (size_t) sizeInBytes - 8);
    return isAcceptableText (reinterpret_cast<const char*> (bytes + 8), length);
}
} // namespace StateTextCheck
