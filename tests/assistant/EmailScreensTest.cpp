#include "StandInBackend/modules/AssistantEmailModule.h"
#include "Tessary/api/AssistantEmailAPI.h"
#include "Tessary/features/email/EmailFeature.h"
#include "Tessary/features/email/ui/AssistantEmailLibraryView.h"
#include "Tessary/features/email/ui/AssistantEmailMessageViews.h"
#include "Tessary/features/email/ui/AssistantEmailReaderView.h"
#include "Tessary/features/email/ui/AssistantEmailSettingsView.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignBadge.h"
#include "Tessary/ui/miniapp/AssistantEmailSetupView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "tests/assistant/AssistantScreensFixture.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/support/IntroLook.h"
#include "tests/support/KitLook.h"
#include "tests/support/TestCertificate.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

// Stands in for the system pasteboard, so a test can read what a screen copied without touching
// the clipboard of the machine. The flag passed along with the text is ignored.
class RecordingPasteboard : public Pasteboard {
public:
    void setText(const QString& text, bool) override { copied = text; }
    std::optional<QString> text() const override { return copied; }
    void clear() override { copied.reset(); }
    // Empty until something is copied and again after clear(), which differs from having copied an
    // empty string.
    std::optional<QString> copied;
};

// Adds to the screens fixture what email needs: the file server with its certificate, the API
// client that accepts it, and the objects the screens report to.
class EmailScreens : public AssistantScreensFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it starts the server that module() reaches and makes the client
        // the API is built on.
        AssistantScreensFixture::SetUp();
        certificate = TestCertificate::make();
        ASSERT_TRUE(certificate);
        // The file server gets the server side of the certificate and the API client the matching
        // client side, so downloads run over TLS between the two. An empty address means the file
        // server did not start, and no attachment test could work.
        ASSERT_FALSE(module().serveFiles(certificate->server()).isEmpty());
        api = std::make_unique<AssistantEmailAPI>(*client, certificate->client());
    }
    // Bundles what a screen needs from its surroundings. The bundle holds plain pointers into the
    // fixture and callbacks that capture it, so a screen built from it must be gone before the
    // fixture's members are. For screens put in the window, the base TearDown sees to that by
    // deleting the window first.
    EmailServices services()
    {
        EmailServices s;
        s.client = api.get();
        s.appState = state->get();
        s.tokens = tokens();
        s.onAsk = [this](const QuibbHandoff& handoff) { asked.push_back(handoff); };
        s.pasteboard = &pasteboard;
        // A subfolder of the temporary directory, so staged attachments stay out of the user's
        // folders and go away with the fixture.
        s.stagingFolder = [this] { return staging.filePath(QStringLiteral("email-reader")); };
        s.now = [] { return QDateTime::currentDateTime(); };
        // Zone and locale are fixed so that dates are worded alike on any machine. The clock above
        // is the real one, so a test should not expect exact times.
        s.device = DeviceCalendar{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
        return s;
    }
    standin::AssistantEmailModule& module() { return server->module<standin::AssistantEmailModule>(); }
    // Reads the visible status badge. With none showing it returns a null string, which matches no
    // status, so a wait on it simply goes on polling.
    static QString badge(QWidget* settings)
    {
        for (auto* shown : settings->findChildren<MiniDesignBadge*>(QStringLiteral("email-badge")))
            if (shown->isVisible())
                return shown->text();
        return {};
    }
    // Builds the feature's root screen and shows it in the window. It has to be visible before a
    // test looks into it, because button() and shows() skip hidden widgets. The window becomes its
    // parent and so deletes it.
    MiniAppPageStack* open()
    {
        QWidget* screen = EmailFeature::screen(services(), nullptr);
        show(screen);
        return qobject_cast<MiniAppPageStack*>(screen);
    }

    // Empty until SetUp has made one. Both ends of the file connection take their settings from
    // it.
    std::optional<TestCertificate> certificate;
    std::unique_ptr<AssistantEmailAPI> api;
    RecordingPasteboard pasteboard;
    QTemporaryDir staging;
    // The handoffs the reader passed to onAsk, in order, for tests that press the ask button.
    std::vector<QuibbHandoff> asked;
};

TEST_F(EmailScreens, TheSetupCardLeadsToTheSettingsWhereAUsernameActivatesTheMailbox)
{
    // Resized before open(), because show() gives the screen the window's size at that moment.
    window->resize(1280, 900);
    MiniAppPageStack* stack = open();
    ASSERT_TRUE(waitFor(stack, QStringLiteral("Give Quibb an email address")));
    // The intro every part of the assistant not set up shows, in the page's column.
    QCoreApplication::processEvents();
    // The button's own text doubles the ampersand, as Qt needs to draw one. The click below names
    // it with a single one, because button() folds the pair before comparing.
    expectOneIntro(*stack->top(), QStringLiteral("Give Quibb an email address"),
                   QStringLiteral("Set up Email && Calendar"), QStringLiteral("You approve every email Quibb sends."));
    ASSERT_TRUE(click(stack, QStringLiteral("Set up Email & Calendar")));
    auto* settings = qobject_cast<AssistantEmailSettingsView*>(stack->top());
    ASSERT_TRUE(settings);
    // Polled rather than read once, since the status depends on what the server answers.
    ASSERT_TRUE(waitUntil([&] { return badge(settings) == u"Not activated"; }));
    EXPECT_TRUE(
        shows(settings, QStringLiteral("Choose a username, then activate your assistant’s email and calendar.")));
    AssistantUsernameSection* username = settings->sections()->usernameSection();
    ASSERT_TRUE(waitUntil([&] { return username->field()->isVisible(); }));
    // A refused name stays in the field to be corrected; there is nothing to "try again" but another name.
    QTest::keyClicks(username->field(), QStringLiteral("admin"));
    ASSERT_TRUE(click(settings, QStringLiteral("Save username")));
    ASSERT_TRUE(waitFor(settings, QString::fromUtf8(AssistantUsernameStore::saveFailedText)));
    EXPECT_EQ(username->field()->text(), QStringLiteral("admin"));
    EXPECT_FALSE(button(settings, QStringLiteral("Try again")));
    // Typing adds to what the field holds, so without this the next name would be "adminNova".
    username->field()->clear();
    QTest::keyClicks(username->field(), QStringLiteral("Nova"));
    ASSERT_TRUE(click(settings, QStringLiteral("Save username")));
    // The typed "Nova" comes back in lower case as the address, which shows that the server's form
    // of the name is displayed and not the typed one.
    ASSERT_TRUE(waitFor(settings, QStringLiteral("nova@agentmail.example")));

    ASSERT_TRUE(click(settings, QStringLiteral("Activate email")));
    // Activation asks first. The question has to name the address, as that is what the user agrees
    // to.
    KitAlert* alert = settings->sections()->confirmation();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Enable email?"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("nova@agentmail.example\n\nActivating email")));
    ASSERT_TRUE(click(alert, QStringLiteral("Enable")));
    ASSERT_TRUE(waitUntil([&] { return badge(settings) == u"Enabled"; }));
    EXPECT_EQ(module().connection(user).value(u"account").toString(), QStringLiteral("nova@agentmail.example"));
    // The username is permanent now, and the address can be copied.
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll and allowed to be null, so the wait does not depend on the
        // section that was there before activation.
        auto* section = settings->sections()->usernameSection();
        return section && shows(section, QStringLiteral("@nova"));
    }));
    ASSERT_TRUE(click(settings, QStringLiteral("Copy address")));
    EXPECT_EQ(pasteboard.copied, QStringLiteral("nova@agentmail.example"));
    auto* manage = settings->findChild<QToolButton*>(QStringLiteral("email-manage"));
    ASSERT_TRUE(manage && manage->menu());
    ScopedKitStyle kit;
    EXPECT_FALSE(drawsMenuArrow(manage)) << "its symbol and title say it opens a menu";
}

TEST_F(EmailScreens, AThreadOpensItsPdfInThePreviewAndOffersItsArchiveForSaving)
{
    // Activated directly on the server, before the screen opens, so that its first load already
    // finds a mailbox and the setup steps are skipped.
    module().activate(user, QStringLiteral("nova"));
    MiniAppPageStack* stack = open();
    ASSERT_TRUE(waitFor(stack, QStringLiteral("nova@agentmail.example")));
    // A saved contact names the sender.
    ASSERT_TRUE(click(stack, QStringLiteral("Ana Lima (saved), Quarterly report")));
    // The click puts the reader on top of the stack. Any other page there makes the cast null and
    // stops the test.
    auto* reader = qobject_cast<AssistantEmailReaderView*>(stack->top());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitFor(reader, QStringLiteral("Quarterly report")));
    ASSERT_TRUE(waitFor(reader, QStringLiteral("Ana Lima (saved)")));
    EXPECT_TRUE(shows(reader, QStringLiteral("Quibb"))); // the assistant's own message
    EXPECT_TRUE(shows(reader, QStringLiteral("7 attachments")));
    auto* details = reader->findChild<AssistantEmailDetails*>();
    ASSERT_TRUE(details);
    // Clicked directly because the test already holds the toggle and need not find it by name. The
    // state is then checked twice, in the widget and in what a screen reader is told.
    QTest::mouseClick(details->toggle(), Qt::LeftButton);
    EXPECT_TRUE(details->expanded());
    EXPECT_EQ(details->toggle()->accessibleDescription(), QStringLiteral("Expanded"));

    ASSERT_TRUE(click(reader, QStringLiteral("report.pdf")));
    // The preview does not exist until the reader opens it, hence the null check in the condition.
    // The longer limit leaves time to download the PDF and get it ready.
    ASSERT_TRUE(waitUntil([&] { return reader->preview() && reader->preview()->isContentReady(); }, 60000));
    EXPECT_EQ(reader->preview()->content(), ConversationPreviewWindow::Content::pdf);
    // Taken while the preview is open, so the path is known once closing has removed the folder.
    const QString folder = reader->model().directory();
    EXPECT_TRUE(QDir(folder).exists());
    reader->preview()->close();
    // Closing the preview must delete the staged copy, or private attachments would pile up on
    // disk.
    ASSERT_TRUE(waitUntil([&] { return !QDir(folder).exists(); }));

    ASSERT_TRUE(click(reader, QStringLiteral("archive.zip")));
    // An archive has no preview, so the same kind of click leads to the save sheet instead.
    ASSERT_TRUE(waitUntil([&] { return reader->saveSheet() && reader->saveSheet()->isVisible(); }));
    EXPECT_TRUE(shows(reader->saveSheet(),
                      QStringLiteral("Preview unavailable. Save or share this file to open it in another app.")));
    ASSERT_TRUE(click(reader->saveSheet(), QStringLiteral("Save or share file")));
    QFileDialog* dialog = nullptr;
    // The condition also assigns: the search is repeated until the dialog exists and is visible,
    // and the pointer found last is used below.
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = reader->saveSheet()->findChild<QFileDialog*>()) && dialog->isVisible(); }));
    // A folder apart from the staging one, so the saved file can outlast the staged copy.
    QTemporaryDir target;
    const QString saved = target.filePath(QStringLiteral("archive.zip"));
    // Typed into the dialog's name field and saved with its button, as a user does.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // These object names belong to Qt's own file dialog. A native dialog has no such child
    // widgets, and the check below would fail.
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(name && buttons);
    // A full path, so the file lands in the target whatever folder the dialog is showing.
    name->setText(saved);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(saved); }));
    // The staged copy is to go once the file is saved, as it did after the preview.
    ASSERT_TRUE(waitUntil([&] { return !QDir(folder).exists(); }));

    // A file that fails shows the one line, and the thread stays.
    ASSERT_TRUE(click(reader, QStringLiteral("huge.bin")));
    ASSERT_TRUE(waitFor(reader, QString::fromUtf8(AssistantEmailReaderStore::openFailedText)));
    EXPECT_TRUE(shows(reader, QStringLiteral("Quarterly report")));

    ASSERT_TRUE(click(reader, QStringLiteral("Ask Quibb about this email")));
    // Asserted before the element is read: one click must give exactly one handoff, and its source
    // carries the id of the open thread.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].source->id, QStringLiteral("th-0001"));
}

TEST_F(EmailScreens, TheAttachmentCardsDrawThePreviewsTheirScreenFetched)
{
    module().activate(user, QStringLiteral("nova"));
    MiniAppPageStack* stack = open();
    ASSERT_TRUE(waitFor(stack, QStringLiteral("nova@agentmail.example")));
    ASSERT_TRUE(click(stack, QStringLiteral("Ana Lima (saved), Quarterly report")));
    auto* reader = qobject_cast<AssistantEmailReaderView*>(stack->top());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitFor(reader, QStringLiteral("7 attachments")));
    // Finds a card by file name on each call instead of keeping a pointer, so the waits below
    // still hold if the reader replaces its cards. Returns null when no card has that name, which
    // is why each name is asserted first.
    const auto card = [reader](const QString& name) -> AssistantEmailAttachmentCard* {
        for (AssistantEmailAttachmentCard* shown : reader->cards())
            if (shown->file().name() == name)
                return shown;
        return nullptr;
    };
    // A picture and a PDF's first page draw as pictures, a text excerpt as its start; a file of
    // another kind keeps the generic symbol.
    for (const QString& name : {QStringLiteral("chart.png"), QStringLiteral("report.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(card(name));
        // An image that is present but null does not count as drawn. The longer limit is for the
        // PDF, whose first page must be fetched and turned into a picture.
        EXPECT_TRUE(waitUntil([&] { return card(name)->image() && !card(name)->image()->isNull(); }, 60000));
    }
    ASSERT_TRUE(card(QStringLiteral("notes.md")));
    EXPECT_TRUE(waitUntil([&] { return card(QStringLiteral("notes.md"))->snippet().has_value(); }));
    ASSERT_TRUE(card(QStringLiteral("archive.zip")));
    // Checked last, when previews of other files have arrived, so a missing picture here is not
    // merely the result of looking too soon.
    EXPECT_FALSE(card(QStringLiteral("archive.zip"))->image());
    EXPECT_FALSE(card(QStringLiteral("archive.zip"))->snippet());
}

// A preview comes for the account that asked for it: an excerpt or a download answered once the
// account changed shows nothing, and the download is stopped.
TEST_F(EmailScreens, AnAttachmentPreviewAnsweredForAnotherAccountShowsNothing)
{
    // Declared before the screen, so it is destroyed after it and the screen's client pointer
    // stays valid.
    FakeAssistantEmailClient fake;
    EmailServices s = services();
    // Replaces the networked client, so requests wait here until the test answers them.
    s.client = &fake;
    EmailReaderScreen screen(s, QStringLiteral("thread-1"), std::nullopt);
    std::vector<AttachmentPreview> previews;
    QObject::connect(&screen, &EmailReaderScreen::previewRead,
                     [&](const QString&, const AttachmentPreview& preview) { previews.push_back(preview); });
    AssistantEmailAttachment notes;
    notes.attachment_id = QStringLiteral("notes");
    notes.filename = QStringLiteral("notes.md");
    // This one has a text thumbnail and is read through the thumbnail request. The report below
    // has none, so its preview needs a download. Together they cover both paths.
    notes.thumbnail = NativeEmailThumbnail{QStringLiteral("text"), QStringLiteral("/thumbnail"), std::nullopt};
    AssistantEmailAttachment report;
    report.attachment_id = QStringLiteral("report");
    report.filename = QStringLiteral("report.txt");

    screen.readPreview(notes);
    screen.readPreview(report);
    // One request of each kind must be waiting before the account changes, otherwise the late
    // answers below would prove nothing.
    ASSERT_EQ(fake.thumbnails.size(), 1u);
    ASSERT_EQ(fake.downloads.size(), 1u);
    // Signing in with another number gives a second account's token. Both requests are still open
    // at this point and belong to the first account.
    state->get()->setToken(server->accounts().signIn(QStringLiteral("+15550179")));
    fake.thumbnails[0].answer("The old account's minutes");
    fake.downloads[0].answer("The old account's report");
    // Index 0 is the first account's download, as the fake records cancellation tokens in the
    // order of its downloads.
    EXPECT_TRUE(fake.downloadCancels.at(0).isCancelled());

    screen.readPreview(report);
    // The same attachment read again needs a second download. Nothing from the first account's
    // answer may be reused.
    ASSERT_EQ(fake.downloads.size(), 2u);
    fake.downloads[1].answer("This account's report");
    ASSERT_TRUE(waitUntil([&] { return !previews.empty(); }));
    // Three answers were given but one preview came out, so both of the old account's answers were
    // dropped.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].snippet, QStringLiteral("This account's report"));
}

TEST_F(EmailScreens, AnotherAccountEmptiesTheInboxAndLoadsItsOwn)
{
    module().activate(user, QStringLiteral("nova"));
    MiniAppPageStack* stack = open();
    ASSERT_TRUE(waitFor(stack, QStringLiteral("nova@agentmail.example")));
    const QString other = server->accounts().signIn(QStringLiteral("+15550178"));
    // The open screen is not touched: the change of token alone must make it drop the old inbox
    // and load again. The new account has no mailbox, so the setup card appears.
    state->get()->setToken(other);
    ASSERT_TRUE(waitFor(stack, QStringLiteral("Give Quibb an email address")));
    // The new card being visible is not enough, since the old address could remain beside it.
    EXPECT_FALSE(shows(stack, QStringLiteral("nova@agentmail.example")));
}

// The card names the assistant as given (an empty name leaves its spaces), and its one button opens the settings.
TEST(MailboxSetupCard, EachVariantNamesTheAssistantAndOpensTheSettings)
{
    // One combination of inputs with the exact texts expected. An existing inbox turns "Set up"
    // into "Manage" and changes the title. The calendar flag selects the calendar wording, whose
    // message is the same with or without an inbox.
    struct Case {
        const char* name;
        bool hasInbox;
        bool calendar;
        const char* title;
        const char* message;
        // The name as read aloud, with a single ampersand.
        const char* button;
        const char* note;
    };
    const Case cases[] = {
        {"Nova", false, false, "Give Nova an email address",
         "Forward emails or CC Nova to bring your assistant into the conversation.", "Set up Email & Calendar",
         "You approve every email Nova sends."},
        {"Nova", true, false, "Turn email back on", "Enable email to give Nova access to the inbox again.",
         "Manage Email & Calendar", "You approve every email Nova sends."},
        {"Nova", false, true, "A calendar for your assistant",
         "Calendar shares Nova’s email address. Enable Email to receive invitations and make plans.",
         "Set up Email & Calendar", "You approve every email Nova sends."},
        {"Nova", true, true, "Turn calendar back on",
         "Calendar shares Nova’s email address. Enable Email to receive invitations and make plans.",
         "Manage Email & Calendar", "You approve every email Nova sends."},
        {"", false, false, "Give  an email address",
         "Forward emails or CC  to bring your assistant into the conversation.", "Set up Email & Calendar",
         "You approve every email  sends."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Declared before the window, so the card's callback can refer to it for as long as the
        // card exists.
        int opened = 0;
        QWidget window;
        window.resize(600, 700);
        auto* card = new AssistantEmailSetupView(
            QString::fromUtf8(c.name), c.hasInbox, c.calendar, [&] { ++opened; }, &window);
        // The window has no layout, so the card is sized by hand. It must also be shown before the
        // labels are gathered, because hidden ones are skipped.
        card->resize(window.size());
        window.show();
        QStringList shown;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        // The whole list is compared, so an extra label or a changed order fails as well as a
        // wrong text. The texts are read as UTF-8 because some contain a curly apostrophe.
        EXPECT_EQ(shown,
                  (QStringList{QString::fromUtf8(c.title), QString::fromUtf8(c.message), QString::fromUtf8(c.note)}));
        // What the button reads out: its ampersand is a character, not a shortcut's mark.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(card->buttonView())->text(QAccessible::Name),
                  QString::fromUtf8(c.button));
        QTest::mouseClick(card->buttonView(), Qt::LeftButton);
        // Exactly one call for one click: zero means the button is not connected, two that it is
        // connected twice.
        EXPECT_EQ(opened, 1);
    }
}

} // namespace
} // namespace tessary::test
