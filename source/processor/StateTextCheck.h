#pragma once

#include <cstddef>

/** A check of a stored state's XML text before any parser sees it. The framework's XML parser recurses once per
    nesting level (a few tens of thousands of levels overflow the stack) and interns every tag and attribute name,
    and the trees built from it cost time growing with the square of the attributes on one element. So a state is
    read only when this check finds it within the limits below, in one pass with no allocation.

    The check follows the parser's own reading of the text (comments, processing instructions, CDATA, quoted
    values, character references) wherever a state of this program can go. Anything it cannot follow exactly is
    refused: a document type declaration (the parser expands the entities it declares, even into markup), entity
    references other than the five named ones and numeric ones (the parser then skips an unforeseeable stretch
    of text, or reads past its end), an attribute without a quoted value, control characters or non-ASCII bytes
    between the parts of a tag, and unterminated markup. None of these is in a state the framework writes. */
namespace StateTextCheck
{
/** This program's state is two levels deep (the tree and its parameter elements); a later version's nested
    records need a few more. Far below any depth at which recursion over the tree matters on any thread. */
inline constexpr int maxDepth = 16;

/** Elements, attributes and text runs in one state. This program writes about 210 (one tree, 15 parameter
    elements with two attributes each, 162 pattern attributes); a later version could hold many times that. */
inline constexpr int maxItems = 16384;

/** This program's state is about 8 KB of text; this is over a hundred times more. */
inline constexpr size_t maxTextBytes = (size_t) 1 << 20;

/** Whether the XML text (up to its first zero byte or its length) is within the limits and in a form the check
    can follow. */
bool isAcceptableText (const char* text, size_t length);

/** Whether a stored state blob, in the framework's binary XML wrapper, holds XML text that isAcceptableText
    accepts, read from the bytes as the framework's reader of the wrapper reads them. False when the blob holds
    no text for that reader. */
bool isAcceptableState (const void* data, int sizeInBytes);
} // namespace StateTextCheck
