#include "UnknownStateContent.h"
#include "ParameterIds.h"
#include "PatternState.h"
#include "PluginState.h"

#include <array>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace UnknownStateContent
{
namespace
{
constexpr size_t numParameters = std::size (ParameterIds::all);

/** The items an unknown element stands for: itself, its attributes and everything below it. */
int itemsIn (const juce::XmlElement& element)
{
    int items = 1 + element.getNumAttributes();
    for (const auto* child : element.getChildIterator())
        items += itemsIn (*child);
    return items;
}

class Pruner
{
public:
    /** Keeps the element's known attributes and as many unknown ones as fit, each name once. */
    template <typename IsKnown> void pruneAttributes (juce::XmlElement& element, IsKnown&& isKnown)
    {
        std::vector<const juce::XmlAttribute*> kept;
        std::unordered_set<const void*> seen; // names are pooled: one address per name
        bool dropped = false;
        for (const auto& attribute : element.getAttributeIterator())
        {
            const bool first = seen.insert (attribute.name.getCharPointer().getAddress()).second;
            if (first && (isKnown (attribute.name.toString()) || take (1)))
                kept.push_back (&attribute);
            else
                dropped = true;
        }
        if (!dropped)
            return;

        std::vector<std::pair<juce::Identifier, juce::String>> copies;
        copies.reserve (kept.size());
        for (const auto* attribute : kept)
            copies.emplace_back (attribute->name, attribute->value);
        element.removeAllAttributes();
        for (const auto& [name, value] : copies)
            element.setAttribute (name, value);
    }

    /** Keeps the unknown children of an element that fit, whole. */
    void pruneUnknownChildren (juce::XmlElement& element)
    {
        keepChildren (element, [this] (juce::XmlElement& child) { return take (itemsIn (child)); });
    }

    void pruneState (juce::XmlElement& state)
    {
        pruneAttributes (state, isPatternPropertyName);

        // The framework reads, for each parameter, the last child naming it.
        std::array<const juce::XmlElement*, numParameters> readChild{};
        for (const auto* child : state.getChildIterator())
        {
            const int index = ParameterIds::indexOf (child->getStringAttribute ("id"));
            if (index >= 0)
                readChild[(size_t) index] = child;
        }

        keepChildren (state,
                      [this, &readChild] (juce::XmlElement& child)
                      {
                          const int index = ParameterIds::indexOf (child.getStringAttribute ("id"));
                          if (index < 0 || readChild[(size_t) index] != &child)
                              return take (itemsIn (child));

                          pruneAttributes (child,
                                           [] (const juce::String& name) { return name == "id" || name == "value"; });
                          pruneUnknownChildren (child);
                          return true;
                      });
    }

private:
    bool take (int items)
    {
        if (items > budget)
            return false;
        budget -= items;
        return true;
    }

    /** Visits the children in order and keeps those the function approves of, in linear time. */
    template <typename Keep> void keepChildren (juce::XmlElement& element, Keep&& keep)
    {
        std::vector<juce::XmlElement*> kept;
        bool dropped = false;
        for (auto* child : element.getChildIterator())
        {
            if (keep (*child))
                kept.push_back (child);
            else
                dropped = true;
        }
        if (!dropped)
            return;

        // Taken off from the front (each removal then finds its child at once) and put back from the back.
        std::unordered_set<juce::XmlElement*> keptSet (kept.begin(), kept.end());
        while (auto* first = element.getFirstChildElement())
        {
            element.removeChildElement (first, false);
            if (keptSet.count (first) == 0)
                delete first;
        }
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            element.prependChildElement (*it);
    }

    int budget = maxKeptItems;
};
} // namespace

bool isPatternPropertyName (const juce::String& name)
{
    // The names the pattern is saved under, made as the saver makes them.
    static const auto names = []
    {
        std::set<juce::String> all{"savedPatternLength", "savedPatternRevision"};
        for (int i = 0; i < zarnix::PatternState::maxSteps; ++i)
            for (const char* suffix : {"Note", "Velocity", "Gate", "Accent", "Slide"})
                all.insert (stepPropertyName (i, suffix));
        return all;
    }();
    return names.count (name) > 0;
}

void dropExcess (juce::XmlElement& state) { Pruner().pruneState (state); }
} // namespace UnknownStateContent
