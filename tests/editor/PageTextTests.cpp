#include "PageProbe.h"

#include <gtest/gtest.h>

// Text outside ASCII between a real browser view's page and the program, both ways, read in C++: the framework
// carries every message between the program and the view's child process as UTF-8.

namespace
{
juce::String codePoints (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String text;
    for (const auto c : characters)
        text += juce::String::charToString (c);
    return text;
}

juce::String repeated (const juce::String& text, int times) { return juce::String::repeatedString (text, times); }

struct PageText
{
    const char* name;
    juce::String text;
};

/** The texts, in the order the page sends them: a long one goes before the next so that its buffer is reused. */
std::vector<PageText> pageTexts()
{
    const auto keyboard = codePoints ({0x1f3b9});
    return {
        {"accents", juce::String::fromUTF8 ("Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                            "e, \xc3\x98resund, "
                                            "Stra\xc3\x9f"
                                            "e, \xc3\xb1, \xc3\xa5")},
        {"CJK", juce::String::fromUTF8 ("\xe4\xbd\x8e\xe9\x9f\xb3\xe5\x90\x88\xe6\x88\x90 "
                                        "\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 \xeb\xb2\xa0\xec\x9d\xb4\xec\x8a\xa4")},
        // Four-byte sequences, a flag of two of them, a joined family and a variation selector.
        {"emoji", keyboard + codePoints ({0x1f39b, 0xfe0f, 0x1f50a, 0x1f1e9, 0x1f1ea, 0x1f469, 0x200d, 0x1f467})},
        {"escapes and separators", juce::String::fromUTF8 ("it's \"\xc3\xa9t\xc3\xa9\" \\ ") + keyboard +
                                       codePoints ({'\n', '\t', 0x01, 0x2028, 0x2029, 0x7f, 0x80, 0xfeff}) +
                                       "</script>"},
        {"one character of each length", codePoints ({'a', 0xe9, 0x20ac, 0x10348})},
        {"long ASCII", repeated ("0123456789abcdef", 8192)},
        {"1,000 emoji", repeated (keyboard, 1000)},
        {"long, mixed", repeated (codePoints ({'x', 0xe9, 0x4f4e, 0x1f3b9}), 5000)},
        {"empty", {}},
    };
}

/** The text as a JavaScript literal of ASCII only, so that the script that carries it is plain ASCII. */
juce::String asciiLiteral (const juce::String& text)
{
    return juce::JSON::toString (
        text,
        juce::JSON::FormatOptions{}.withSpacing (juce::JSON::Spacing::none).withEncoding (juce::JSON::Encoding::ascii));
}

/** Whether the text is the expected one; where it is not, a short account of the first difference (the texts may
    be far too long to print). */
::testing::AssertionResult sameText (const juce::String& actual, const juce::String& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    int at = 0;
    for (auto a = actual.getCharPointer(), e = expected.getCharPointer(); !a.isEmpty() && *a == *e; ++a, ++e)
        ++at;
    const auto around = [at] (const juce::String& text)
    { return asciiLiteral (text.substring (juce::jmax (0, at - 4), at + 8)); };
    return ::testing::AssertionFailure() << actual.length() << " characters instead of " << expected.length()
                                         << ", differing from character " << at << ": " << around (actual)
                                         << " instead of " << around (expected);
}

struct PageTextTest : ::testing::Test
{
    void SetUp() override
    {
        probe = std::make_unique<PageProbe>();
        probe->load();
        ASSERT_TRUE (probe->waitForPage()) << "the probe's page did not load";
        // Keeps what the program sends and sends it straight back.
        const auto installed = probe->evaluate (R"(
            window.__probeEchoes = [];
            window.__JUCE__.backend.addEventListener('echo', payload => {
                window.__probeEchoes.push(payload.text);
                window.__JUCE__.backend.emitEvent('probe', { echo: payload.text });
            });
            true)");
        ASSERT_TRUE (installed.ok) << installed.error;
    }

    void TearDown() override { probe = nullptr; }

    std::unique_ptr<PageProbe> probe;
};
} // namespace

TEST_F (PageTextTest, EventsFromThePageArriveExactly)
{
    const auto texts = pageTexts();
    for (const auto& [name, text] : texts)
    {
        // A key outside ASCII too.
        const auto sent =
            probe->evaluate ("window.__JUCE__.backend.emitEvent('probe', { text: " + asciiLiteral (text) + ", " +
                             asciiLiteral (juce::String::fromUTF8 ("cl\xc3\xa9")) + ": 1 }); true");
        ASSERT_TRUE (sent.ok) << name << ": " << sent.error;
    }
    ASSERT_TRUE (probe->waitForEvents (texts.size()));

    const auto events = probe->events();
    ASSERT_EQ (events.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE (texts[i].name);
        EXPECT_TRUE (sameText (events[i]["text"].toString(), texts[i].text));
        EXPECT_EQ ((int) events[i][juce::Identifier (juce::String::fromUTF8 ("cl\xc3\xa9"))], 1);
    }
}

TEST_F (PageTextTest, ScriptResultsComeBackExactly)
{
    for (const auto& [name, text] : pageTexts())
    {
        SCOPED_TRACE (name);
        const auto result = probe->evaluate (asciiLiteral (text));
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_TRUE (sameText (result.value.toString(), text));

        // Inside an object, as the page hands back structured values.
        const auto object = probe->evaluate ("({ list: [" + asciiLiteral (text) + "] })");
        ASSERT_TRUE (object.ok) << object.error;
        EXPECT_TRUE (sameText (object.value["list"][0].toString(), text));
    }
}

// The program's text reaches the page as it is (compared in the page, against a literal of ASCII only), and comes
// back unchanged in the page's answer.
TEST_F (PageTextTest, TextFromTheProgramReachesThePageAndComesBack)
{
    const auto texts = pageTexts();
    for (const auto& [name, text] : texts)
        onMessageThread (
            [&]
            {
                auto* object = new juce::DynamicObject();
                const juce::var payload (object);
                object->setProperty ("text", text);
                probe->getView()->emitEventIfBrowserIsVisible ("echo", payload);
            });
    ASSERT_TRUE (probe->waitForEvents (texts.size()));

    const auto events = probe->events();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE (texts[i].name);
        const auto arrived = probe->evaluate ("window.__probeEchoes[" + juce::String ((int) i) +
                                              "] === " + asciiLiteral (texts[i].text));
        EXPECT_TRUE (arrived.ok && (bool) arrived.value) << arrived.error;
        EXPECT_TRUE (sameText (events[i]["echo"].toString(), texts[i].text));
    }
}
