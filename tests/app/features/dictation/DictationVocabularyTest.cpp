#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/DictationSettingsModule.h"
#include "Tessary/api/DictationVocabularyAPI.h"
#include "Tessary/features/dictation/DictationVocabularyScreen.h"
#include "Tessary/features/dictation/DictationVocabularyStore.h"
#include "Tessary/features/dictation/ui/DictationVocabularyView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/app/features/settings/SettingsFixture.h"
#include "tests/app/features/dictation/ShownTexts.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessary::test {
namespace {

using Area = DictationVocabularyStore::Area;

// The vocabulary against the stand-in: an account signed in, a client, and a model whose token
// the test switches at will.
class Vocabulary : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        token = signIn();
        // The backend files its word lists under the user, not the token, so the id is resolved
        // once here and stays usable after a test changes the token.
        user = *server->accounts().userForToken(*token);
        api = std::make_unique<DictationVocabularyAPI>(*client);
        // The lambda reads the member each time it is called, so assigning or resetting token in a
        // test changes the account the store sees from that moment on.
        model = std::make_unique<DictationVocabularyStore>(api.get(), [this] { return token; });
    }
    standin::DictationSettingsModule& backend() { return server->module<standin::DictationSettingsModule>(); }
    static QByteArray path() { return standin::DictationSettingsModule::vocabularyPath; }
    int requests(const QByteArray& method) const { return requestCount(method, path()); }
    // Puts the words straight into the backend and then loads them, so the model starts from a
    // confirmed list without having sent a PUT. The ASSERT returns from this helper alone; the
    // calling test goes on after a failure here.
    void loaded(const std::vector<QString>& words = {})
    {
        backend().setWords(user, words);
        runTask(model->load());
        ASSERT_TRUE(model->loaded());
    }
    // Adds a word through the editor, as the screen does.
    void add(const QString& word)
    {
        // Passing nullopt opens the editor for a new word, while passing a word edits that one.
        // commitWord starts the save and returns before the answer, so callers wait with idle()
        // before they look at the list.
        model->beginEditing(std::nullopt);
        model->setWord(word);
        model->commitWord();
    }
    // True once neither a load nor a save is under way. Use it inside ASSERT_TRUE, since a false
    // result means the wait gave up and later checks would read a half-finished state.
    bool idle()
    {
        return waitUntil([&] { return !model->busy(); });
    }

    // An empty optional stands for being signed out.
    std::optional<QString> token;
    QUuid user;
    std::unique_ptr<DictationVocabularyAPI> api;
    // Holds a raw pointer to api, so it is declared after it: members are destroyed in reverse
    // order and the store goes first.
    std::unique_ptr<DictationVocabularyStore> model;
};

TEST_F(Vocabulary, ShowsOnlyWhatTheBackendConfirmedAndKeepsItOnTheBackend)
{
    // The backend has no words for this user yet, so the load succeeds with an empty list. That is
    // a different area from notLoaded, which a failed first load gives.
    runTask(model->load());
    EXPECT_EQ(model->area(), Area::empty);
    EXPECT_EQ(model->status(), QStringLiteral("Up to date"));
    EXPECT_EQ(model->addTitle(), QStringLiteral("Add your first word"));
    EXPECT_TRUE(model->addIsPrimary());

    backend().holdNext("PUT");
    add(QStringLiteral("Tessary"));
    // The editor closes as soon as the word is committed, not when the backend answers.
    EXPECT_FALSE(model->editing());
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->status(), QStringLiteral("Saving…"));
    EXPECT_FALSE(model->addEnabled());
    // busy() turns true before the request reaches the backend. Waiting for the held request means
    // the empty list below is observed while the backend really has the word in hand.
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    EXPECT_TRUE(model->words().empty()) << "nothing shows before the backend confirms";
    backend().release();
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("Tessary")});
    EXPECT_EQ(model->countHeader(), QStringLiteral("1 word"));
    EXPECT_EQ(model->status(), QStringLiteral("Up to date"));
    EXPECT_EQ(model->addTitle(), QStringLiteral("Add a word"));
    EXPECT_FALSE(model->addIsPrimary());

    // The list lives on the backend: a new screen reads it back.
    DictationVocabularyStore next(api.get(), [this] { return token; });
    runTask(next.load());
    EXPECT_EQ(next.words(), std::vector<QString>{QStringLiteral("Tessary")});
    EXPECT_EQ(backend().words(user), std::vector<QString>{QStringLiteral("Tessary")});
    // The answer, not the request, is what shows: the backend's order and spelling.
    add(QStringLiteral("Nora"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->countHeader(), QStringLiteral("2 words"));
}

TEST_F(Vocabulary, AFailedSaveLocksEveryChangeUntilALoadSucceeds)
{
    loaded({QStringLiteral("Nora")});
    // Fails a single PUT; requests after it are answered normally again.
    backend().failNext("PUT");
    add(QStringLiteral("Tessary"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("Nora")});
    EXPECT_TRUE(model->saveFailed());
    EXPECT_EQ(model->noticeTitle(), QStringLiteral("Couldn’t save"));
    EXPECT_EQ(model->noticeMessage(), DictationVocabularyStore::saveFailureMessage());
    EXPECT_EQ(model->noticeButton(), QStringLiteral("Refresh words"));
    // While a notice is up there is no status line at all, rather than an empty text.
    EXPECT_EQ(model->status(), std::nullopt);
    EXPECT_FALSE(model->addEnabled());
    EXPECT_FALSE(model->rowsEnabled());

    // Locked: no editor, no delete, nothing sent.
    const int puts = requests("PUT");
    model->beginEditing(QStringLiteral("Nora"));
    EXPECT_FALSE(model->editing());
    model->deleteWord(QStringLiteral("Nora"));
    model->deleteAt({0});
    EXPECT_EQ(requests("PUT"), puts);

    // A failed refresh keeps the lock and says so again.
    backend().failNext("GET");
    // retry() asks for the list again; it does not resend the word that failed. With this GET
    // failing too, the notice must stay the one about saving and not turn into the milder
    // "Couldn’t refresh", which leaves editing open.
    model->retry();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->saveFailed());
    EXPECT_EQ(model->noticeTitle(), QStringLiteral("Couldn’t save"));
    EXPECT_EQ(model->noticeMessage(), DictationVocabularyStore::saveFailureMessage());

    model->retry();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(model->saveFailed());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->status(), QStringLiteral("Up to date"));
    EXPECT_TRUE(model->addEnabled());
    // A delete that goes through shows that the lock is really lifted, not just that the notice is
    // gone.
    model->deleteWord(QStringLiteral("Nora"));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->words().empty());

    // A save cut short while the account stays locks the same way.
    backend().holdNext("PUT");
    add(QStringLiteral("Tessary"));
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    // The request is dropped on the client side while the backend still holds it, and the token is
    // unchanged. The model gets no answer to rely on, so it has to lock just as after an error
    // answer.
    client->abortRequests();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->saveFailed());
    EXPECT_EQ(model->noticeMessage(), DictationVocabularyStore::saveFailureMessage());
    EXPECT_TRUE(model->words().empty());
    // Lets go of the request the backend is still holding, now that the checks are done.
    backend().release();
}

TEST_F(Vocabulary, LoadFailuresSayWhatIsShown)
{
    // No load has succeeded yet, so there is nothing to fall back on: the area is notLoaded and
    // adding is disabled.
    backend().failNext("GET", 503);
    runTask(model->load());
    EXPECT_EQ(model->area(), Area::notLoaded);
    EXPECT_EQ(model->noticeTitle(), QStringLiteral("Couldn’t load vocabulary"));
    EXPECT_EQ(model->noticeMessage(), QStringLiteral("Check your connection and try again."));
    EXPECT_EQ(model->noticeButton(), QStringLiteral("Try again"));
    EXPECT_FALSE(model->addEnabled());

    // One good load comes between the two failures. From then on a failed load keeps the last list
    // on show and leaves adding and the rows enabled, unlike a failed save.
    backend().setWords(user, {QStringLiteral("Nora")});
    runTask(model->load());
    backend().failNext("GET");
    runTask(model->load());
    EXPECT_EQ(model->area(), Area::list);
    EXPECT_EQ(model->noticeTitle(), QStringLiteral("Couldn’t refresh"));
    EXPECT_EQ(model->noticeMessage(), QStringLiteral("Showing your last loaded words."));
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("Nora")});
    EXPECT_TRUE(model->addEnabled());
    EXPECT_TRUE(model->rowsEnabled());

    // An answer that is not the record fails the same way.
    server->script("GET", QString::fromLatin1(path()), {.status = 200, .body = R"({"words":["a",1]})"});
    runTask(model->load());
    EXPECT_EQ(model->noticeTitle(), QStringLiteral("Couldn’t refresh"));
}

TEST_F(Vocabulary, TheTokenIsTheGenerationOfEveryRequest)
{
    loaded({QStringLiteral("Nora")});
    // Signs in a second account up front, so that its token can be swapped in while a request is
    // held.
    const QString other = server->accounts().signIn(QStringLiteral("+15550100"));

    // A load answered after an account switch: only the in-flight flag clears.
    backend().holdNext("GET");
    // The new list makes the late answer distinguishable: if the model accepted it, the words
    // would read "Changed" instead of "Nora".
    backend().setWords(user, {QStringLiteral("Changed")});
    model->retry();
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    token = other;
    backend().release();
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("Nora")});
    EXPECT_EQ(model->error(), std::nullopt);

    // A failing save answered for another account sets no lock.
    token = server->accounts().signIn(QStringLiteral("+15551234567"));
    // Both settings meet in the same PUT: it is held first and fails once released. The token
    // changes in between, so the failure belongs to an account that is no longer current.
    backend().holdNext("PUT");
    backend().failNext("PUT");
    add(QStringLiteral("Tessary"));
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    token = other;
    backend().release();
    ASSERT_TRUE(idle());
    // The saving flag has to clear even though the result is ignored; otherwise the model would
    // stay busy and block the next account.
    EXPECT_FALSE(model->saving());
    EXPECT_FALSE(model->saveFailed());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("Nora")});

    // Signed out: nothing is asked and nothing changes.
    token.reset();
    // Both counts are taken after the sign-out, so a single request sent by the load or the delete
    // would show as a difference.
    const int gets = requests("GET"), puts = requests("PUT");
    runTask(model->load());
    model->deleteWord(QStringLiteral("Nora"));
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(requests("GET"), gets);
    EXPECT_EQ(requests("PUT"), puts);
}

TEST_F(Vocabulary, OneRequestAtATimeAndNoReloadUnderAnOpenEditor)
{
    loaded({QStringLiteral("Nora")});
    backend().holdNext("PUT");
    model->deleteWord(QStringLiteral("Nora"));
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    // Taken once the held PUT has arrived, so a rise could come only from the load, the delete or
    // the editor call that follow. None of these is queued for later either: the counts are exact
    // again after the release.
    const int gets = requests("GET"), puts = requests("PUT");
    runTask(model->load());
    model->deleteAt({0});
    model->beginEditing(std::nullopt);
    EXPECT_FALSE(model->editing());
    EXPECT_EQ(requests("GET"), gets);
    EXPECT_EQ(requests("PUT"), puts);
    backend().release();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->words().empty());

    model->beginEditing(std::nullopt);
    // With the editor open, a reload could replace the list underneath the word being edited, so
    // this call sends nothing. After cancelEditing() the same call sends exactly one GET.
    model->sceneBecameActive();
    EXPECT_EQ(requests("GET"), gets) << "the window coming to the front reloads only without the editor";
    model->cancelEditing();
    model->sceneBecameActive();
    ASSERT_TRUE(idle());
    EXPECT_EQ(requests("GET"), gets + 1);
}

TEST_F(Vocabulary, EditorAndLimitRules)
{
    // Characters are what the user sees.
    const QString combining = QStringLiteral("e\u0301");
    // Three emoji joined by two zero-width joiners: eight UTF-16 units shown as one character.
    // Eighty of them are 640 units and are allowed, which a limit on QString::size() would refuse.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        QString word;
        bool saves;
        qsizetype count;
    };
    // The count takes the word as typed, spaces included: "  \n " counts 4 and " Tessary " counts
    // 9. Whether it can be saved depends on two further things: at most 80 characters, and
    // something other than white space.
    const Case cases[] = {
        {QString(80, u'a'), true, 80},          {QString(81, u'a'), false, 81},
        {combining.repeated(80), true, 80},     {family.repeated(80), true, 80},
        {family.repeated(81), false, 81},       {QStringLiteral("  \n "), false, 4},
        {QStringLiteral(" Tessary "), true, 9}, {QString(), false, 0},
    };
    for (const Case& c : cases) {
        model->setWord(c.word);
        EXPECT_EQ(model->saveEnabled(), c.saves) << c.word.size();
        EXPECT_EQ(model->characterCount(), c.count) << c.word.size();
    }
    model->setWord(QString(81, u'a'));
    EXPECT_EQ(model->counterText(), QStringLiteral("81 / 80 characters"));

    // The word limit: 99 allow one more, 100 do not; editing still works at 100.
    std::vector<QString> many;
    // Builds w0 to w98, which is 99 words. Adding w99 brings the list to 100 and closes the add
    // button.
    for (int i = 0; i < 99; ++i)
        many.push_back(QStringLiteral("w%1").arg(i));
    loaded(many);
    EXPECT_TRUE(model->addEnabled());
    EXPECT_EQ(model->addHint(), QStringLiteral("Add a name or term"));
    add(QStringLiteral("w99"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words().size(), 100u);
    EXPECT_FALSE(model->addEnabled());
    EXPECT_EQ(model->addHint(), QStringLiteral("You can save up to 100 words."));
    model->beginEditing(QStringLiteral("w0"));
    EXPECT_TRUE(model->editing());
    EXPECT_EQ(model->editorTitle(), QStringLiteral("Edit Word"));
    model->cancelEditing();

    // What is sent: the whole list, words as typed, duplicates kept, an unchanged edit resent.
    loaded({QStringLiteral("Nora"), QStringLiteral("Tessary")});
    // The word is committed without a change, and a PUT still goes out. lastBody shows that it
    // carries the full list in its order, not just the edited word.
    model->beginEditing(QStringLiteral("Nora"));
    model->commitWord();
    ASSERT_TRUE(idle());
    EXPECT_EQ(lastBody("PUT", path()), QByteArray(R"({"words":["Nora","Tessary"]})"));
    // " Nora " with its spaces is neither trimmed nor merged with "Nora", and the plain "Nora"
    // added next becomes a second copy at the end.
    add(QStringLiteral(" Nora "));
    ASSERT_TRUE(idle());
    add(QStringLiteral("Nora"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(), (std::vector<QString>{QStringLiteral("Nora"), QStringLiteral("Tessary"),
                                                    QStringLiteral(" Nora "), QStringLiteral("Nora")}));
    // An edit of a word replaces every copy of it; canonically equal spellings are the same word.
    loaded({QStringLiteral("Caf\u00e9"), QStringLiteral("x"), QStringLiteral("Cafe\u0301")});
    model->beginEditing(QStringLiteral("Caf\u00e9"));
    model->setWord(QStringLiteral("Coffee"));
    model->commitWord();
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(),
              (std::vector<QString>{QStringLiteral("Coffee"), QStringLiteral("x"), QStringLiteral("Coffee")}));
    model->setListEditMode(true);
    // Both indices refer to the list as it was before the delete. Removing 0 first and then
    // applying 2 to the shortened list would miss the last entry.
    model->deleteAt({0, 2});
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->words(), std::vector<QString>{QStringLiteral("x")});
    EXPECT_TRUE(model->listEditMode());
    model->deleteAt({0});
    ASSERT_TRUE(idle());
    EXPECT_FALSE(model->listEditMode()) << "an emptied list leaves edit mode";
}

TEST_F(Vocabulary, AHugeListFromTheBackendShowsAsSentWhileEditsStayGated)
{
    // 3000 words of 200 letters plus a number break both limits, the 100 words and the 80
    // characters. The limits gate what the user may add or save, not what a load accepts.
    std::vector<QString> huge;
    for (int i = 0; i < 3000; ++i)
        huge.push_back(QString(200, QChar(u'a' + i % 26)) + QString::number(i));
    loaded(huge);
    EXPECT_EQ(model->words(), huge);
    EXPECT_FALSE(model->addEnabled());
    // The first word is 200 letters plus the digit 0, so 201 characters, and cannot be saved again
    // unchanged.
    model->beginEditing(huge.front());
    EXPECT_FALSE(model->saveEnabled());
}

// ---- the screen ----

TEST_F(Vocabulary, ScreenAddsAWordAndShowsItOnceSaved)
{
    // The unique_ptr destroys the page when the test body ends, before the fixture takes down the
    // state, API and host that the page was given.
    std::unique_ptr<DictationVocabularyView> page(DictationVocabularyScreen::page(state.get(), api.get(), host.get()));
    DictationVocabularyView& view = *page;
    host->resize(700, 900);
    view.resize(700, 900);
    host->show();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return shownTexts(&view).contains(QStringLiteral("Your words,\nunderstood.")); }));
    auto* add = view.findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->kind(), MiniDesignActionKind::primary);
    add->click();
    ASSERT_TRUE(view.editor());
    EXPECT_EQ(view.editor()->windowTitle(), QStringLiteral("Add Word"));
    // The field is still empty, and an empty word cannot be saved.
    EXPECT_FALSE(view.editor()->saveButton()->isEnabled());
    QTest::keyClicks(view.editor()->field(), QStringLiteral("Tessary"));
    EXPECT_EQ(view.editor()->counter()->text(), QStringLiteral("7 / 80 characters"));
    backend().holdNext("PUT");
    QTest::keyClick(view.editor()->field(), Qt::Key_Return);
    // The PUT is held, so the editor has closed on Return alone. Until the release the page shows
    // the saving status and no row.
    EXPECT_FALSE(view.editor());
    ASSERT_TRUE(waitUntil([&] { return shownTexts(&view).contains(QStringLiteral("Saving…")); }));
    EXPECT_TRUE(view.wordRows().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    backend().release();
    ASSERT_TRUE(waitUntil([&] { return shownTexts(&view).contains(QStringLiteral("1 word")); }));
    EXPECT_EQ(view.wordRows().size(), 1);
    const QStringList texts = shownTexts(&view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Tessary")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 word")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Up to date")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your vocabulary")));
    // Looked up again instead of going through the earlier pointer, so the check holds whether or
    // not the view replaced its button.
    EXPECT_EQ(view.findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->kind(),
              MiniDesignActionKind::secondary);

    // A row opens the editor on its word; Escape closes it and changes nothing.
    view.wordRows().first()->click();
    ASSERT_TRUE(view.editor());
    EXPECT_EQ(view.editor()->windowTitle(), QStringLiteral("Edit Word"));
    EXPECT_EQ(view.editor()->field()->text(), QStringLiteral("Tessary"));
    view.editor()->cancelButton()->click();
    // The store and the view have to agree: the editing flag is cleared and the dialog is gone.
    EXPECT_FALSE(view.store().editing());
    EXPECT_FALSE(view.editor());
}

TEST_F(Vocabulary, ScreenAfterAFailedSaveOffersOnlyTheRefresh)
{
    backend().setWords(user, {QStringLiteral("Nora")});
    std::unique_ptr<DictationVocabularyView> page(DictationVocabularyScreen::page(state.get(), api.get(), host.get()));
    DictationVocabularyView& view = *page;
    host->show();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.wordRows().size() == 1; }));
    // Armed only after the first row is visible, so the page has already loaded and the failure
    // hits the save below.
    backend().failNext("PUT");
    view.findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->click();
    ASSERT_TRUE(view.editor());
    QTest::keyClicks(view.editor()->field(), QStringLiteral("Tessary"));
    view.editor()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shownTexts(&view).contains(QStringLiteral("Couldn’t save")); }));
    // The rejected word must not appear anywhere on the page, neither as a row nor as leftover
    // editor text.
    EXPECT_FALSE(shownTexts(&view).contains(QStringLiteral("Tessary")));
    EXPECT_FALSE(view.findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->isEnabled());
    EXPECT_FALSE(view.wordRows().first()->isEnabled());
    auto* retry = view.findChild<QPushButton*>(QStringLiteral("vocabulary.retry"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), QStringLiteral("Refresh words"));
    // This GET is not armed to fail, so it succeeds, clears the lock and enables the add button
    // again.
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return shownTexts(&view).contains(QStringLiteral("Up to date")); }));
    EXPECT_TRUE(view.findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->isEnabled());
}

} // namespace
} // namespace tessary::test
