#pragma once

#include "EditorSession.h"
#include "editor/ZarnixAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "support/EditorInspector.h"
#include "support/MidiExportFixtures.h"
#include "support/Parameters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

/** An open editor whose temporary folder and home (with its Downloads and user-dirs file) lie in a test folder of
    their own, set through the environment; the page records every notification it receives. */
struct MidiExportSession : ::testing::Test
{
    MidiExportSession()
    {
        onMessageThread (
            [this]
            {
                environment = std::make_unique<ScopedEnvironment>();
                environment->set ("TMPDIR", temporaryFolder.getFullPathName());
                environment->set ("HOME", home.getFullPathName());
                environment->unset ("XDG_CONFIG_HOME");
                temporaryFolder.createDirectory();
                home.createDirectory();
                processor = std::make_unique<ZarnixAudioProcessor>();
            });
    }

    ~MidiExportSession() override
    {
        session = nullptr;
        onMessageThread (
            [this]
            {
                processor = nullptr;
                environment = nullptr;
            });
    }

    /** Opens the editor and waits until its page has loaded and the recorder listens in it. */
    void open()
    {
        session = std::make_unique<EditorSession> (*processor);
        ASSERT_NE (session->webView(), nullptr);
        ASSERT_TRUE (session->waitForPage()) << "the page did not load";
        const auto installed = session->evaluate (R"(
            (() => {
                const t = window.__zarnixMidiTest = { notifications: [] };
                window.__JUCE__.backend.addEventListener('notification', n => t.notifications.push(n));
                return true;
            })())");
        ASSERT_TRUE (installed.ok) << installed.error;
    }

    ZarnixAudioProcessorEditor& editor() const
    {
        return *dynamic_cast<ZarnixAudioProcessorEditor*> (session->getEditor());
    }

    juce::var pageValue (const juce::String& expression)
    {
        const auto result = session->evaluate ("JSON.stringify(" + expression + ")");
        return result.ok ? juce::JSON::fromString (result.value.toString()) : juce::var();
    }

    /** The page sends an event through the framework's bridge, as its controls do. */
    void emitFromPage (const juce::String& eventId)
    {
        const auto result = session->evaluate ("window.__JUCE__.backend.emitEvent('" + eventId + "', {}); true");
        ASSERT_TRUE (result.ok) << result.error;
    }

    /** Waits for a notification beyond those already looked at and returns every one that the handler behind it
        sent, as "message | error" lines. The page runs scripts in the order the editor sends them, so once one
        notification has arrived, a later look sees all that the same handler sent. */
    juce::String nextNotifications()
    {
        if (!session->waitForScript ("window.__zarnixMidiTest.notifications.length > " +
                                     juce::String (notificationsSeen)))
            return "no notification arrived";

        juce::StringArray lines;
        const auto all = pageValue ("window.__zarnixMidiTest.notifications");
        for (int i = notificationsSeen; i < all.size(); ++i)
            lines.add (all[i]["message"].toString() + " | " + (all[i]["error"] ? "error" : "no error"));
        notificationsSeen = all.size();
        return lines.joinIntoString ("\n");
    }

    void writeUserDirs (const juce::String& text)
    {
        const auto config = home.getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());
        ASSERT_TRUE (config.getChildFile ("user-dirs.dirs").replaceWithText (text));
    }

    juce::File exportFolder() const { return temporaryFolder.getChildFile ("Zarnix-MIDI"); }
    /** Where this user's exports go when the usual name is held by anything else. */
    juce::File fallbackExportFolder() const
    {
        return temporaryFolder.getChildFile ("Zarnix-MIDI-" + juce::String ((juce::uint64) geteuid()));
    }
    juce::File downloads() const { return home.getChildFile ("Downloads"); }

    static juce::StringArray fileNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    ScopedTestFolder scratch;
    const juce::File temporaryFolder = scratch.folder.getChildFile ("tmp");
    const juce::File home = scratch.folder.getChildFile ("home");
    std::unique_ptr<ScopedEnvironment> environment;
    std::unique_ptr<ZarnixAudioProcessor> processor;
    std::unique_ptr<EditorSession> session;
    int notificationsSeen = 0;
};
