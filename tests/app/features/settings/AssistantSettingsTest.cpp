#include "Tessary/features/settings/AssistantPreferencesRequests.h"
#include "Tessary/features/settings/AssistantSettingsScreen.h"
#include "Tessary/features/settings/AssistantSettingsStore.h"
#include "Tessary/features/settings/ui/AssistantSettingsView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "tests/app/features/settings/SettingsFixture.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

namespace tessary::test {
namespace {

// The four arguments are plain C strings, so swapped ones still compile; the order is name,
// colour, voice, live voice. The name is read as UTF-8, the other three as Latin-1.
AssistantPreferences preferences(const char* name, const char* color, const char* voice, const char* live)
{
    AssistantPreferences p;
    p.name = QString::fromUtf8(name);
    p.color = QString::fromLatin1(color);
    p.voice_id = QString::fromLatin1(voice);
    p.live_voice_id = QString::fromLatin1(live);
    return p;
}

TEST(AssistantPreferencesPatch, SendsOnlyWhatChangedAndAPairAsOneVoice)
{
    // The default-constructed value plays the saved state. The rows below rely on its defaults
    // being Quibb, green and the Cedar voice pair: the first row differs from it just in colour
    // and so yields a body with colour alone. Changing a default changes the expected JSON of
    // several rows.
    const AssistantPreferences base;
    struct Case {
        AssistantPreferences next;
        bool confirm;
        const char* json;
    };
    // Two rows need care. Spaces around the saved name are sent as a change, yet count as no
    // rename, so that row passes without confirmation. Changing both voices to the Marin pair
    // collapses into one shared_voice_id, while a change to one voice keeps its own key.
    const Case cases[] = {
        {preferences("Quibb", "blue", "openai-Cedar", "cedar"), false, R"({"color":"blue"})"},
        {preferences("Juniper", "green", "openai-Cedar", "cedar"), true,
         R"({"confirm_session_reset":true,"name":"Juniper"})"},
        {preferences("  Quibb ", "green", "openai-Cedar", "cedar"), false, R"({"name":"  Quibb "})"},
        {preferences("Quibb", "green", "openai-Marin", "marin"), false, R"({"shared_voice_id":"marin"})"},
        {preferences("Quibb", "green", "11labs-aria", "cedar"), false, R"({"voice_id":"11labs-aria"})"},
        {preferences("Quibb", "green", "openai-Cedar", "marin"), false, R"({"live_voice_id":"marin"})"},
        {base, false, R"({})"},
    };
    for (const Case& c : cases) {
        const AssistantPreferencesPatch patch = AssistantPreferencesPatch::make(c.next, base, c.confirm);
        EXPECT_EQ(json::encode(patch).toObject(), QJsonDocument::fromJson(c.json).object()) << c.json;
    }
    // A real rename with confirm false throws before any patch exists; the second row above makes
    // the same change with confirm true.
    EXPECT_THROW(AssistantPreferencesPatch::make(preferences("Juniper", "green", "openai-Cedar", "cedar"), base, false),
                 AssistantPreferencesSaveError);
}

class AssistantSettings : public SettingsFixture {
protected:
    // Hands out raw pointers into the fixture, so a store built from them must go before the
    // fixture's members do. The tests keep their stores as locals, which end with the test body.
    AssistantSettingsStore::Services services() { return {state.get(), store.get(), client.get()}; }
};

TEST_F(AssistantSettings, LoadsSavesAColourAndARenameResetsTheMainChat)
{
    const QString token = signIn();
    AssistantSettingsStore model(services());
    runTask(model.load());
    ASSERT_TRUE(model.loaded());
    EXPECT_EQ(model.voices().size(), 13u);
    EXPECT_EQ(model.voiceButtonTitle(), QStringLiteral("Choose voice · Cedar"));
    EXPECT_EQ(model.caption(), QStringLiteral("All changes saved"));

    // A colour alone needs no confirmation and sends only the colour.
    model.setDraftColor(QStringLiteral("amber"));
    EXPECT_TRUE(model.dirty());
    bool asked = false;
    // The flag is not reset between the two saves: it must still be false after the colour save
    // and true after the rename further down.
    QObject::connect(&model, &AssistantSettingsStore::nameConfirmationRequested, [&] { asked = true; });
    model.saveTapped();
    ASSERT_TRUE(processEventsUntil([&] { return !model.saving() && !model.dirty(); }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(QJsonDocument::fromJson(lastBody("PATCH", "/auth/assistant-preferences")).object(),
              QJsonObject({{"color", "amber"}}));
    EXPECT_EQ(state->assistantPreferences().color, QStringLiteral("amber"));

    // The chat has history; a confirmed rename empties it, here and at the backend.
    runTask(store->start(token));
    ASSERT_TRUE(processEventsUntil([&] { return store->canSend(); }));
    runTask(store->send(QStringLiteral("hello"), {}, QUuid::createUuid(), std::nullopt));
    // At least two messages must exist here, or the empty list checked after the rename would
    // prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return store->messages().size() >= 2; }));
    const qint64 resets = state->conversationResetVersion();
    model.setDraftName(QStringLiteral("  Juniper "));
    model.saveTapped();
    EXPECT_TRUE(asked);
    EXPECT_EQ(requestCount("PATCH", "/auth/assistant-preferences"), 1) << "nothing is sent before the answer";
    // Stands for a yes to the question. The draft still has its surrounding spaces; the saved and
    // backend names come out trimmed.
    runTask(model.save(true));
    EXPECT_EQ(model.saved().name, QStringLiteral("Juniper"));
    EXPECT_EQ(state->assistantPreferences().name, QStringLiteral("Juniper"));
    EXPECT_EQ(state->conversationResetVersion(), resets + 1);
    // The reset is followed by a fresh connection, so the messages are read once the chat is
    // connected.
    ASSERT_TRUE(processEventsUntil([&] { return store->isConnected(); }));
    EXPECT_TRUE(store->messages().empty());
    EXPECT_EQ(model.caption(), QStringLiteral("All changes saved"));
}

TEST_F(AssistantSettings, FailuresKeepTheDraftAndAnswersForAnotherAccountAreDropped)
{
    signIn();
    AssistantSettingsStore model(services());
    server->script("GET", QStringLiteral("/auth/assistant-voices"), {.status = 500});
    server->script("GET", QStringLiteral("/auth/assistant-live-voices"), {.status = 500});
    runTask(model.load());
    ASSERT_TRUE(model.loaded()) << "a failed voice list never stops the form";
    EXPECT_EQ(model.voiceError(), QString::fromLatin1(AssistantSettingsStore::voicesFailedText));
    EXPECT_EQ(model.liveVoiceError(), QString::fromLatin1(AssistantSettingsStore::liveVoicesFailedText));

    // A rename without the word is refused before anything is sent.
    model.setDraftName(QStringLiteral("Juniper"));
    runTask(model.save(false));
    EXPECT_EQ(model.error(), QString::fromLatin1(AssistantSettingsStore::saveFailedText));
    EXPECT_EQ(requestCount("PATCH", "/auth/assistant-preferences"), 0);
    EXPECT_TRUE(model.dirty());

    // A change answered after the account switched is dropped: the other account keeps its value.
    model.setDraftName(QStringLiteral("Quibb"));
    model.setDraftColor(QStringLiteral("blue"));
    server->script("PATCH", QStringLiteral("/auth/assistant-preferences"), {.delayMs = 150});
    // The task is held instead of run to its end here, so that the account can change before it
    // finishes.
    auto pending = model.save(false);
    signIn(QStringLiteral("+15550000002"));
    runTask(std::move(pending));
    EXPECT_FALSE(model.saving());
    // Green is the new account's own colour; blue must not reach it. The error from the refused
    // rename is gone too, and the dropped answer adds none.
    EXPECT_EQ(state->assistantPreferences().color, QStringLiteral("green"));
    EXPECT_FALSE(model.error());

    // Voice lists answered after the account switched are dropped, and the second list is not asked for.
    AssistantSettingsStore voicing(services());
    server->script("GET", QStringLiteral("/auth/assistant-voices"), {.delayMs = 150});
    // The load() above already asked for this list, so the check compares against a count taken
    // now instead of zero.
    const int liveAsked = requestCount("GET", "/auth/assistant-live-voices");
    auto listing = voicing.loadVoices(*state->token());
    signIn(QStringLiteral("+15550000003"));
    runTask(std::move(listing));
    EXPECT_TRUE(voicing.voices().empty());
    EXPECT_FALSE(voicing.voiceError());
    EXPECT_EQ(requestCount("GET", "/auth/assistant-live-voices"), liveAsked);

    // A load that fails says so and offers to try again.
    server->script("GET", QStringLiteral("/auth/assistant-preferences"), {.status = 500});
    AssistantSettingsStore failing(services());
    runTask(failing.load());
    EXPECT_FALSE(failing.loaded());
    EXPECT_EQ(failing.error(), QString::fromLatin1(AssistantSettingsStore::loadFailedText));
}

TEST_F(AssistantSettings, ScreenShowsTheFormGuardsUnsavedEditsAndAsksBeforeARename)
{
    signIn();
    host->resize(700, 800);
    // The view has both a unique_ptr and a parent. The pointer is a local, so it deletes the view
    // while the host still lives, and the host then no longer lists it as a child.
    const std::unique_ptr<AssistantSettingsView> screen(
        makeAssistantSettingsScreen({state.get(), store.get(), client.get()}, host.get()));
    AssistantSettingsView& view = *screen;
    host->show();
    // The form and the voice lists finish separately, so both are awaited.
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->loaded() && !view.model()->loadingVoices(); }));
    EXPECT_TRUE(view.loadingView()->isHidden());
    EXPECT_EQ(view.headerTitle()->text(), QStringLiteral("Quibb"));
    EXPECT_FALSE(view.saveButton()->isEnabled());

    QTest::keyClicks(view.nameField(), QStringLiteral("!"));
    EXPECT_FALSE(view.nameRule()->isHidden()) << "the rule shows while the name breaks it";
    EXPECT_FALSE(view.saveButton()->isEnabled());
    view.nameField()->clear();
    QTest::keyClicks(view.nameField(), QStringLiteral("Juniper"));
    EXPECT_TRUE(view.nameRule()->isHidden());
    EXPECT_EQ(view.headerTitle()->text(), QStringLiteral("Juniper"));
    EXPECT_EQ(view.captionLine()->text(), QStringLiteral("You have unsaved changes"));
    // allowsBack() does more than answer: with a dirty draft it returns false and also opens the
    // discard question read next.
    EXPECT_FALSE(view.allowsBack());
    ASSERT_TRUE(view.question());
    EXPECT_EQ(view.question()->text(), QStringLiteral("Discard unsaved changes?"));
    view.question()->buttons().last()->click(); // keep editing

    view.saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.question() != nullptr; }));
    EXPECT_EQ(view.question()->text(), QStringLiteral("Start a new chat?"));
    {
        // The whole message shows, each action's title on one line, over the dimmed window.
        KitAlert* rename = view.question();
        ASSERT_TRUE(processEventsUntil([&] { return rename->isVisible(); }));
        const auto* message = rename->findChild<QLabel*>(QStringLiteral("alert-message"));
        ASSERT_TRUE(message);
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_TRUE(rename->actionsStacked());
        for (const QAbstractButton* action : rename->buttons())
            EXPECT_LE(action->sizeHint().width(), action->width()) << action->text().toStdString();
        ASSERT_TRUE(rename->scrim());
        EXPECT_TRUE(rename->scrim()->isVisible());
        EXPECT_EQ(rename->scrim()->geometry(), host->rect());
    }
    // Button order differs between the two questions: here the first cancels and the last
    // confirms, while in the discard question the last keeps editing.
    view.question()->buttons().first()->click(); // cancel
    EXPECT_EQ(requestCount("PATCH", "/auth/assistant-preferences"), 0);
    view.saveButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.question() != nullptr; }));
    view.question()->buttons().last()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->saving() && !view.model()->dirty(); }));
    EXPECT_EQ(state->assistantPreferences().name, QStringLiteral("Juniper"));
    EXPECT_TRUE(view.allowsBack());

    view.swatch(QStringLiteral("lavender"))->click();
    EXPECT_TRUE(view.swatch(QStringLiteral("lavender"))->isChecked());
    EXPECT_TRUE(view.saveButton()->isEnabled());
}

} // namespace
} // namespace tessary::test
