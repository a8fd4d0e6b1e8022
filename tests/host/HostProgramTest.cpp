#include "HostedZarnix.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

namespace
{
juce::String fromString128 (const Steinberg::Vst::String128& text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

// The framework's host shows no programs for a plug-in without a program-change parameter, but the wrapper still
// publishes the one program as a program list, which hosts list by name in their preset menus.
TEST (VstHost, TheOneProgramIsListedByName)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    const auto* client = plugin->getVST3Client();
    ASSERT_NE (client, nullptr);
    auto* component = client->getIComponentPtr();
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name{};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (name), "Default");

    Steinberg::Vst::UnitInfo root{};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.programListId, list.id);
    units->release();
}
