#include "Tessary/api/QuilletAPI.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/DictationSettingsModule.h"
#include "Tessary/api/DictationVocabularyAPI.h"
#include "Tessary/app/QuilletIntegration.h"
#include "Tessary/app/SettingsRoutes.h"
#include "Tessary/features/dictation/DesktopGlobalDictation.h"
#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/features/dictation/QuilletTryStyles.h"
#include "Tessary/features/dictation/ui/DictationVocabularyView.h"
#include "Tessary/features/dictation/ui/KeyboardReadyView.h"
#include "Tessary/features/dictation/ui/QuilletActivationIllustration.h"
#include "Tessary/features/dictation/ui/QuilletSettingsView.h"
#include "Tessary/features/dictation/ui/QuilletTryStylesView.h"
#include "Tessary/features/settings/SettingsScreens.h"
#include "Tessary/features/settings/ui/SettingsDestinationView.h"
#include "Tessary/features/settings/ui/SettingsSheetView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/app/features/dictation/QuilletModelFixture.h"
#include "tests/app/features/settings/SettingsFixture.h"
#include "tests/app/features/dictation/ShownTexts.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tessary::test {
namespace {

// The dictation settings against the stand-in: a signed-in, admitted account, the dictation model
// on it, and the settings routes building the dictation pages from that model.
class DictationSettings : public SettingsFixture {
protected:
    // Builds from the inside out: account, model on that account, routes that make pages from the
    // model, and last the navigation stack that asks the routes for pages. The sign-in comes first
    // because the user id is looked up by its token.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        token = signIn();
        user = *server->accounts().userForToken(token);
        state->setAccessAllowed(true);
        state->setHasCompletedOnboarding(true);
        QuilletModelServices services;
        quilletAPI = std::make_shared<QuilletAPI>(baseUrl, nullptr);
        services.api = quilletAPI;
        services.defaults = settings.get();
        services.bridge.emplace(dir.path() + QStringLiteral("/QuilletBridge"), [] {});
        services.analytics = std::make_shared<QuilletAnalytics>([this](const QJsonArray&) {
            ++flushes;
            return true;
        });
        services.files = QuilletPrivateStore::open(dir.path() + QStringLiteral("/QuilletDictations"));
        services.audio = std::make_shared<FakeCapture>();
        services.clock = &clock;
        model = std::make_unique<QuilletModel>(std::move(services));
        // The last argument admits the account to dictation; a later test passes false to have a
        // save refused.
        runTask(model->updateAccount(token, user, true));
        vocabulary = std::make_unique<DictationVocabularyAPI>(*client);
        // Routes are installed for the whole process, not per stack. The dictation lambda captures
        // this and reads model when a page is built.
        SettingsRoutes::install(
            {.companionRow = {},
             .dictation = [this](SettingsDestination d,
                                 QWidget* parent) { return quilletSettingsPage(d, model.get(), nullptr, parent); },
             .vocabulary = vocabulary.get()});
        stack = new NavigationStack(
            makeSettingsScreen(
                SettingsServices{.appState = state.get(), .clock = &clock, .bundle = {}, .companionRow = {}}),
            [](const NavigationEntry& entry, QWidget* parent) {
                return SettingsRoutes::page(std::get<SettingsDestination>(entry), parent);
            },
            NavigationStack::Bar::always, host.get());
        host->resize(700, 900);
        stack->resize(700, 900);
        host->show();
    }
    // Order matters. The routes go first because their lambda points at this fixture. The host
    // goes next and takes the stack and its pages with it, since those pages hold the raw model
    // pointer; after that the model can be freed. Using stack after host.reset() would read freed
    // memory.
    void TearDown() override
    {
        SettingsRoutes::install({});
        host.reset();
        model.reset();
        SettingsFixture::TearDown();
    }
    // Pages sit inside a SettingsDestinationView, so the content is unwrapped first. A different
    // wrapper or content type gives null, which the tests assert on.
    template <typename T>
    T* top() const
    {
        auto* page = qobject_cast<SettingsDestinationView*>(stack->topPage());
        return page ? qobject_cast<T*>(page->content()) : nullptr;
    }
    standin::DictationSettingsModule& backend() { return server->module<standin::DictationSettingsModule>(); }

    // The model's services hold the address of this clock. It is declared ahead of model and so
    // destroyed after it.
    ManualClock clock;
    QString token;
    QUuid user;
    std::shared_ptr<QuilletAPI> quilletAPI;
    std::unique_ptr<QuilletModel> model;
    std::unique_ptr<DictationVocabularyAPI> vocabulary;
    NavigationStack* stack = nullptr;
    int flushes = 0;
};

TEST_F(DictationSettings, SettingsDictationVocabularyAddsAWordOnceTheBackendSavedIt)
{
    // The root page is the hub itself, without the wrapper that top() expects, hence the direct
    // cast.
    auto* hub = qobject_cast<SettingsSheetView*>(stack->rootPage());
    ASSERT_TRUE(hub);
    hub->row(SettingsDestination::quillet)->click();
    auto* settingsView = top<QuilletSettingsView>();
    ASSERT_TRUE(settingsView);
    EXPECT_EQ(stack->title(), QStringLiteral("Dictation"));
    // Found by identifier, announced by what the row says.
    const std::pair<const char*, const char*> rows[] = {{"quillet.recents", "Recent Dictations"},
                                                        {"quillet.styles", "Writing Style"},
                                                        {"quillet.vocabulary", "Vocabulary"},
                                                        {"quillet.help", "Privacy & Help"}};
    for (const auto& [id, name] : rows) {
        QAbstractButton* row = settingsView->row(QString::fromLatin1(id));
        ASSERT_TRUE(row) << id;
        EXPECT_EQ(row->accessibleName(), QString::fromUtf8(name)) << id;
    }
    const QStringList texts = shownTexts(settingsView);
    for (const char* text : {"Recent Dictations", "Saved on this device", "Writing Style", "Original", "Vocabulary",
                             "Names and words you use", "Privacy & Help"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    settingsView->row(QStringLiteral("quillet.vocabulary"))->click();
    auto* vocabularyView = top<DictationVocabularyView>();
    ASSERT_TRUE(vocabularyView);
    EXPECT_EQ(stack->title(), QStringLiteral("Vocabulary"));
    ASSERT_TRUE(
        waitUntil([&] { return shownTexts(vocabularyView).contains(QStringLiteral("Your words,\nunderstood.")); }));
    auto* add = vocabularyView->findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"));
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(vocabularyView->editor());
    // Set before Return is pressed. Without the hold the answer could arrive before the Saving…
    // text is seen.
    backend().holdNext("PUT");
    QTest::keyClicks(vocabularyView->editor()->field(), QStringLiteral("Tessary"));
    QTest::keyClick(vocabularyView->editor()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shownTexts(vocabularyView).contains(QStringLiteral("Saving…")); }));
    // The text can change before the request arrives, so release() waits until the backend really
    // holds one.
    ASSERT_TRUE(waitUntil([&] { return backend().heldCount() == 1; }));
    backend().release();
    ASSERT_TRUE(waitUntil([&] { return shownTexts(vocabularyView).contains(QStringLiteral("1 word")); }));
    EXPECT_EQ(vocabularyView->wordRows().size(), 1);
    for (const char* text : {"Tessary", "Up to date"})
        EXPECT_TRUE(shownTexts(vocabularyView).contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(backend().words(user), std::vector<QString>{QStringLiteral("Tessary")});

    // The stand-in failing the next save: the word never shows and adding waits for a refresh.
    backend().failNext("PUT");
    vocabularyView->findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->click();
    ASSERT_TRUE(vocabularyView->editor());
    QTest::keyClicks(vocabularyView->editor()->field(), QStringLiteral("Nora"));
    QTest::keyClick(vocabularyView->editor()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shownTexts(vocabularyView).contains(QStringLiteral("Couldn’t save")); }));
    EXPECT_FALSE(shownTexts(vocabularyView).contains(QStringLiteral("Nora")));
    EXPECT_FALSE(vocabularyView->findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"))->isEnabled());
    auto* refresh = vocabularyView->findChild<QPushButton*>(QStringLiteral("vocabulary.retry"));
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh words"));
    refresh->click();
    // Adding is open again once the refresh succeeds. The lookup could return null in the middle
    // of a rebuild, so it is checked on each try.
    ASSERT_TRUE(waitUntil([&] {
        auto* again = vocabularyView->findChild<MiniDesignAction*>(QStringLiteral("vocabulary.add"));
        return again && again->isEnabled();
    }));
}

TEST_F(DictationSettings, WritingStyleRowsEditorAndSubtitle)
{
    // Two separate views on one model: the choice made in styles has to show in this view's
    // subtitle with no call between them.
    QuilletSettingsView settingsView(model.get(), nullptr);
    EXPECT_EQ(settingsView.writingStyleSubtitle(), QStringLiteral("Original"));
    QuilletWritingStyleView styles(model.get());
    for (const QString id : {"original", "natural", "casual", "concise", "polished"}) {
        ASSERT_TRUE(styles.styleButton(id)) << id.toStdString();
        EXPECT_FALSE(styles.editButton(id));
        EXPECT_EQ(styles.styleButton(id)->isChecked(), id == u"original");
    }
    styles.styleButton(QStringLiteral("concise"))->click();
    EXPECT_EQ(model->defaultStyle(), DictationStyle::concise());
    EXPECT_TRUE(styles.styleButton(QStringLiteral("concise"))->isChecked());
    EXPECT_FALSE(styles.styleButton(QStringLiteral("original"))->isChecked());
    EXPECT_EQ(settingsView.writingStyleSubtitle(), QStringLiteral("Concise"));

    // A new custom style: saved, made the default, listed with its edit button.
    styles.addButton()->click();
    QuilletCustomStyleEditor* editor = styles.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add Custom Style"));
    EXPECT_FALSE(editor->deleteButton());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->nameField()->setText(QStringLiteral(" Work "));
    editor->instructionsField()->setPlainText(QStringLiteral("Short and plain."));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_EQ(model->customStyles().size(), 1u);
    const DictationStyle work = model->customStyles().front();
    EXPECT_EQ(work.title(), QStringLiteral("Work"));
    EXPECT_EQ(work.instructions(), QStringLiteral("Short and plain."));
    EXPECT_EQ(model->defaultStyle(), work);
    EXPECT_EQ(settingsView.writingStyleSubtitle(), QStringLiteral("Work"));
    ASSERT_TRUE(styles.editButton(work.id()));
    EXPECT_EQ(styles.editButton(work.id())->accessibleName(), QStringLiteral("Edit Work"));

    // Editing keeps the default alone; a refused save says so and keeps the sheet.
    styles.editButton(work.id())->click();
    editor = styles.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Style"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Work"));
    ASSERT_TRUE(editor->deleteButton());
    // Same account, but no longer admitted, while the sheet is open: the save below is refused.
    runTask(model->updateAccount(token, user, false));
    editor->nameField()->setText(QStringLiteral("Office"));
    editor->saveButton()->click();
    EXPECT_EQ(editor->failure(), QStringLiteral("Try again shortly."));
    // The refusal stays in the sheet. A problem set on the model would bring up the app's alert as
    // well, as the alert test shows.
    EXPECT_EQ(model->problem(), std::nullopt);
    EXPECT_TRUE(editor->isVisible());
    editor->cancelButton()->click();
}

TEST(QuilletStyleDraft, LimitsCountTheTextAsTyped)
{
    // One visible character made of two code points, each a surrogate pair, so four UTF-16 units.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    struct Case {
        QString name;
        QString instructions;
        bool saves;
    };
    // The two limits count differently. Names allow 40 visible characters: 40 flags pass although
    // they are 160 units long. Instructions allow 2000 code points: 1000 flags are exactly 2000
    // and pass, one more letter is refused. Spaces count as typed, so 2 + 38 + 1 gives 41 and
    // fails even though the trimmed name has 38. Text that is blank after trimming can't be saved.
    const Case cases[] = {
        {QString(40, u'a'), QStringLiteral("x"), true},
        {QString(41, u'a'), QStringLiteral("x"), false},
        {QStringLiteral("  ") + QString(38, u'a') + QStringLiteral(" "), QStringLiteral("x"), false},
        {flag.repeated(40), QStringLiteral("x"), true},
        {QStringLiteral("e\u0301").repeated(40), QStringLiteral("x"), true},
        {QStringLiteral("Work"), QString(2000, u'a'), true},
        {QStringLiteral("Work"), QString(2001, u'a'), false},
        {QStringLiteral("Work"), flag.repeated(1000), true},
        {QStringLiteral("Work"), flag.repeated(1000) + QStringLiteral("a"), false},
        {QStringLiteral(" \n "), QStringLiteral("x"), false},
        {QStringLiteral("Work"), QStringLiteral("\n\n"), false},
    };
    // On failure the sizes printed are UTF-16 units, not the counts the limits use: 160 for the 40
    // flags.
    for (const Case& c : cases)
        EXPECT_EQ((QuilletStyleDraft{c.name, c.instructions}.canSave()), c.saves)
            << c.name.size() << " " << c.instructions.size();
}

TEST_F(DictationSettings, RecentsCopyDeleteAndClear)
{
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    model->addHistory(first, QStringLiteral("First words"), user);
    model->addHistory(second, QStringLiteral("Second words"), user);
    QuilletRecentsView recents(model.get());
    ASSERT_TRUE(recents.copyButton(first));
    // QUuid prints lower case, while the button's identifier ends in the upper-case form; a lookup
    // by object name must match that.
    EXPECT_TRUE(recents.copyButton(first)->objectName().endsWith(first.toString(QUuid::WithoutBraces).toUpper()));
    recents.copyButton(first)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("First words"));
    recents.copyButton(second)->click();
    EXPECT_EQ(recents.copyButton(second)->text(), QStringLiteral("Copied"));
    EXPECT_EQ(recents.copyButton(first)->text(), QStringLiteral("Copy"));

    // Cancelling asks again next time and deletes nothing.
    recents.deleteButton(second)->click();
    ASSERT_TRUE(recents.confirmation());
    EXPECT_EQ(recents.confirmation()->text(), QStringLiteral("Delete this dictation from this device?"));
    // reject() closes the dialog without a choice of button, which must count as a cancel.
    recents.confirmation()->reject();
    EXPECT_EQ(model->history().size(), 2u);
    recents.deleteButton(second)->click();
    ASSERT_TRUE(recents.confirmation());
    recents.confirmation()->buttons().first()->click();
    ASSERT_EQ(model->history().size(), 1u);
    // The second row carried the Copied mark, so deleting it must clear the mark along with the
    // row.
    EXPECT_FALSE(recents.copyButton(second));
    EXPECT_EQ(recents.copied(), std::nullopt);

    recents.clearAllButton()->click();
    ASSERT_TRUE(recents.confirmation());
    EXPECT_EQ(recents.confirmation()->text(), QStringLiteral("Clear recent dictations from this device?"));
    recents.confirmation()->buttons().first()->click();
    EXPECT_TRUE(model->history().empty());
    // With nothing left to clear the button is gone, and its accessor gives null.
    EXPECT_FALSE(recents.clearAllButton());
    EXPECT_TRUE(shownTexts(&recents).contains(QStringLiteral("No dictations yet")));
}

TEST_F(DictationSettings, PrivacyTurnsDictationOffForThisAccountOnly)
{
    model->answerVoiceConsent();
    // A settings file in the test's own directory, so the stored switch doesn't touch the user's
    // real settings.
    QSettings platformDefaults(dir.filePath(QStringLiteral("desktop.ini")), QSettings::IniFormat);
    platformDefaults.setValue(QStringLiteral("macGlobalDictation"), true);
    DesktopDictationPlatform platform;
    // The platform calls are stubs that report failure or nothing registered. enabled() is true
    // below all the same, so it doesn't depend on a registered helper.
    platform.helperStatus = [] { return DesktopDictationPlatform::AgentStatus::notRegistered; };
    platform.registerHelper = [] { return false; };
    platform.loginItemEnabled = [] { return false; };
    platform.setLoginItem = [](bool) { return false; };
    platform.launchHelper = [] { return false; };
    DesktopGlobalDictation desktop(model.get(), &platformDefaults, platform, quilletAPI, &clock);
    ASSERT_TRUE(desktop.enabled());
    QuilletPrivacyView privacy(model.get(), &desktop);
    ASSERT_TRUE(privacy.turnOffButton());
    privacy.turnOffButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model->hasVoiceConsent(); }));
    EXPECT_FALSE(desktop.enabled());
    EXPECT_FALSE(privacy.turnOffButton());
    EXPECT_TRUE(
        shownTexts(&privacy).contains(QStringLiteral("Hold your selected shortcut, speak, and release to insert "
                                                     "your words. Open Permissions & Practice to try it. If "
                                                     "insertion fails, copy the result from Recent Dictations.")));
}

TEST_F(DictationSettings, TryStylesPreviewsOnlyTheNewestInput)
{
    int finished = 0;
    // Counting finished replies lets the test tell a preview made locally from one that was sent,
    // and later notice that a dropped answer has arrived.
    QObject::connect(&quilletAPI->session(), &QNetworkAccessManager::finished, [&] { ++finished; });
    QuilletTryStyles tryStyles(model.get());
    EXPECT_EQ(tryStyles.text(), DictationStyle::demoInput);

    // Original: the text itself, nothing sent, no consent asked.
    tryStyles.preview();
    EXPECT_EQ(tryStyles.output(), DictationStyle::demoInput);
    EXPECT_FALSE(tryStyles.consent());
    EXPECT_EQ(finished, 0);

    tryStyles.setStyle(DictationStyle::natural());
    // A new style makes the shown output stale, so it is cleared before any new preview.
    EXPECT_EQ(tryStyles.output(), std::nullopt);
    tryStyles.preview();
    EXPECT_TRUE(tryStyles.consent());
    // Answering the question carries on with the waiting preview; there is no second preview()
    // call.
    tryStyles.answerConsent();
    EXPECT_TRUE(model->hasVoiceConsent());
    ASSERT_TRUE(waitUntil([&] { return tryStyles.output().has_value(); }));
    EXPECT_EQ(tryStyles.output(), QStringLiteral("[natural] ") + DictationStyle::demoInput);

    // A late answer for an older text is dropped.
    server->script("POST", QStringLiteral("/api/v1/quillet/styles/preview"), {.delayMs = 300});
    const int before = finished;
    tryStyles.setText(QStringLiteral("first"));
    tryStyles.preview();
    EXPECT_TRUE(tryStyles.busy());
    tryStyles.setText(QStringLiteral("second"));
    // Editing the text drops the running preview at once, without waiting for its reply.
    EXPECT_FALSE(tryStyles.busy());
    EXPECT_EQ(tryStyles.output(), std::nullopt);
    // The old reply must really have finished, and its queued handlers have run, before an empty
    // output means that it was dropped. Checked earlier, the output would be empty simply because
    // nothing had arrived.
    ASSERT_TRUE(waitUntil([&] { return finished == before + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tryStyles.output(), std::nullopt);
    tryStyles.preview();
    ASSERT_TRUE(waitUntil([&] { return tryStyles.output().has_value(); }));
    EXPECT_EQ(tryStyles.output(), QStringLiteral("[natural] second"));
    tryStyles.useStyle();
    EXPECT_EQ(model->defaultStyle(), DictationStyle::natural());

    // A failing request says one thing; the limits and the account gate Preview.
    server->script("POST", QStringLiteral("/api/v1/quillet/styles/preview"), {.status = 500});
    tryStyles.preview();
    ASSERT_TRUE(waitUntil([&] { return tryStyles.error().has_value(); }));
    EXPECT_EQ(tryStyles.error(), QStringLiteral("Try again shortly."));
    tryStyles.setText(QString(2000, u'a'));
    EXPECT_TRUE(tryStyles.previewEnabled());
    tryStyles.setText(QString(2001, u'a'));
    EXPECT_FALSE(tryStyles.previewEnabled());
    tryStyles.setText(QStringLiteral(" \n"));
    EXPECT_FALSE(tryStyles.previewEnabled());
    // Withdrawn consent clears the output; another account empties the text.
    tryStyles.setText(QStringLiteral("hello"));
    // Original needs no consent to preview, yet its output is cleared as well when consent is
    // withdrawn.
    tryStyles.setStyle(DictationStyle::original());
    tryStyles.preview();
    runTask(model->revokeVoiceConsent());
    EXPECT_EQ(tryStyles.output(), std::nullopt);
    const QString other = server->accounts().signIn(QStringLiteral("+15550123"));
    // Here the model is moved to a second account. The text becomes empty rather than going back
    // to the demo text, and with nothing to preview the button is off.
    runTask(model->updateAccount(other, server->accounts().userForToken(other), true));
    EXPECT_TRUE(tryStyles.text().isEmpty());
    EXPECT_FALSE(tryStyles.previewEnabled());
}

// ---- the keyboard-ready screen and its illustrations ----

TEST(BottomEdgeSwipeCue, TracksAtTheirKeyframes)
{
    using F = BottomEdgeSwipeCue::GestureFrame;
    // One turn takes 2.6: opacity rises until 0.2, the glide runs from 0.35 to 1.55, and opacity
    // falls until 1.8. Progress goes back to 0 while the cue is invisible. 2.7 gives the same
    // frame as 0.1, and 0.95 is the middle of the glide, (0.95 - 0.35) / 1.2 = 0.5.
    const std::pair<double, F> frames[] = {
        {0.0, {0, 0}},     {0.1, {0, 0.5}}, {0.2, {0, 1}}, {0.35, {0, 1}}, {0.95, {0.5, 1}}, {1.55, {1, 1}},
        {1.675, {1, 0.5}}, {1.8, {1, 0}},   {2.5, {1, 0}}, {2.6, {0, 0}},  {2.7, {0, 0.5}},
    };
    for (const auto& [t, want] : frames) {
        const F got = BottomEdgeSwipeCue::frame(t);
        EXPECT_NEAR(got.progress, want.progress, 1e-9) << t;
        EXPECT_NEAR(got.opacity, want.opacity, 1e-9) << t;
    }
    // The glide only ever moves forward.
    double last = 0;
    // The table samples a few points; these small steps would catch a curve that turns back
    // between them.
    for (double t = 0.35; t <= 1.55; t += 0.01) {
        EXPECT_GE(BottomEdgeSwipeCue::frame(t).progress, last);
        last = BottomEdgeSwipeCue::frame(t).progress;
    }
    using C = BottomEdgeSwipeCue::Circle;
    // A true first argument wins whatever the second says; when it is false, the second decides
    // between animated and hidden.
    EXPECT_EQ(BottomEdgeSwipeCue::circle(true, true), C::still);
    EXPECT_EQ(BottomEdgeSwipeCue::circle(true, false), C::still);
    EXPECT_EQ(BottomEdgeSwipeCue::circle(false, true), C::animated);
    EXPECT_EQ(BottomEdgeSwipeCue::circle(false, false), C::hidden);
    BottomEdgeSwipeCue cue(120, 28, Palette::kitInk());
    EXPECT_DOUBLE_EQ(cue.arrowPoints(), 16.8);
    EXPECT_DOUBLE_EQ(cue.arrowOffset(), 86);
    EXPECT_DOUBLE_EQ(cue.circleOffset(0), -60);
    EXPECT_DOUBLE_EQ(cue.circleOffset(1), 60);
}

TEST(BottomEdgeSwipeCue, AnimatesOnlyOnScreenInTheActiveWindowWithMotion)
{
    // The theme traits are global, so they are kept here and put back below; leaving reduced
    // motion on would reach later tests.
    const ThemeTraits traits = Theme::traits();
    QWidget window;
    auto* cue = new BottomEdgeSwipeCue(120, 28, Palette::kitInk(), &window);
    EXPECT_FALSE(cue->animating());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 5000));
    EXPECT_TRUE(cue->animating());
    cue->hide();
    EXPECT_FALSE(cue->animating());
    cue->show();
    EXPECT_TRUE(cue->animating());
    Theme::setTraits({.dark = false, .highContrast = false, .reduceMotion = true});
    // A trait change is taken up when the cue paints. repaint() paints right away, while update()
    // would wait for the event loop and the next check would come too early.
    cue->repaint();
    EXPECT_FALSE(cue->animating());
    // With motion reduced the cue rests at the start of the glide, fully opaque.
    EXPECT_EQ(cue->currentFrame(), (BottomEdgeSwipeCue::GestureFrame{0, 1}));
    Theme::setTraits(traits);
    cue->repaint();
    EXPECT_TRUE(cue->animating());
    window.hide();
    EXPECT_FALSE(cue->animating());
}

TEST(KeyboardReadyPresentation, LayoutAndInstruction)
{
    EXPECT_TRUE(KeyboardReadyPresentation::compact(499));
    EXPECT_FALSE(KeyboardReadyPresentation::compact(500));
    EXPECT_EQ(KeyboardReadyPresentation::spacing(499), 12);
    EXPECT_EQ(KeyboardReadyPresentation::spacing(500), 24);
    // These points fit (height - 240) / 340, held between 0.2 and 1: 410 gives 170 / 340 = 0.5,
    // 308 gives 0.2 and 580 gives 1, while 100 and 900 hit the bounds.
    const std::pair<double, double> scales[] = {{100, 0.2}, {308, 0.2}, {410, 0.5}, {580, 1.0}, {900, 1.0}};
    for (const auto& [height, scale] : scales)
        EXPECT_DOUBLE_EQ(KeyboardReadyPresentation::illustrationScale(height), scale) << height;

    const ReferenceTime activated{1000};
    DictationSession session(QUuid::createUuid(), QUuid::createUuid(), Source::keyboard, QUuid::createUuid(),
                             QUuid::createUuid(), true, std::nullopt, activated);
    session.phase = Phase::activated;
    session.activatedAt = activated;
    const QString now = QStringLiteral("Swipe right here to return to your app and dictate.");
    const QString later = QStringLiteral("Swipe right here to return to your app, then tap Start Dictation.");
    // The offer to dictate straight away ends exactly 10 after activation: 9.9 is inside, 10 is
    // outside. Without a session the later wording is used.
    EXPECT_EQ(KeyboardReadyPresentation::instruction(session, activated + 9.9), now);
    EXPECT_EQ(KeyboardReadyPresentation::instruction(session, activated + 10), later);
    EXPECT_EQ(KeyboardReadyPresentation::instruction(std::nullopt, activated), later);
}

TEST_F(DictationSettings, ActivationShowsTheReadyScreenUntilClosedOrBackgrounded)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    // Declared after window, so it is destroyed first and doesn't outlive the widget it points to.
    QuilletIntegration integration(&window, state.get(), model.get(), nullptr);
    EXPECT_FALSE(integration.keyboardReady());
    // The model's flag drives the screen: setting it opens the screen, and closing or going to the
    // background clears the flag and takes the screen away.
    model->setShowKeyboardReturnHint(true);
    ASSERT_TRUE(integration.keyboardReady());
    EXPECT_EQ(integration.keyboardReady()->geometry(), window.rect());
    EXPECT_EQ(integration.keyboardReady()->instruction()->text(),
              QStringLiteral("Swipe right here to return to your app, then tap Start Dictation."));
    EXPECT_TRUE(integration.keyboardReady()->cue());
    integration.keyboardReady()->closeButton()->click();
    EXPECT_FALSE(model->showKeyboardReturnHint());
    EXPECT_FALSE(integration.keyboardReady());

    model->setShowKeyboardReturnHint(true);
    integration.sceneEnteredBackground();
    EXPECT_FALSE(model->showKeyboardReturnHint());
    EXPECT_FALSE(integration.keyboardReady());
}

// ---- links and the sheet ----

TEST_F(DictationSettings, DictationLinksOpenTheSheetOnlyForAnAdmittedUser)
{
    struct Case {
        const char* url;
        bool consumed;
    };
    // Scheme and host match without regard to case, and a query or fragment changes nothing. The
    // host must match in full, so quilletx is not consumed, and neither is another host or scheme.
    const Case cases[] = {
        {"TessaryHQ://QUILLET/settings", true}, {"tessaryhq://quillet/app?x=1", true},
        {"tessaryhq://quillet/app#f", true},    {"tessaryhq://quilletx/app", false},
        {"tessaryhq://chat/app", false},        {"https://quillet/app", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuilletIntegration::handleURL(QUrl(QString::fromLatin1(c.url)), *state, model.get()), c.consumed)
            << c.url;
        EXPECT_FALSE(state->showQuillet()) << c.url;
    }

    QWidget window;
    window.show();
    QuilletIntegration integration(&window, state.get(), model.get(), nullptr);
    // A link can be consumed without opening anything: while access is undecided the call returns
    // true and no sheet appears.
    state->setAccessAllowed(std::nullopt);
    EXPECT_TRUE(QuilletIntegration::handleURL(QUrl("tessaryhq://quillet/recents"), *state, model.get()));
    EXPECT_FALSE(state->showQuillet());
    state->setAccessAllowed(true);
    EXPECT_TRUE(QuilletIntegration::handleURL(QUrl("tessaryhq://quillet/recents"), *state, model.get()));
    ASSERT_TRUE(integration.sheet());
    // The link's path picks the sheet's root page: recents leads to the history here, app to the
    // main dictation page below.
    EXPECT_TRUE(qobject_cast<QuilletRecentsView*>(
        qobject_cast<SettingsDestinationView*>(integration.sheetStack()->rootPage())->content()));
    integration.sheet()->findChild<QPushButton*>(QStringLiteral("quillet.done"))->click();
    EXPECT_FALSE(state->showQuillet());
    EXPECT_FALSE(integration.sheet());
    EXPECT_TRUE(QuilletIntegration::handleURL(QUrl("tessaryhq://quillet/app"), *state, model.get()));
    ASSERT_TRUE(integration.sheet());
    EXPECT_TRUE(qobject_cast<QuilletSettingsView*>(
        qobject_cast<SettingsDestinationView*>(integration.sheetStack()->rootPage())->content()));
}

TEST_F(DictationSettings, OneAlertForConsentAndFailures)
{
    // consent, resume set-up, practice, problem → shown
    const std::tuple<bool, bool, bool, bool, bool> cases[] = {
        {true, false, false, false, true}, {true, true, false, false, false}, {true, false, true, false, false},
        {true, false, true, true, true},   {false, false, false, true, true}, {false, false, false, false, false},
    };
    // The rows fit one rule: a problem shows the alert whatever else is going on, while the
    // consent question waits until neither set-up nor practice is active. In the fourth row
    // practice holds back consent, but the problem still brings up the alert.
    for (const auto& [consent, resume, practice, problem, shown] : cases)
        EXPECT_EQ(QuilletIntegration::alertPresented(consent, resume, practice, problem), shown);

    QWidget window;
    window.show();
    QuilletIntegration integration(&window, state.get(), model.get(), nullptr);
    model->setProblem(QStringLiteral("Couldn’t connect Dictation. Reopen Quibb."));
    ASSERT_TRUE(integration.alert());
    EXPECT_EQ(integration.alert()->text(), QStringLiteral("Couldn’t finish"));
    integration.alert()->buttons().first()->click();
    EXPECT_EQ(model->problem(), std::nullopt);

    model->setShowVoiceConsent(true);
    model->setProblem(QStringLiteral("Something"));
    // Both are pending and one alert is shown; consent takes precedence over the problem.
    // Accepting it records consent, lowers the flag and drops the problem too, so nothing is left
    // to raise a second alert.
    ASSERT_TRUE(integration.alert());
    EXPECT_EQ(integration.alert()->text(), QStringLiteral("Enable Dictation?"));
    integration.alert()->buttons().first()->click();
    EXPECT_TRUE(model->hasVoiceConsent());
    EXPECT_FALSE(model->showVoiceConsent());
    EXPECT_EQ(model->problem(), std::nullopt);
}

} // namespace
} // namespace tessary::test
