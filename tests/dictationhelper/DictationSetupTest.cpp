/*
 * Opens DictationSetup at steps 0, 1 and 2, drives it by clicking buttons found by their caption,
 * and reads the outcome back from texts(), the settings and the callbacks. State goes in through
 * the shared RecordingPresentation, and the open dialog must follow each change without being
 * reopened. A separate test puts SetupFocusRestoration on a plain QWidget that is shown, hidden,
 * closed and destroyed.
 */
#include "QuibbDictation/ui/DictationSetup.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Phase = RecordingPresentation::Phase;

// Member order matters: temp comes first because settings builds its path from it, and setup comes
// last so the dialog is destroyed before the model and settings it was given pointers to.
class DictationSetupTest : public ::testing::Test {
protected:
    // Builds a new dialog on the same model and settings, so what a test stored earlier is still
    // there. The assignment destroys the previous dialog, which leaves references from an earlier
    // open() dangling.
    DictationSetup& open(int step)
    {
        callbacks.shortcutChanged = [this] { ++shortcutChanges; };
        callbacks.enable = [this](bool on) { enabled.push_back(on); };
        setup = std::make_unique<DictationSetup>(&model, &settings, step, callbacks);
        return *setup;
    }

    QTemporaryDir temp;
    QSettings settings{temp.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
    RecordingPresentation model{false};
    DictationSetup::Callbacks callbacks;
    int shortcutChanges = 0;
    // Keeps every value in order, so one comparison proves both the argument and the number of
    // calls.
    std::vector<bool> enabled;
    std::unique_ptr<DictationSetup> setup;
};

TEST_F(DictationSetupTest, IntroductionStartsSetupOnlyWhenAsked)
{
    DictationSetup& s = open(0);
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Your voice. Anywhere.")));
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Let’s catch up tomorrow.")));
    // The globe key is drawn, whatever the fonts; the line still reads as its text.
    const QString hint = QStringLiteral("Hold Fn / 🌐 to talk. Release to insert. Add Space for hands-free. Text is "
                                        "inserted, never sent.");
    EXPECT_TRUE(s.texts().contains(hint));
    // texts() returns the sentence with the globe character in it, so the raw label text has to be
    // inspected to see that an image stands in its place. The accessible name keeps the plain
    // sentence.
    for (const QLabel* label : s.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("🌐"))) << label->text().toStdString();
        if (label->accessibleName() == hint) {
            EXPECT_TRUE(label->text().contains(QStringLiteral("<img src=\"data:image/png;base64,")));
        }
    }
    s.button(QStringLiteral("▶ Watch how it works"))->click();
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Holding Fn · Recording")));
    // Asks for the key's presence, not its value: playing the demonstration must not write it,
    // even as false.
    EXPECT_FALSE(settings.contains(QStringLiteral("dictationSetupStarted")));
    s.button(QStringLiteral("Set Up Dictation"))->click();
    EXPECT_TRUE(settings.value(QStringLiteral("dictationSetupStarted")).toBool());
    EXPECT_EQ(s.step(), 1);
}

TEST_F(DictationSetupTest, TryItWaitsForBothPermissions)
{
    DictationSetup& s = open(1);
    EXPECT_FALSE(s.button(QStringLiteral("Try it"))->isEnabled());
    EXPECT_TRUE(s.button(QStringLiteral("Allow…")));
    EXPECT_TRUE(s.button(QStringLiteral("Open Settings…")));
    model.setMicrophone(true);
    EXPECT_FALSE(s.button(QStringLiteral("Try it"))->isEnabled());
    model.setAccessibility(true);
    // Stops the test here on failure, since click() on a disabled button does nothing and the
    // later checks would fail for that reason alone.
    ASSERT_TRUE(s.button(QStringLiteral("Try it"))->isEnabled());
    EXPECT_FALSE(s.button(QStringLiteral("Allow…")));
    s.button(QStringLiteral("Try it"))->click();
    EXPECT_EQ(enabled, std::vector<bool>{true});
    EXPECT_EQ(s.step(), 2) << "without waiting for the answer";
}

TEST_F(DictationSetupTest, ReadyStepNamesTheTriggerAndGatesDone)
{
    // Pairs a stored trigger with the title shown for it. An unknown value such as "bogus" falls
    // back to the title of the globe key.
    for (const auto& [stored, title] : std::vector<std::pair<QString, QString>>{
             {"rightOption", "Right Option"}, {"controlOption", "Control + Option"}, {"bogus", "Fn / 🌐"}}) {
        settings.setValue(QStringLiteral("trigger"), stored);
        DictationSetup& s = open(2);
        EXPECT_TRUE(s.texts().contains(QStringLiteral("Hold ") + title
                                       + QStringLiteral(", say something, then release. Watch the Quibb icon in your "
                                                        "menu bar.")))
            << stored.toStdString();
        EXPECT_TRUE(s.texts().contains(title)) << stored.toStdString();
    }
    // Replaces the "bogus" left by the loop, so that the picker's first entry is the stored
    // trigger when index 0 is chosen below.
    settings.setValue(QStringLiteral("trigger"), QStringLiteral("globe"));
    model.setMicrophone(true);
    model.setAccessibility(true);
    DictationSetup& s = open(2);
    EXPECT_TRUE(s.button(QStringLiteral("Enable dictation")));
    EXPECT_FALSE(s.button(QStringLiteral("Done"))->isEnabled());
    model.setEnabled(true);
    // Allowed and on, but the session lets no program watch the key (a desktop without the shortcuts portal).
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Shortcut unavailable")));
    EXPECT_FALSE(s.button(QStringLiteral("Done"))->isEnabled());
    model.setShortcutReady(true);
    EXPECT_FALSE(s.button(QStringLiteral("Enable dictation")));
    EXPECT_TRUE(s.button(QStringLiteral("Done"))->isEnabled());
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Shortcut is ready. Click the field above and try it.")));

    // The same key again changes nothing; another one is reported once.
    s.triggerPicker()->setCurrentIndex(0);
    // The picker already stood at index 0, and QComboBox signals no index change when the same
    // index is set.
    EXPECT_EQ(shortcutChanges, 0);
    s.triggerPicker()->setCurrentIndex(1);
    EXPECT_EQ(shortcutChanges, 1);
    EXPECT_EQ(settings.value(QStringLiteral("trigger")).toString(), QStringLiteral("rightOption"));
    // Lets queued work run before the new title is looked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Right Option")));
    // isVisibleTo() asks whether the picker would show if the dialog did, so the check needs no
    // window on screen.
    EXPECT_TRUE(s.triggerPicker()->isVisibleTo(&s)) << "the picker stays open after a change";

    model.setMessage(QStringLiteral("Couldn’t change it."));
    EXPECT_TRUE(setup->texts().contains(QStringLiteral("Couldn’t change it.")));
    model.setPhase(Phase::recording);
    EXPECT_FALSE(setup->texts().contains(QStringLiteral("Couldn’t change it."))) << "hidden during a practice take";
}

TEST(SetupFocusRestoration, BringsBackOnlyAWindowStillOpenAndShown)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    SetupFocusRestoration shown(window.get());
    EXPECT_TRUE(shown.restore());

    window->hide();
    EXPECT_FALSE(shown.restore()) << "a hidden window stays hidden";

    // Once the window began closing it never comes back, even if it is shown again.
    window->show();
    // Created before close() so that it witnesses the closing. The window is then shown again,
    // which means visibility alone would allow a restore and only the remembered close refuses it.
    SetupFocusRestoration closing(window.get());
    window->close();
    window->show();
    EXPECT_TRUE(closing.closed());
    EXPECT_FALSE(closing.restore());

    SetupFocusRestoration orphan(window.get());
    // Destroys the window while orphan still refers to it; restore() must notice and answer false.
    window.reset();
    EXPECT_FALSE(orphan.restore());
}

} // namespace
} // namespace tessary::test
