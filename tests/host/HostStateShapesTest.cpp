#include "HostStateBytes.h"
#include "HostedZarnix.h"
#include "PluginStateChecks.h"
#include "processor/StateTextCheck.h"
#include "processor/UnknownStateContent.h"
#include "support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <vector>

// Hostile shapes of a state, through the built plug-in: private data with lying counts, deep nesting, huge
// unknown content. None may crash the host or hold its thread for long, a refused state must change nothing,
// and what is loaded keeps its unknown content only up to the plug-in's bound.

namespace
{
// The plug-in's own limits: refused whole beyond the first three, unknown content kept up to the last.
using StateTextCheck::maxDepth;
using StateTextCheck::maxItems;
using StateTextCheck::maxTextBytes;
constexpr int keptUnknownItems = UnknownStateContent::maxKeptItems;

juce::String pluginStateText (juce::AudioPluginInstance& plugin)
{
    const auto xml = HostStateBytes (hostStateOf (plugin)).pluginXml();
    return xml == nullptr ? juce::String() : xml->toString();
}

/** The same without the saved revision, which every restore that loads renews. */
juce::String pluginStateTextBesidesRevision (juce::AudioPluginInstance& plugin)
{
    auto xml = HostStateBytes (hostStateOf (plugin)).pluginXml();
    if (xml == nullptr)
        return {};
    xml->removeAttribute ("savedPatternRevision");
    return xml->toString();
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** The peak resident memory of this process since the last reset. */
struct PeakMemory
{
    static void reset() { std::ofstream ("/proc/self/clear_refs") << "5"; }
    static juce::int64 bytes() { return procMemoryFigure (getpid(), "status", "VmHWM"); }
    static juce::int64 current() { return procMemoryFigure (getpid(), "status", "VmRSS"); }
};

struct Cost
{
    double restoreMs = 0, saveMs = 0;
    juce::int64 peakGrowth = 0;
};

/** Loads the host blob and saves once, timing both and taking the growth of the peak resident memory. */
Cost load (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostBlob)
{
    Cost cost;
    PeakMemory::reset();
    const auto before = PeakMemory::current();
    const auto start = nowMs();
    plugin.setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
    const auto restored = nowMs();
    const auto saved = hostStateOf (plugin);
    cost.saveMs = nowMs() - restored;
    cost.restoreMs = restored - start;
    cost.peakGrowth = PeakMemory::bytes() - before;
    return cost;
}

void expectBounded (const Cost& cost, const std::string& what)
{
    std::cout << "[ figures  ] " << what << ": restore " << cost.restoreMs << " ms, next save " << cost.saveMs
              << " ms, peak RSS growth " << (double) cost.peakGrowth / (1 << 20) << " MiB" << std::endl;
    EXPECT_LT (cost.restoreMs, 10000.0) << what;
    EXPECT_LT (cost.saveMs, 10000.0) << what;
    EXPECT_LT (cost.peakGrowth, (juce::int64) 512 << 20) << what;
}

/** The plug-in's state as a real project holds it: a pattern and parameters away from their defaults. */
struct HostedState
{
    HostedState()
    {
        juce::String error;
        plugin = HostedZarnix::create (44100.0, 512, error);
        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        const HostStateBytes initial (hostStateOf (*plugin));
        auto xml = initial.pluginXml();
        for (int i = 0; i < 32; ++i)
            xml->setAttribute ("patternStep" + juce::String (i) + "Note", i % 3 == 2 ? -1 : 40 + i);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "cutoff")
                param->setAttribute ("value", 543.25);
        const auto start = initial.withPluginXml (*xml);
        plugin->setStateInformation (start.getData(), (int) start.getSize());
        good = std::make_unique<HostStateBytes> (hostStateOf (*plugin));
        goodText = pluginStateTextBesidesRevision (*plugin);
        goodXml = good->pluginXml();
    }

    /** The good state's XML text with the given text just before the root's end tag. */
    juce::String textWithInside (const juce::String& inside) const
    {
        const auto text = goodXml->toString (juce::XmlElement::TextFormat().singleLine());
        return text.upToLastOccurrenceOf ("</ZARNIX_STATE>", false, false) + inside + "</ZARNIX_STATE>";
    }

    /** The good state's XML text with the given attributes added to the root. */
    juce::String textWithRootAttributes (const juce::String& attributes) const
    {
        const auto text = goodXml->toString (juce::XmlElement::TextFormat().singleLine());
        return text.replace ("<ZARNIX_STATE ", "<ZARNIX_STATE " + attributes + " ");
    }

    juce::MemoryBlock blobWithText (const juce::String& text) const
    {
        return good->withPluginPart (HostStateBytes::wrapText (text));
    }

    void restoreGood() const
    {
        const auto blob = good->withComponentBytes (good->componentBytes);
        plugin->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostStateBytes> good;
    std::unique_ptr<juce::XmlElement> goodXml;
    juce::String goodText;
};

juce::String repeated (const juce::String& piece, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toString();
}

/** Attributes x0="0" x1="1" and so on. */
juce::String numberedAttributes (int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << "x" << i << "=\"" << i << "\" ";
    return out.toString().trimEnd();
}

/** Unknown children <x n="0"/> <x n="1"/> and so on. */
juce::String numberedChildren (int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << "<x n=\"" << i << "\"/>";
    return out.toString();
}

// The private data the wrapper writes: a tree "JUCEPrivateData" with one property "Bypass", a bool.
juce::MemoryBlock bytesOf (std::initializer_list<std::string> pieces)
{
    juce::MemoryBlock bytes;
    for (const auto& piece : pieces)
        bytes.append (piece.data(), piece.size());
    return bytes;
}

const std::string treeType ("JUCEPrivateData\0", 16), bypassName ("Bypass\0", 7);
const std::string oneProperty ("\x01\x01", 2), noChildren ("\x00", 1);
const std::string maxCount ("\x04\xff\xff\xff\x7f", 5); // a compressed int of 2^31-1

juce::MemoryBlock privateBypass (bool on)
{
    return bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x01", 2), on ? "\x02" : "\x03", noChildren});
}

/** Private data in the tree format with lying counts and sizes, each small. */
std::vector<std::pair<std::string, juce::MemoryBlock>> lyingPrivateData()
{
    std::vector<std::pair<std::string, juce::MemoryBlock>> forms = {
        {"array of 2^31-1 elements",
         bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x05\x07", 3), maxCount})},
        {"short array of 2^31-1 elements", bytesOf ({std::string ("A\0", 2), oneProperty, std::string ("B\0", 2),
                                                     std::string ("\x01\x05\x07", 3), maxCount})},
        {"0x50000000 children", bytesOf ({std::string ("A\0\x00\x04\x00\x00\x00\x50", 8)})},
        {"0x50000000 children of the wrapper's tree",
         bytesOf ({treeType, std::string ("\x00\x04\x00\x00\x00\x50", 6)})},
        {"2^31-1 properties", bytesOf ({treeType, maxCount})},
        {"2^31-1 properties with a name", bytesOf ({treeType, maxCount, bypassName})},
        {"negative property count", bytesOf ({treeType, std::string ("\x84\xff\xff\xff\x7f", 5)})},
        {"binary value of 2 GB", bytesOf ({treeType, oneProperty, bypassName, maxCount, std::string ("\x08", 1)})},
        {"string value of 2 GB", bytesOf ({treeType, oneProperty, bypassName, maxCount, std::string ("\x05", 1)})},
        {"int value cut short", bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x05\x01\x01", 4)})},
        {"bypass as int 1",
         bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x05\x01\x01\x00\x00\x00", 7), noChildren})},
        {"wrapper's form with a child",
         bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x01\x02\x01\x01", 5),
                   std::string ("A\0\x00\x00", 4)})},
        {"wrapper's form and one byte more",
         bytesOf ({treeType, oneProperty, bypassName, std::string ("\x01\x01\x02\x00\x00", 5)})},
    };

    // Arrays in arrays and children in children, each level a few bytes, far deeper than any stack.
    juce::MemoryBlock arrays = bytesOf ({treeType, oneProperty, bypassName});
    juce::MemoryBlock children = bytesOf ({treeType, std::string ("\x00", 1)});
    for (int i = 0; i < 200000; ++i)
    {
        arrays.append ("\x01\x05\x07\x01\x01", 5); // (size 5) array of one element, which is ...
        children.append ("\x01\x01"
                         "A\0\x00",
                         5); // one child "A" without properties, which has ...
    }
    forms.push_back ({"200000 nested arrays", arrays});
    forms.push_back ({"200000 nested children", children});

    // Every truncation and every single-byte change of the wrapper's own forms.
    for (const bool on : {false, true})
    {
        const auto exact = privateBypass (on);
        for (size_t size = 1; size < exact.getSize(); ++size)
            forms.push_back ({"truncated to " + std::to_string (size), juce::MemoryBlock (exact.getData(), size)});
        for (size_t i = 0; i < exact.getSize(); ++i)
            for (const int value : {0x00, 0x01, 0x04, 0x07, 0x08, 0x7f, 0x84, 0xff})
            {
                auto changed = exact;
                if ((int) (unsigned char) changed[i] == value)
                    continue;
                changed[i] = (char) value;
                if (changed == privateBypass (!on))
                    continue;
                forms.push_back ({"byte " + std::to_string (i) + " set to " + std::to_string (value), changed});
            }
    }
    return forms;
}

bool bypassOf (juce::AudioPluginInstance& plugin) { return plugin.getBypassParameter()->getValue() >= 0.5f; }
} // namespace

TEST (HostStateFuzz, PrivateDataIsReadOnlyInTheFormsTheWrapperWrites)
{
    HostedState hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;
    ASSERT_NE (plugin.getBypassParameter(), nullptr);

    // The wrapper's own bytes, written when bypassed and not, read back exactly as before.
    plugin.getBypassParameter()->setValueNotifyingHost (1.0f);
    const HostStateBytes bypassed (hostStateOf (plugin));
    EXPECT_EQ (bypassed.privateData(), privateBypass (true));
    plugin.getBypassParameter()->setValueNotifyingHost (0.0f);
    EXPECT_EQ (HostStateBytes (hostStateOf (plugin)).privateData(), privateBypass (false));

    plugin.setStateInformation (bypassed.withComponentBytes (bypassed.componentBytes).getData(),
                                (int) bypassed.withComponentBytes (bypassed.componentBytes).getSize());
    ASSERT_TRUE (bypassOf (plugin)) << "a state saved bypassed restores bypassed";

    const auto forms = lyingPrivateData();
    ASSERT_GT (forms.size(), 300u);
    juce::int64 largestGrowth = 0;
    for (const bool on : {true, false})
    {
        const auto exact = hosted.good->withPrivateData (privateBypass (on));
        plugin.setStateInformation (exact.getData(), (int) exact.getSize());
        ASSERT_EQ (bypassOf (plugin), on);

        for (const auto& [name, data] : forms)
        {
            const auto blob = hosted.good->withPrivateData (data);
            const auto cost = load (plugin, blob);
            largestGrowth = std::max (largestGrowth, cost.peakGrowth);
            ASSERT_EQ (bypassOf (plugin), on) << name;
            ASSERT_EQ (pluginStateTextBesidesRevision (plugin), hosted.goodText)
                << name << ": the plug-in's part still loads";
            ASSERT_LT (cost.restoreMs, 10000.0) << name;
            ASSERT_LT (cost.peakGrowth, (juce::int64) 256 << 20) << name;
        }
    }
    std::cout << "[ figures  ] " << forms.size() << " lying private data forms, largest peak RSS growth "
              << (double) largestGrowth / (1 << 20) << " MiB" << std::endl;
}

TEST (HostStateFuzz, DeepNestingIsRefusedWhole)
{
    HostedState hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;

    // The deepest nesting accepted loads, its unknown element kept; one level more is refused.
    const auto nested = [] (int levels) { return repeated ("<a>", levels) + repeated ("</a>", levels); };
    load (plugin, hosted.blobWithText (hosted.textWithInside (nested (maxDepth - 1))));
    const auto kept = HostStateBytes (hostStateOf (plugin)).pluginXml();
    ASSERT_NE (kept, nullptr);
    EXPECT_NE (kept->getChildByName ("a"), nullptr) << "a state " << maxDepth << " levels deep loads";
    hosted.restoreGood();
    ASSERT_EQ (pluginStateTextBesidesRevision (plugin), hosted.goodText);

    const auto declared = "<!DOCTYPE ZARNIX_STATE [<!ENTITY e \"" + repeated ("<a>", 50000) + "\">]>";
    const struct
    {
        const char* name;
        juce::String inside, before;
    } cases[] = {
        {"one level too deep", nested (maxDepth), {}},
        {"30,000 levels", nested (30000), {}},
        {"140,000 levels (under the size limit)", nested (140000), {}},
        {"140,000 levels never closed", repeated ("<a>", 140000), {}},
        {"140,000 levels of empty-named closes", repeated ("<a>", 140000) + repeated ("</>", 140000), {}},
        {"100,000 levels with attributes", repeated ("<a b='1'>", 100000), {}},
        {"nesting behind a comment gap", repeated ("< <!--x-->a>", 60000), {}},
        {"nesting inside an entity's skip", "<b c=\"&x\" d=';\">" + repeated ("<a>", 100000) + "'/>", {}},
        {"nesting after a parse error", "<b ~>" + repeated ("<a>", 100000), {}},
        {"nesting in a declared entity", "&e;", declared},
    };
    for (const auto& c : cases)
    {
        const auto before = pluginStateText (plugin);
        const auto cost = load (plugin, hosted.blobWithText (c.before + hosted.textWithInside (c.inside)));
        EXPECT_EQ (pluginStateText (plugin), before) << c.name << " changed the state";
        expectBounded (cost, c.name);
    }
}

TEST (HostStateFuzz, HugeUnknownContentIsBoundedAndSavesStayFast)
{
    HostedState hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;
    const auto goodAttributes = hosted.goodXml->getNumAttributes();
    const auto goodChildren = hosted.goodXml->getNumChildElements();

    // Refused whole: more items or text than any version's state could have. Nothing changes.
    const struct
    {
        const char* name;
        juce::String text;
    } refused[] = {
        {"80,000 unknown root attributes", hosted.textWithRootAttributes (numberedAttributes (80000))},
        {"one item more than the limit",
         hosted.textWithRootAttributes (numberedAttributes (maxItems - goodAttributes - goodChildren * 3))},
        {"200,000 unknown children", hosted.textWithInside (repeated ("<x/>", 200000))},
        {"text beyond the size limit",
         hosted.textWithRootAttributes ("big=\"" + repeated ("y", (int) maxTextBytes) + "\"")},
        {"50,000 text runs between unknown children", hosted.textWithInside (repeated ("t<x/>", 50000))},
    };
    for (const auto& c : refused)
    {
        const auto before = pluginStateText (plugin);
        const auto cost = load (plugin, hosted.blobWithText (c.text));
        EXPECT_EQ (pluginStateText (plugin), before) << c.name << " changed the state";
        expectBounded (cost, c.name);
    }

    // Loaded with the unknown excess dropped: the first items that fit are kept, in order, and saved again.
    const auto expectKept = [&] (const char* name, int keptAttributes, int keptChildren)
    {
        const auto saved = HostStateBytes (hostStateOf (plugin)).pluginXml();
        ASSERT_NE (saved, nullptr) << name;
        expectSaneState (plugin, *saved);
        EXPECT_EQ (saved->getNumAttributes(), goodAttributes + keptAttributes) << name;
        EXPECT_EQ (saved->getNumChildElements(), goodChildren + keptChildren) << name;
        for (int i = 0; i < keptAttributes; ++i)
            ASSERT_EQ (saved->getStringAttribute ("x" + juce::String (i)), juce::String (i)) << name;
        for (const auto& attribute : hosted.goodXml->getAttributeIterator())
            if (attribute.name.toString() != "savedPatternRevision")
                ASSERT_EQ (saved->getStringAttribute (attribute.name), attribute.value) << name;
    };

    const int mostAttributes = maxItems - goodAttributes - goodChildren * 3 - 1;
    auto cost =
        load (plugin, hosted.blobWithText (hosted.textWithRootAttributes (numberedAttributes (mostAttributes))));
    expectKept ("the most unknown root attributes accepted", keptUnknownItems, 0);
    expectBounded (cost, juce::String (mostAttributes).toStdString() + " unknown root attributes");

    // A save of the largest state kept stays fast however often it is repeated.
    const auto start = nowMs();
    for (int i = 0; i < 10; ++i)
        hostStateOf (plugin);
    const auto saveMs = (nowMs() - start) / 10;
    std::cout << "[ figures  ] save of the state with " << keptUnknownItems << " unknown root attributes: " << saveMs
              << " ms each" << std::endl;
    EXPECT_LT (saveMs, 10000.0);

    cost = load (plugin, hosted.blobWithText (hosted.textWithInside (numberedChildren (7000))));
    expectKept ("7,000 unknown children", 0, keptUnknownItems / 2);
    expectBounded (cost, "7,000 unknown children of two items each");

    // An unknown element goes whole or not at all; later smaller ones still fit.
    const auto big = "<big>" + repeated ("<y/>", keptUnknownItems) + "</big>";
    cost = load (plugin, hosted.blobWithText (hosted.textWithInside ("<small/>" + big + "<small/>")));
    const auto saved = HostStateBytes (hostStateOf (plugin)).pluginXml();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("big"), nullptr);
    EXPECT_EQ (saved->getNumChildElements(), goodChildren + 2);

    // One huge unknown value within the size limit is kept and saved again in linear time.
    cost = load (plugin, hosted.blobWithText (hosted.textWithRootAttributes (
                             "big=\"" + repeated ("y", (int) maxTextBytes - 20000) + "\"")));
    const auto withBig = HostStateBytes (hostStateOf (plugin)).pluginXml();
    ASSERT_NE (withBig, nullptr);
    EXPECT_EQ (withBig->getStringAttribute ("big").length(), (int) maxTextBytes - 20000);
    expectBounded (cost, "one unknown value of nearly 1 MiB");
}
