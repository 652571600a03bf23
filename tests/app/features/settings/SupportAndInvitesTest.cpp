#include "Tessary/api/InvitesAPI.h"
#include "Tessary/features/settings/ContactSupport.h"
#include "Tessary/features/settings/ContactSupportScreen.h"
#include "Tessary/features/settings/InvitesScreen.h"
#include "Tessary/features/settings/InvitesStore.h"
#include "Tessary/features/settings/QRencodeLibrary.h"
#include "Tessary/features/settings/ui/ContactSupportView.h"
#include "Tessary/features/settings/ui/InvitesView.h"
#include "Tessary/platform/TrustedCertificates.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/WebEnginePart.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "StandInBackend/modules/InvitesModule.h"
#include "StandInBackend/modules/SupportModule.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/app/features/settings/QRDecode.h"
#include "tests/app/features/settings/SettingsFixture.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestCertificate.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QShortcut>
#include <QSslConfiguration>
#include <QVBoxLayout>

namespace tessary::test {
namespace {

TEST(ContactSupport, DiagnosticsAndTheMessageAddress)
{
    // Given in capitals and braces, the ID has to appear in the text in small letters without
    // braces.
    const QUuid user = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
    ContactSupportDiagnostics d =
        ContactSupportDiagnostics::current(user, AppBundle{QVariantMap{{"CFBundleVersion", "45"}}});
    const QStringList lines = d.text().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Version: — (45)"));
    EXPECT_EQ(lines[3], QStringLiteral("User ID: 0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
    d.userID.reset();
    EXPECT_TRUE(d.text().endsWith(QStringLiteral("\nUser ID: Unknown")));

    const auto url = ContactSupport::supportMailURL(QStringLiteral("help@tessary.app"), d.text());
    ASSERT_TRUE(url);
    // In a mailto address a plus sign stays a plus sign, so spaces have to come as %20 and line
    // ends as %0A. The encoded form is compared because the decoded one would hide the difference.
    const QString encoded = url->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith(QStringLiteral("mailto:help@tessary.app?subject=Quibb%20Support&body=Tell%20us%"
                                                  "20what%20happened%3A%0A%0A%0ADiagnostics%3A%0AVersion")))
        << encoded.toStdString();
    // One line of request, two empty ones, the \"Diagnostics:\" line and the four lines of
    // d.text() make 1 + 2 + 1 + 4 = 8.
    EXPECT_EQ(QUrlQuery(*url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).split(u'\n').size(), 8);
    // A ? or & in the address would start fields of its own, such as a cc, in the finished URL.
    // Those two, a text without @ and an empty one give no URL at all.
    for (const char* hostile : {"a@b.c?cc=x@y.z", "a@b.c&bcc=x@y.z", "nobody", ""})
        EXPECT_FALSE(ContactSupport::supportMailURL(QString::fromLatin1(hostile), d.text())) << hostile;
}

TEST(FAQPage, StatesFollowTheWebViewAndALoadThatNeverEndsFails)
{
    ManualClock clock;
    FAQPageStore model(clock);
    EXPECT_TRUE(model.isLoading());
    model.onFinished();
    EXPECT_FALSE(model.isLoading() || model.failed());
    model.onLoading();
    // The limit counts from this call: the page is still loading after 59 seconds and has failed
    // after 59 + 1 = 60.
    clock.advance(std::chrono::seconds(59));
    EXPECT_TRUE(model.isLoading());
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(model.failed()) << "60 seconds without an answer";
    model.onFinished();
    EXPECT_TRUE(model.failed()) << "a late finish keeps the failure";
    const QUuid before = model.reloadID();
    int reloads = 0;
    QObject::connect(&model, &FAQPageStore::reloadRequested, [&] { ++reloads; });
    // retry() asks for one reload, changes the reloadID and goes back to loading with the failure
    // cleared, which is the way out of the failed state that a late finish does not offer.
    model.retry();
    EXPECT_EQ(reloads, 1);
    EXPECT_NE(model.reloadID(), before);
    EXPECT_TRUE(model.isLoading() && !model.failed());
}

class SupportScreen : public SettingsFixture { };

TEST_F(SupportScreen, ShowsTheStandInsFAQAndFailsOnAnErrorPage)
{
    QList<QUrl> opened;
    URLOpener::setHandler([&](const QUrl& url) { opened << url; });
    const QString token = signIn();
    const QUrl faq = url(QStringLiteral("/faq/"));
    // The unique_ptr deletes the screen at the end of the test, before TearDown() resets the host.
    // The system clock is used because the engine loads in real time.
    const std::unique_ptr<ContactSupportView> screen(
        makeContactSupportScreen(state.get(), QStringLiteral("help@tessary.app"), faq, Clock::system(), host.get()));
    ContactSupportView& view = *screen;
    view.resize(600, 500);
    view.show();
    FAQPageView* page = view.page();
    ASSERT_TRUE(page->webPage()) << "the browser engine's part loads with the first FAQ";
    EXPECT_TRUE(mappedLibrary("libQt6WebEngineCore"));
    EXPECT_TRUE(page->webPage()->offTheRecord());
    // The test waits 30 seconds, less than the 60 after which the page gives up by itself, so a
    // load that hangs ends the test here and is not taken for an error page.
    ASSERT_TRUE(processEventsUntil([&] { return !page->model()->isLoading(); }, 30000));
    EXPECT_FALSE(page->model()->failed());
    EXPECT_EQ(page->webPage()->widget()->objectName(), QStringLiteral("faq-web-content"));

    view.emailButton()->click();
    view.openInBrowserButton()->click();
    // The handler refers to the local list, so it goes before an ASSERT can leave the test.
    URLOpener::setHandler({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(QUrlQuery(opened[0])
                    .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .endsWith(QStringLiteral("User ID: ") + state->userID()->toString(QUuid::WithoutBraces)));
    EXPECT_EQ(opened[1], faq);

    // An error page, then "Try again" with a fresh web view and a fresh store.
    server->script("GET", QStringLiteral("/faq/"), {.status = 500});
    // Kept for the comparison only; the page it points to must not be used after retry(), which
    // puts another in its place.
    const WebPage* firstPage = page->webPage();
    page->model()->retry();
    EXPECT_NE(page->webPage(), firstPage);
    ASSERT_TRUE(processEventsUntil([&] { return !page->model()->isLoading(); }, 30000));
    EXPECT_TRUE(page->model()->failed());
    EXPECT_FALSE(page->failureView()->isHidden());
    // The failure covers the page and what lies under the sheet: every pixel of it is painted.
    const QImage shot = page->failureView()->grab().toImage();
    // Two points near opposite corners stand for the whole picture. grab() leaves unpainted parts
    // of a see-through widget at alpha 0, so 255 shows that the failure view painted its own
    // background there.
    EXPECT_EQ(shot.pixelColor(2, 2).alpha(), 255);
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3).alpha(), 255);
}

// A holder of the screen that takes Escape either as a window shortcut (a menu command's) or, claiming
// it while it has the focus inside, as a key press.
class EscapeHolder : public QWidget {
public:
    explicit EscapeHolder(bool claims) : claims_(claims)
    {
        // The shortcut is a child of the holder and goes with it. It exists only in the mode that
        // does not claim the key, so one Escape cannot be counted by both routes.
        if (!claims_)
            connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                    [this] { ++escapes; });
    }
    int escapes = 0;

protected:
    bool event(QEvent* event) override
    {
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes
        // the key arrive as an ordinary key press, which keyPressEvent() below then counts.
        if (claims_ && event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Without the claim the key goes on to QWidget, and the count is left to the shortcut.
        if (claims_ && event->key() == Qt::Key_Escape) {
            ++escapes;
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool claims_;
};

TEST_F(SupportScreen, EscapeInsideTheLoadedPageReachesTheScreensHolder)
{
    signIn();
    for (const bool claims : {false, true}) {
        SCOPED_TRACE(claims ? "a holder that claims Escape" : "a window shortcut");
        // A new holder for each turn starts the count at 0, so one Escape means exactly 1 in both
        // modes.
        EscapeHolder holder(claims);
        auto* column = new QVBoxLayout(&holder);
        auto* view = makeContactSupportScreen(state.get(), QStringLiteral("help@tessary.app"),
                                              url(QStringLiteral("/faq/")), Clock::system(), &holder);
        column->addWidget(view);
        holder.resize(600, 500);
        holder.show();
        // Window shortcuts and keyboard focus work only in the active window, so the keys must not
        // be sent before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
        FAQPageView* page = view->page();
        ASSERT_TRUE(page->webPage());
        ASSERT_TRUE(processEventsUntil([&] { return !page->model()->isLoading(); }, 30000));
        ASSERT_FALSE(page->model()->failed());
        // The engine's own child holds the keyboard, as after a click into the page.
        QWidget* web = page->webPage()->widget();
        // The engine's child may not be there or ready at the first try, so setting the focus is
        // part of the condition and is repeated until it holds. Children with a focus proxy are
        // passed over, since they would hand the focus on. With no focus widget isAncestorOf()
        // gets null and answers false.
        ASSERT_TRUE(processEventsUntil(
            [&] {
                for (QWidget* child : web->findChildren<QWidget*>())
                    if (child->focusPolicy() != Qt::NoFocus && !child->focusProxy())
                        child->setFocus(Qt::MouseFocusReason);
                return web->isAncestorOf(QApplication::focusWidget());
            },
            10000));
        // The key is sent to the window and not to a widget, so it takes the usual way to whatever
        // has the focus. The engine handles keys in another process and gives back those it does
        // not use later, hence the wait for the count.
        QTest::keyClick(holder.windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return holder.escapes == 1; }, 5000)) << "the page kept Escape";
        QTest::keyClick(holder.windowHandle(), Qt::Key_A);
        QCoreApplication::processEvents();
        EXPECT_EQ(holder.escapes, 1) << "other keys are the page's";
    }
}

// Over TLS with the stand-in's own certificate: refused while nothing vouches for it, shown once
// TESSARY_CA_CERTIFICATES' roots are trusted.
TEST(FAQPageOverTLS, LoadsOnlyWhenTheTrustedRootsVouchForTheServer)
{
    const auto certificate = TestCertificate::make();
    ASSERT_TRUE(certificate) << "openssl could not make a certificate";
    standin::StandInServer server;
    standin::SupportModule().install(server);
    // The test takes port 0 as a failed start; another value is the port that goes into the
    // address below.
    const quint16 port = server.listenLoopbackTls(certificate->server());
    ASSERT_NE(port, 0);
    const QUrl faq(QStringLiteral("https://127.0.0.1:%1/faq/").arg(port));
    // Each call makes a page of its own, so the refused load leaves nothing behind for the second.
    // The title is compared as well, because a page that merely finished loading could still be an
    // error page.
    const auto loadOnce = [&] {
        const std::unique_ptr<FAQPageView> screen(makeFAQPage(faq));
        FAQPageView& page = *screen;
        page.resize(500, 400);
        page.show();
        EXPECT_TRUE(processEventsUntil([&] { return !page.model()->isLoading(); }, 30000));
        return !page.model()->failed() && page.webPage() && page.webPage()->title() == u"Quibb FAQ";
    };
    // This has to run before the roots are installed, since they then hold for the whole process.
    EXPECT_FALSE(loadOnce()) << "an authority nobody trusts";

    QTemporaryDir dir;
    const QString pem = certificate->writePem(dir);
    ASSERT_FALSE(pem.isEmpty());
    // The default TLS configuration belongs to the process, so it is kept here and put back after
    // the load for the tests that follow.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    ASSERT_TRUE(TrustedCertificates::install(pem));
    EXPECT_TRUE(loadOnce());
    QSslConfiguration::setDefaultConfiguration(saved);
}

class InvitesScreen : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because it makes the client that the API object is built on.
        SettingsFixture::SetUp();
        api = std::make_unique<InvitesAPI>(*client);
    }
    std::unique_ptr<InvitesAPI> api;
};

TEST_F(InvitesScreen, InvitesAFriendAndTheCodeDecodesToTheInstallationLink)
{
    signIn();
    // In the stack that hosts it, whose one bar the invite page shares, in a short window with a menu bar.
    QMainWindow framed;
    framed.menuBar()->addMenu(QStringLiteral("File"));
    // The main window becomes the owner of its central widget, while the fixture's unique_ptr owns
    // the host too. The guard on the next line takes the host back before framed is destroyed, on
    // an early return as well; without it the host would be deleted twice.
    framed.setCentralWidget(host.get());
    const auto giveBack = qScopeGuard([&] { framed.takeCentralWidget(); });
    framed.setGeometry(80, 50, 640, 500);
    // No page function is passed: the invite page is not pushed on the stack but shown by
    // InvitesView itself, which shares the stack's title and back control.
    auto* stack =
        new NavigationStack(makeInvitesScreen(state.get(), api.get()), {}, NavigationStack::Bar::always, host.get());
    auto* close = new QPushButton(QStringLiteral("Close"));
    stack->setRootLeadingItem(close);
    InvitesView& view = *qobject_cast<InvitesView*>(stack->rootPage());
    stack->resize(600, 440);
    framed.show();
    // The places of the scrim and the sheet are worked out from the menu bar's height further
    // down, so the bar must have been laid out.
    ASSERT_TRUE(processEventsUntil([&] { return framed.menuBar()->height() > 0; }));
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->summary().has_value() && !view.model()->busy(); }));
    EXPECT_EQ(view.countLine()->text(), QStringLiteral("5 available"));
    // There are five invites to give but none given so far, and the visit counts as empty.
    EXPECT_EQ(view.model()->outcome(), MiniAppLoadVisit::Outcome::empty);

    EXPECT_EQ(stack->title(), QStringLiteral("Invites"));
    EXPECT_FALSE(stack->backButton()->isVisibleTo(stack));
    view.inviteFriendButton()->click();
    ASSERT_TRUE(view.showingInvitePage());
    EXPECT_EQ(stack->title(), QStringLiteral("Invite a friend"));
    EXPECT_TRUE(stack->backButton()->isVisibleTo(stack)) << "the bar goes back to the list";
    EXPECT_FALSE(close->isVisibleTo(stack));
    // Hidden buttons with these texts are allowed; one that shows beside the stack's bar is not.
    for (const QAbstractButton* b : view.findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->isVisibleTo(&view) && (b->text() == u"Back" || b->text() == u"Done")) << "one bar, the stack's";
    stack->goBack(); // Escape, or the bar's back control
    EXPECT_FALSE(view.showingInvitePage());
    EXPECT_TRUE(close->isVisibleTo(stack));
    view.inviteFriendButton()->click();
    ASSERT_TRUE(view.showingInvitePage());
    EXPECT_FALSE(view.inviteButton()->isEnabled());
    // The spaces around the name are typed on purpose: the request below carries \"Ada Byron
    // King\", and the headline takes the first word, \"Ada\".
    QTest::keyClicks(view.nameField(), QStringLiteral("  Ada Byron King "));
    QTest::keyClicks(view.phoneField(), QStringLiteral("   "));
    EXPECT_FALSE(view.inviteButton()->isEnabled()) << "a phone of spaces only";
    // These keys follow the three spaces already in the field, so the request shows that the phone
    // is trimmed before it is sent.
    QTest::keyClicks(view.phoneField(), QStringLiteral("+14155550123"));
    view.inviteButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.model()->result().has_value(); }));
    EXPECT_EQ(view.headlineLabel()->text(), QStringLiteral("Ada is in."));
    EXPECT_EQ(view.textButton()->text(), QStringLiteral("Text Ada"));
    EXPECT_EQ(stack->title(), QStringLiteral("Invites"));
    EXPECT_FALSE(stack->backButton()->isVisibleTo(stack));
    EXPECT_TRUE(view.doneButton()->isVisibleTo(stack->bar()));
    // With the result on show the stack's way back does nothing; the Done button in the bar is the
    // one way to the list.
    stack->goBack();
    EXPECT_TRUE(view.showingInvitePage()) << "only Done leaves the result";
    // Comparing parsed objects leaves the order of the keys and the spacing open, but an
    // additional field would fail.
    EXPECT_EQ(QJsonDocument::fromJson(lastBody("POST", "/api/v1/invites")).object(),
              QJsonObject({{"phone", "+14155550123"}, {"name", "Ada Byron King"}}));

    view.qrButton()->click();
    ASSERT_TRUE(view.qrSheet());
    ASSERT_TRUE(view.qrSheet()->image());
    // The link is read from the server's module, so the picture is held against what the server
    // hands out. An unreadable picture decodes to nullopt, which equals no string.
    const QString link = server->module<standin::InvitesModule>().installationLink;
    EXPECT_EQ(decodeQR(*view.qrSheet()->image()), link.toStdString());
    // The sheet's one bar: its title, and "Done" at its leading edge.
    const auto titled = [&](const QString& text) {
        for (const QLabel* label : view.qrSheet()->findChildren<QLabel*>())
            if (label->isVisibleTo(view.qrSheet()) && label->text() == text)
                return true;
        return false;
    };
    EXPECT_TRUE(titled(QStringLiteral("Get Quibb")));
    // The button's place is mapped into the sheet's coordinates first; its left edge must lie in
    // the first quarter of the width.
    EXPECT_LT(view.qrSheet()->doneButton()->mapTo(view.qrSheet(), QPoint()).x(), view.qrSheet()->width() / 4);
    // The window behind dims, so the sheet stands out where nothing frames it.
    const QPointer<QWidget> scrim = view.qrSheet()->scrim();
    ASSERT_TRUE(scrim);
    EXPECT_TRUE(scrim->isVisible());
    // All of it but the menu bar, whose menus stay open to the user.
    EXPECT_EQ(scrim->geometry(), view.window()->rect().adjusted(0, framed.menuBar()->geometry().bottom() + 1, 0, 0));
    // It stands over the window's content and leaves the menu bar in view.
    const QRect content(framed.mapToGlobal(QPoint(0, framed.menuBar()->geometry().bottom() + 1)),
                        QSize(framed.width(), framed.height() - framed.menuBar()->height()));
    // A rectangle's bottom() is its last row inside, hence the + 1 above: a menu bar 22 high has
    // its bottom at 21, and the content starts at 22. The sheet's frame is in screen coordinates,
    // so the content was mapped to them as well.
    EXPECT_TRUE(content.contains(view.qrSheet()->frameGeometry()))
        << view.qrSheet()->frameGeometry().y() << " in " << content.y() << "+" << content.height();
    view.qrSheet()->doneButton()->click();
    EXPECT_FALSE(view.qrSheet());
    // The scrim may outlive the sheet by a turn of the event loop. The QPointer becomes null when
    // it is deleted, where a plain pointer would keep the old address.
    EXPECT_TRUE(processEventsUntil([&] { return scrim.isNull(); }));
    view.textButton()->click();
    ASSERT_TRUE(view.messagesAlert());
    EXPECT_EQ(view.messagesAlert()->text(), QStringLiteral("Messages unavailable"));
    view.messagesAlert()->reject();

    view.doneButton()->click();
    EXPECT_FALSE(view.showingInvitePage());
    EXPECT_FALSE(view.doneButton()->isVisibleTo(stack->bar()));
    // The count and the rows are read once the store is idle again: one of the five invites is
    // spent, and the list has its first row.
    ASSERT_TRUE(processEventsUntil([&] { return !view.model()->busy(); }));
    EXPECT_EQ(view.countLine()->text(), QStringLiteral("4 available"));
    EXPECT_EQ(view.rowsColumn()->count(), 1);
}

TEST(QRencodeLibrary, OpensWithTheFirstCodeAndRefusesLibrariesWithoutItsFunctions)
{
    // This holds only in a process that has made no code so far, because a library stays mapped
    // once it is opened.
    EXPECT_FALSE(mappedLibrary("libqrencode")) << "nothing opens it before the first code";
    EXPECT_TRUE(InvitesStore::qrCode(QStringLiteral("https://tessary.app/get")));
    EXPECT_TRUE(mappedLibrary("libqrencode.so"));
    // The first name cannot be opened at all; the second opens but has none of the QR functions.
    // Both have to give no library, not one with missing functions.
    for (const char* soname : {"libtessary-absent.so.0", "libc.so.6"})
        EXPECT_FALSE(QRencodeLibrary::load(soname)) << soname;
}

TEST_F(InvitesScreen, RefusalsBecomeTheirShortTextsAndLateAnswersAreDropped)
{
    struct Case {
        int status;
        const char* body;
        const char* text;
    };
    // For a 409 the detail text decides, and an unknown one falls back to the general text. The
    // 422 carries a list where the others carry a string, and the 500 has no body to parse, so
    // neither may upset the reading of the answer.
    const Case cases[] = {
        {409, R"({"detail":"No invites available."})", "No invites available"},
        {409, R"({"detail":"This number cannot be invited."})", "This number can’t be invited"},
        {409, R"({"detail":"Something else"})", "Couldn’t confirm invite"},
        {422, R"({"detail":[]})", "Check name and phone number"},
        {500, "", "Couldn’t confirm invite"},
    };
    signIn();
    InvitesStore model(state.get(), api.get());
    runTask(model.reload());
    model.openInvitePage();
    // Set once for all cases: a refusal must leave the field alone, and the next send() depends on
    // it.
    model.setPhone(QStringLiteral("+14155550123"));
    for (const Case& c : cases) {
        server->script("POST", QStringLiteral("/api/v1/invites"), {.status = c.status, .body = c.body});
        runTask(model.send());
        EXPECT_EQ(model.error(), QString::fromUtf8(c.text)) << c.status << c.body;
        EXPECT_EQ(model.phone(), QStringLiteral("+14155550123")) << "the fields keep their text";
    }
    server->script("POST", QStringLiteral("/api/v1/invites"), {.status = 401});
    runTask(model.send());
    // A 401 may show as the text or as the end of the session, and either passes. The test signs
    // in again below, so it does not depend on which it was.
    EXPECT_TRUE(model.error() == QStringLiteral("Sign in again") || !state->token());

    // Signing out while a request runs: its answer goes nowhere and nothing is shown.
    signIn();
    // The delay of 150 ms leaves time for signOut() to come between the request and its answer.
    server->script("GET", QStringLiteral("/api/v1/invites"), {.delayMs = 150});
    auto pending = model.reload();
    state->signOut();
    // The task runs to its end before the checks, so the late answer has had its chance to change
    // the store.
    runTask(std::move(pending));
    EXPECT_FALSE(model.busy());
    EXPECT_FALSE(model.summary());
    EXPECT_FALSE(model.error());

    // QR codes: the exact text of any link that fits, none for what no code can hold.
    const QString unusual = QStringLiteral("https://tessary.app/get?n=Zoë&x=%20+");
    const auto code = InvitesStore::qrCode(unusual);
    ASSERT_TRUE(code);
    // The %20 and the + must come back as they were written, neither decoded nor encoded again,
    // and the ë as its two UTF-8 bytes; hence the comparison of bytes.
    EXPECT_EQ(decodeQR(*code), unusual.toUtf8().toStdString());
    // The largest QR code holds 2953 bytes, so 8000 letters give no picture and not a shortened
    // one.
    EXPECT_FALSE(InvitesStore::qrCode(QString(8000, u'x')));
    // Three words give two letters, from the first two words and in the case they were written in.
    // A name of spaces has no words and gives an empty text.
    EXPECT_EQ(InvitesStore::initials(QStringLiteral("ada byron king")), QStringLiteral("ab"));
    EXPECT_EQ(InvitesStore::initials(QStringLiteral("   ")), QString());
}

} // namespace
} // namespace tessary::test
