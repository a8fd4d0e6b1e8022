/*
 * Tests how a state tree is trimmed in place so that content the plug-in does not know stays
 * within a budget of maxKeptItems, while known content stays regardless. An unknown attribute
 * costs one item, and an unknown element costs one plus everything inside it. The tests use up
 * most of the budget with root attributes, add children whose cost is counted by hand, and compare
 * the names left afterwards. The name test that tells pattern properties from unknown ones has its
 * own table.
 */
#include "processor/UnknownStateContent.h"

#include <gtest/gtest.h>

using UnknownStateContent::maxKeptItems;

namespace
{
/** The attribute names of an element, in order, joined by spaces. */
juce::String namesOf (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (const auto& attribute : element.getAttributeIterator())
        names.add (attribute.name.toString());
    return names.joinIntoString (" ");
}

juce::String childNamesOf (const juce::XmlElement& element)
{
    juce::StringArray names;
    // The value of n tells children of the same name apart. A text run has an empty tag name, so
    // it shows up as two spaces in a row.
    for (const auto* child : element.getChildIterator())
        names.add (child->getTagName() + (child->hasAttribute ("n") ? child->getStringAttribute ("n") : ""));
    return names.joinIntoString (" ");
}

// Each attribute costs one item, so a count of maxKeptItems - 10 leaves 10 for whatever a test
// adds next.
std::unique_ptr<juce::XmlElement> stateWithUnknownAttributes (int count)
{
    auto state = std::make_unique<juce::XmlElement> ("ZARNIX_STATE");
    for (int i = 0; i < count; ++i)
        state->setAttribute ("x" + juce::String (i), i);
    return state;
}
} // namespace

// Step numbers run from 0 to 31 and are written without leading zeros, so 32, 05 and 00 are all
// unknown. Case matters, and nothing may follow the property's name.
TEST (UnknownStateContent, PatternPropertyNamesAreTheOnesTheStateWrites)
{
    const struct
    {
        const char* name;
        bool known;
    } cases[] = {
        {"savedPatternLength", true},   {"savedPatternRevision", true}, {"patternStep0Note", true},
        {"patternStep9Velocity", true}, {"patternStep10Gate", true},    {"patternStep31Accent", true},
        {"patternStep31Slide", true},   {"patternStep32Note", false},   {"patternStep05Note", false},
        {"patternStep00Note", false},   {"patternStep100Note", false},  {"patternStepNote", false},
        {"patternStep1note", false},    {"patternStep1Notes", false},   {"patternStep-1Note", false},
        {"PatternStep1Note", false},    {"savedPatternlength", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (UnknownStateContent::isPatternPropertyName (c.name), c.known) << c.name;
}

TEST (UnknownStateContent, UnknownRootAttributesAreKeptUpToTheBoundInOrder)
{
    // Covers nothing unknown, both sides of the bound, and far beyond it.
    for (const int count : {0, 1, maxKeptItems - 1, maxKeptItems, maxKeptItems + 1, 5 * maxKeptItems})
    {
        auto state = stateWithUnknownAttributes (count);
        // Known attributes after all the unknown ones are kept whatever the budget.
        state->setAttribute ("patternStep31Slide", 1);
        state->setAttribute ("savedPatternLength", 16);
        UnknownStateContent::dropExcess (*state);

        const int kept = std::min (count, maxKeptItems);
        // The 2 are the known attributes, which use none of the budget. With maxKeptItems + 1
        // unknown ones just the last is dropped.
        ASSERT_EQ (state->getNumAttributes(), kept + 2) << count;
        for (int i = 0; i < kept; ++i)
            ASSERT_EQ (state->getAttributeName (i), "x" + juce::String (i)) << count;
        EXPECT_EQ (state->getIntAttribute ("patternStep31Slide"), 1) << count;
        EXPECT_EQ (state->getIntAttribute ("savedPatternLength"), 16) << count;
    }
}

TEST (UnknownStateContent, RepeatedNamesKeepTheirFirstValue)
{
    // XML elements cannot hold a name twice through setAttribute, so the text is parsed.
    auto state = juce::parseXML ("<ZARNIX_STATE savedPatternLength=\"16\" x=\"1\" savedPatternLength=\"32\" x=\"2\">"
                                 "<PARAM id=\"cutoff\" value=\"100\" value=\"200\" id=\"decay\"/></ZARNIX_STATE>");
    ASSERT_NE (state, nullptr);
    UnknownStateContent::dropExcess (*state);
    // The list of names shows that the repeats are gone. The lookups by value below would find the
    // first one even if they had stayed.
    EXPECT_EQ (namesOf (*state), "savedPatternLength x");
    EXPECT_EQ (state->getStringAttribute ("savedPatternLength"), "16");
    EXPECT_EQ (state->getStringAttribute ("x"), "1");
    // The rule also holds inside a parameter element: the second id is dropped, so the element
    // still names cutoff.
    const auto* param = state->getFirstChildElement();
    EXPECT_EQ (namesOf (*param), "id value");
    EXPECT_EQ (param->getStringAttribute ("id"), "cutoff");
    EXPECT_EQ (param->getStringAttribute ("value"), "100");
}

TEST (UnknownStateContent, UnknownElementsGoWholeOrNotAtAll)
{
    auto state = stateWithUnknownAttributes (maxKeptItems - 10);
    state->createNewChildElement ("small")->setAttribute ("n", 1); // 2 items: 8 left
    // An element that does not fit is dropped with its children and uses up nothing, so the 8
    // items remain for the siblings after it.
    auto* big = state->createNewChildElement ("big");              // 1 + 8 items: too many
    for (int i = 0; i < 8; ++i)
        big->createNewChildElement ("y");
    state->createNewChildElement ("PARAM")->setAttribute ("id", "cutoff"); // read by the framework: always kept
    state->createNewChildElement ("small")->setAttribute ("n", 2);         // 2 items: 6 left
    state->addTextElement ("text");                                        // 2 items (its text): 4 left
    auto* fits = state->createNewChildElement ("fits");                    // 1 + 3 items: exactly the rest
    for (int i = 0; i < 3; ++i)
        fits->createNewChildElement ("y");
    state->createNewChildElement ("small")->setAttribute ("n", 3); // nothing left

    UnknownStateContent::dropExcess (*state);
    // The empty name between small2 and fits is the text run. The order of the survivors is
    // unchanged.
    EXPECT_EQ (childNamesOf (*state), "small1 PARAM small2  fits");
    EXPECT_EQ (state->getChildByName ("fits")->getNumChildElements(), 3);
}

TEST (UnknownStateContent, OnlyTheParameterElementTheFrameworkReadsIsKnown)
{
    // Leaves 3 items for the children. The first element needs 4 and goes whole, so all 3 are
    // still there for the unknown parts of the second.
    auto state = stateWithUnknownAttributes (maxKeptItems - 3);
    auto* early = state->createNewChildElement ("PARAM"); // an earlier one naming the same parameter: unknown,
    early->setAttribute ("id", "decay");                  // 4 items, which do not fit
    early->setAttribute ("value", 100);
    early->createNewChildElement ("child");
    auto* read = state->createNewChildElement ("PARAM");
    read->setAttribute ("id", "decay");
    read->setAttribute ("extra", "1"); // unknown: 1 item, fits
    read->setAttribute ("value", 200);
    read->setAttribute ("more", "2");      // unknown: 1 item, fits
    read->createNewChildElement ("inner"); // unknown: 1 item, fits
    read->createNewChildElement ("over");  // unknown: nothing left
    auto* other = state->createNewChildElement ("PARAM");
    other->setAttribute ("id", "unknownParameter"); // unknown: 2 items, nothing left

    UnknownStateContent::dropExcess (*state);
    ASSERT_EQ (state->getNumChildElements(), 1);
    const auto* kept = state->getFirstChildElement();
    // Both elements name decay, so the value 200 shows that the later one was kept.
    EXPECT_EQ (kept->getIntAttribute ("value"), 200);
    // Known attributes stay in their places between the unknown ones. Attributes are counted
    // before children: extra and more take 2 items and inner the last, whereas the other order
    // would have kept over and lost more.
    EXPECT_EQ (namesOf (*kept), "id extra value more");
    EXPECT_EQ (childNamesOf (*kept), "inner");
    // The root's own attributes are counted before its children, so none of them gives way to an
    // element.
    EXPECT_EQ (state->getNumAttributes(), maxKeptItems - 3);
}
