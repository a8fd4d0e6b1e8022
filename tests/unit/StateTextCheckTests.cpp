/*
 * Checks a filter for saved state text in three ways: a table of texts with their expected
 * verdicts, binary blocks laid out as the framework stores them, and seeded random texts that are
 * parsed once accepted. Small helpers build repeated and nested markup. Two recursive ones measure
 * a parsed tree in the check's own units, so the random test can hold real trees against the same
 * limits the table probes. A text the check refuses is never handed to the parser here.
 */
#include "processor/StateTextCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using StateTextCheck::maxDepth;
using StateTextCheck::maxItems;
using StateTextCheck::maxTextBytes;

namespace
{
bool accepts (const std::string& text) { return StateTextCheck::isAcceptableText (text.data(), text.size()); }

// Zero times gives an empty string, which the random test needs when it draws no end tags.
std::string repeated (const std::string& piece, size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// All the openings come first, then as many end tags. Inside a root element the root adds one
// level, so maxDepth - 1 levels reach exactly maxDepth and maxDepth levels go one beyond.
std::string nested (int levels) { return repeated ("<a>", (size_t) levels) + repeated ("</a>", (size_t) levels); }

/** The items of a parsed tree as the check counts them: elements, attributes and text runs. */
int itemsOf (const juce::XmlElement& element)
{
    // The framework holds a text run as an element whose text is an attribute, so attributes are
    // left out for it: a run counts as one item, an element with two attributes as three.
    int items = 1 + (element.isTextElement() ? 0 : element.getNumAttributes());
    for (const auto* child : element.getChildIterator())
        items += itemsOf (*child);
    return items;
}

// A root alone has depth 1, and text runs add no level because the limit is on nested elements.
// The recursion goes as deep as the tree, which the check has bounded before the text is parsed.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        if (!child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return 1 + deepest;
}
} // namespace

// Depth, items and bytes are each probed at the limit and one past it, so the sums must follow the
// markup. A root with one attribute makes 2 items and each repeated element with its attribute 2
// more, so (maxItems - 2) / 2 of them reach an even maxItems exactly; a second root attribute tips
// it over. The markup around the long value takes 9 bytes, six before and three after, so
// maxTextBytes - 9 letters fill the text.
TEST (StateTextCheck, ReadsTheTextAsTheParserDoes)
{
    const struct
    {
        const char* name;
        // A std::string because the limit rows are assembled at run time. In the row with the
        // control character the literal is split after the hexadecimal escape, as the letter a
        // that follows would otherwise be read as one more digit of it.
        std::string text;
        bool accepted;
    } cases[] = {
        {"a state as the framework writes it",
         R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<ZARNIX_STATE a="1"><PARAM id="cutoff" value="432.1"/></ZARNIX_STATE>)",
         true},
        {"an empty root", "<R/>", true},
        {"blanks, comments and instructions around the root", " \r\n<!-- c --><?pi x?>\t<R></R><!-- after", true},
        {"whatever follows the root's end", "<R/><<<&&&", true},
        {"an end tag's name is not read", "<R><a></b></c>", true},
        {"an end tag without '>' ends every element", "<R><a><b></b", true},
        {"a gap between '<' and the name", "<R>< a/>< <!--x-->b></b></R>", true},
        {"attributes without blanks between them", "<R a=\"1\"b='2' c = \"3\"/>", true},
        {"'<' and '>' in quoted values", "<R a=\"<a><a>\" b='\"<b>\"'><c d=\"'>\"/></R>", true},
        {"'<' in a comment", "<R><!-- <a><a><a> --></R>", true},
        {"'<' in CDATA", "<R><![CDATA[<a><a>]]></R>", true},
        {"'<' in an instruction", "<R><? <a><a> ?></R>", true},
        {"'-->' ends a comment only after its '<!--'", "<R><!---->text<!-->--></R>", true},
        {"the named references, in any case", "<R a=\"&amp;&QUOT;&Apos;&lt;&gt;\">&amp;</R>", true},
        {"numeric references", "<R a=\"&#10;&#x1F600;&#X41;&#123456789012;&#xFFFFFFFF;\"/>", true},
        {"non-ASCII in values and text", "<R a=\"\xc3\xa9\xe2\x82\xac\">\xff\xfe</R>", true},
        {"an unknown reference", "<R a=\"&foo;\"/>", false},
        {"a bare '&'", "<R>a & b</R>", false},
        {"a decimal reference of 13 digits", "<R a=\"&#1234567890123;\"/>", false},
        {"a hexadecimal reference of 9 digits", "<R a=\"&#x123456789;\"/>", false},
        {"a numeric reference without digits", "<R a=\"&#;&#x;\"/>", false},
        {"a reference ending the text", "<R a=\"&#x", false},
        {"a reference without ';'", "<R>&#65</R>", false},
        {"a document type", "<!DOCTYPE R [<!ENTITY e \"<a>\">]><R>&e;</R>", false},
        {"another declaration in content", "<R><!ELEMENT a></R>", false},
        {"an unquoted value", "<R a=1><a><a></a></a></R>", false},
        {"an attribute without a value", "<R a><b/></R>", false},
        {"an illegal character in a tag", "<R ~><a/></R>", false},
        {"a slash without '>'", "<R / ><a/></R>", false},
        {"non-ASCII in a name", "<R \xc3\xa9=\"1\"/>", false},
        {"a control character in a tag",
         "<R\x0b"
         "a=\"1\"/>",
         false},
        {"no root", "  <!-- only -->", false},
        {"text before the root", "x<R/>", false},
        {"an unterminated comment", "<R><!-- </R>", false},
        {"an unterminated comment before the root", "<!-- <R/>", false},
        {"an unterminated instruction", "<R><? </R>", false},
        {"an unterminated CDATA", "<R><![CDATA[ </R>", false},
        {"an unterminated value", "<R a=\"1/>", false},
        {"an unterminated tag", "<R a=\"1\"", false},
        {"text ending inside the root", "<R><a/>", false},
        {"a byte-order mark", "\xef\xbb\xbf<R/>", false},
        {"exactly the deepest nesting", "<R>" + nested (maxDepth - 1) + "</R>", true},
        {"one level deeper", "<R>" + nested (maxDepth) + "</R>", false},
        {"an empty element at the deepest level",
         "<R>" + repeated ("<a>", maxDepth - 2) + "<b/>" + repeated ("</a>", maxDepth - 2) + "</R>", true},
        {"an empty element one level deeper",
         "<R>" + repeated ("<a>", maxDepth - 1) + "<b/>" + repeated ("</a>", maxDepth - 1) + "</R>", false},
        {"nesting left open", "<R>" + repeated ("<a>", 1000), false},
        {"nesting through comment gaps", "<R>" + repeated ("< <!---->a>", (size_t) maxDepth), false},
        {"nesting hidden by a skipped reference", "<R><b c=\"&x\" d=';\">" + repeated ("<a>", 100) + "'/></R>", false},
        {"exactly the most items", "<R c=''>" + repeated ("<a b=''/>", (size_t) (maxItems - 2) / 2) + "</R>", true},
        {"one item more", "<R c='' d=''>" + repeated ("<a b=''/>", (size_t) (maxItems - 2) / 2) + "</R>", false},
        {"text runs count as items", "<R>" + repeated ("t<a/>", (size_t) maxItems / 2) + "</R>", false},
        {"CDATA sections count as items", "<R>" + repeated ("<![CDATA[]]>", (size_t) maxItems) + "</R>", false},
        {"exactly the longest text", "<R a=\"" + std::string (maxTextBytes - 9, 'y') + "\"/>", true},
        {"one byte longer", "<R a=\"" + std::string (maxTextBytes - 8, 'y') + "\"/>", false},
    };

    // EXPECT and not ASSERT, so a failing row is reported by its name and the rows after it still
    // run.
    for (const auto& c : cases)
        EXPECT_EQ (accepts (c.text), c.accepted) << c.name;
}

TEST (StateTextCheck, ReadsTheWrappedTextAsTheFrameworkReaderDoes)
{
    // Lays out two 32-bit words, the marker and the length, followed by the text. No terminator is
    // added, so a case that needs a zero byte puts it into the text itself.
    const auto wrap = [] (juce::uint32 magic, juce::int64 storedLength, const std::string& text)
    {
        juce::MemoryBlock block;
        // Keeps the low 32 bits: 0x80000000 is stored unchanged and is negative when read as a
        // signed number.
        const auto length = (juce::uint32) storedLength;
        block.append (&magic, 4);
        block.append (&length, 4);
        block.append (text.data(), text.size());
        return block;
    };
    const auto check = [] (const juce::MemoryBlock& block)
    { return StateTextCheck::isAcceptableState (block.getData(), (int) block.getSize()); };

    constexpr juce::uint32 magic = 0x21324356;
    const std::string state = "<R><a/></R>";
    // The state has 11 bytes, so the block is 8 + 11 + 1 = 20 bytes long and the stored length
    // leaves the terminator out.
    EXPECT_TRUE (check (wrap (magic, (juce::int64) state.size(), state + '\0')));
    EXPECT_TRUE (check (wrap (magic, 1000, state))) << "a stored length beyond the block reads what is there";
    // Seven bytes hold the root's opening tag (3) and the empty element (4), but not the root's
    // end tag.
    EXPECT_FALSE (check (wrap (magic, 7, state))) << "the text is cut at its length, here inside the root";
    EXPECT_TRUE (check (wrap (magic, 1000, state + '\0' + "<<<"))) << "the text ends at its first zero byte";
    EXPECT_FALSE (check (wrap (magic + 1, (juce::int64) state.size(), state)));
    // A stored length of zero is refused although text follows it.
    EXPECT_FALSE (check (wrap (magic, 0, state)));
    EXPECT_FALSE (check (wrap (magic, 0x80000000LL, state)));
    EXPECT_FALSE (check (wrap (magic, 0, "")));
    EXPECT_FALSE (StateTextCheck::isAcceptableState (nullptr, 100));

    // The size limit applies to what the reader would copy, even when a zero byte ends the text early.
    std::string long_ (maxTextBytes + 1, 'y');
    // Twelve characters, the state and its zero byte, replace twelve, so the length stays at
    // maxTextBytes + 1. The same state before a zero byte was accepted above, which leaves the
    // size as the reason to refuse.
    long_.replace (0, state.size() + 1, state + '\0');
    EXPECT_FALSE (check (wrap (magic, (juce::int64) long_.size(), long_)));

    // A real state, as the framework writes it.
    juce::XmlElement xml ("ZARNIX_STATE");
    // The value mixes markup and control characters, so the written text carries references that
    // the check has to accept.
    xml.setAttribute ("a", "<&>\"'\n\t\x01");
    xml.createNewChildElement ("PARAM")->setAttribute ("id", "cutoff");
    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (xml, written);
    EXPECT_TRUE (check (written));
}

// Whatever text the check accepts, the parser reads no deeper and no larger than the limits: random texts from
// pieces of markup, many of them broken, are checked and only the accepted ones parsed.
TEST (StateTextCheck, AcceptedTextsNeverParseBeyondTheLimits)
{
    // The first pieces make well-formed texts; the others break them in many ways.
    const char* const pieces[] = {
        "<a>",
        "</a>",
        "<b c=\"1\">",
        "<d/>",
        "<!-- <a> -->",
        "<![CDATA[<a>]]>",
        "<?p <a> ?>",
        "text",
        "&lt;",
        "&#60;",
        "< a>",
        "<a h='&#1;'>",
        "</>",
        " e='<f>'",
        " g=\"&amp;>\"",
        "&x;",
        "\"",
        "'",
        "<",
        ">",
        "/>",
        "< ",
        "<!--",
        "-->",
        "]]>",
        "&#x",
        " h=",
        "</",
        "\n",
        "\xc3\xa9",
        "<!x>",
        "&",
        ";",
        "=",
    };
    // Has to equal the number of leading pieces that even rounds draw from, up to and including
    // the end tag without a name. A piece inserted among them changes it.
    constexpr int wellFormedPieces = 13;
    // The fixed seed gives the same texts in every run, so a failure can be repeated and the
    // counts at the end do not vary.
    juce::Random random (0x7e57);
    int accepted = 0, deepAccepted = 0, refused = 0;
    for (int round = 0; round < 40000; ++round)
    {
        // Mostly openings, so that many texts nest beyond the limit.
        const int choices = round % 2 == 0 ? wellFormedPieces : (int) std::size (pieces);
        std::string text = "<R>";
        const int count = 1 + random.nextInt (60);
        // One piece in three is a plain opening, the others are drawn evenly. On even rounds 4 of
        // the 13 pieces open an element and 2 close one, so about 54% of all pieces open and 10%
        // close: 60 pieces end roughly 26 levels down.
        for (int i = 0; i < count; ++i)
            text += random.nextInt (3) == 0 ? "<a>" : pieces[random.nextInt (choices)];
        // Half the texts get 0 to 39 end tags and then the root's. A text that still ends inside
        // the root is refused, so deep texts need this to be accepted.
        if (random.nextBool())
            text += repeated ("</a>", (size_t) random.nextInt (40)) + "</R>";

        // Only texts the check accepts reach the parser: the others may hold what makes it read past the end.
        if (!accepts (text))
        {
            ++refused;
            continue;
        }
        ++accepted;
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        // Acceptance does not promise a tree. When the parser gives none, there is nothing to hold
        // against the limits.
        if (xml == nullptr)
            continue;
        const int depth = depthOf (*xml);
        ASSERT_LE (depth, maxDepth) << text;
        ASSERT_LE (itemsOf (*xml), maxItems) << text;
        // Counts the trees in the last five depths, maxDepth - 4 to maxDepth.
        if (depth >= maxDepth - 4)
            ++deepAccepted;
    }
    // Without these minimums the loop could pass while testing nothing, for instance if every text
    // were refused.
    EXPECT_GT (accepted, 1000);
    EXPECT_GT (deepAccepted, 50) << "texts near the limit must have been accepted";
    EXPECT_GT (refused, 1000);
}
