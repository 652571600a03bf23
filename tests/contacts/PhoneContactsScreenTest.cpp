#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneContactsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/PhoneContactsAPI.h"
#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/features/contacts/ui/PhoneContactAvatar.h"
#include "Tessary/features/contacts/ui/PhoneContactDetailView.h"
#include "Tessary/features/contacts/ui/PhoneContactsChooser.h"
#include "Tessary/features/contacts/ui/PhoneContactsOrbit.h"
#include "Tessary/features/contacts/ui/PhoneContactsView.h"
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/contacts/PhoneContactSync.h"
#include "tests/support/RunTask.h"
#include "tests/support/SheetLook.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <numbers>

using namespace tessary;
using tessary::test::runTask;
using tessary::test::waitUntil;
namespace P = PhoneContactsPresentation;

namespace {

TEST(PhoneContactsPresentation, TextsOfTheScreen)
{
    EXPECT_EQ(P::countLine(0), QStringLiteral("0 contacts connected"));
    EXPECT_EQ(P::countLine(1), QStringLiteral("1 contact connected"));
    EXPECT_EQ(P::countLine(2), QStringLiteral("2 contacts connected"));
    EXPECT_EQ(P::emptyDirectory(QString()).title, QStringLiteral("No contacts shared yet"));
    EXPECT_EQ(P::emptyDirectory(QStringLiteral(" ")).title,
              QStringLiteral("No matching people")); // a blank is a search
    EXPECT_TRUE(
        P::onboardingPitch(false, QStringLiteral("Quibb")).endsWith(QStringLiteral("Let Quibb know who you mean.")));
    EXPECT_FALSE(P::skippedLine(0, 0));
    EXPECT_EQ(P::skippedLine(1, 0), QStringLiteral("1 contact was too large to sync and was left out."));
    EXPECT_EQ(P::skippedLine(3, 2), QStringLiteral("3 contacts were too large to sync and were left out. 2 files in "
                                                   "the folder could not be read and were left out."));
    EXPECT_EQ(P::skippedLine(0, 1), QStringLiteral("1 file in the folder could not be read and was left out."));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    EXPECT_FALSE(P::syncLine(std::nullopt, now, english));
    // The words, and how long until they next change.
    const struct {
        qint64 ago;
        const char* shown;
        qint64 changesIn;
    } elapsed[] = {{0, "Synced 0 seconds ago", 1},          {1, "Synced 1 second ago", 1},
                   {59, "Synced 59 seconds ago", 1},        {300, "Synced 5 minutes ago", 60},
                   {3599, "Synced 59 minutes ago", 1},      {7200, "Synced 2 hours ago", 3600},
                   {86400 * 3, "Synced 3 days ago", 86400}, {-40, "Synced 0 seconds ago", 41}};
    for (const auto& c : elapsed) {
        EXPECT_EQ(P::syncLine(now.addSecs(-c.ago), now, english), QString::fromUtf8(c.shown)) << c.ago;
        EXPECT_EQ(elapsedWordsChangeIn(c.ago * 1000), std::chrono::seconds(c.changesIn)) << c.ago;
    }
    EXPECT_EQ(elapsedWordsChangeIn(59'500), std::chrono::milliseconds(500));
    EXPECT_EQ(P::syncLine(now.addSecs(-120), now, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Synced 2 Minuten ago"));
}

TEST(PhoneContactsPresentation, BirthdaysAreDatesOfTheLocaleAndNeverShowTheStandInYear)
{
    const test::ScopedLocale locale("en_US.UTF-8", "America/New_York");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(P::birthdayText({2, 29, std::nullopt}, english), QStringLiteral("February 29"));
    EXPECT_EQ(P::birthdayText({3, 14, 1990}, english), QStringLiteral("March 14, 1990"));
    EXPECT_EQ(P::birthdayText({3, 14, std::nullopt}, english), QStringLiteral("March 14"));
    EXPECT_EQ(P::birthdayText({13, 14, std::nullopt}, english), QStringLiteral("13/14"));
    EXPECT_EQ(P::birthdayText({2, 30, 2001}, english), QStringLiteral("2/30"));
}

TEST(PhoneContactsPresentation, AnAvatarsTintFollowsTheCodePointsOfItsIdentifier)
{
    const struct {
        QString identifier;
        int index;
    } cases[] = {{QString(), 0},
                 {QStringLiteral("A"), 5},
                 {QStringLiteral("1"), 1},
                 {QStringLiteral("abc"), 0},
                 {QString(QChar(0xE9)), 5},
                 {QStringLiteral("e\u0301"), 0},
                 {QString::fromUcs4(U"\U0001F600"), int(0x1F600 % 6)}};
    for (const auto& c : cases)
        EXPECT_EQ(P::avatarColourIndex(c.identifier), c.index) << c.identifier.toStdString();
}

TEST(PhoneContactsPresentation, APhotoIsStrictBase64OrNone)
{
    const auto bytes = [](std::optional<QString> photo) {
        PhoneContactRecord contact;
        contact.photo = std::move(photo);
        return PhoneContactAvatarPainter::photoBytes(contact);
    };
    EXPECT_EQ(bytes(QStringLiteral("AAEC")), QByteArray("\x00\x01\x02", 3));
    for (const auto& refused :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional(QStringLiteral("AA\nEC")),
          std::optional(QStringLiteral("AA*C")), std::optional(QStringLiteral("AAE"))})
        EXPECT_TRUE(bytes(refused).isEmpty()) << refused.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(PhoneContactsPresentation, TheOrbitIsAFunctionOfThePhase)
{
    // Reduced motion: still, on the ring, whatever the time or a running sync.
    const auto still = P::orbitFrame(12.3, true, true);
    EXPECT_EQ(still.radius, 106);
    EXPECT_EQ(P::orbitFrame(99.0, true, true).centres, still.centres);
    const QPointF expected[] = {{0, -106}, {91.8, -53}, {91.8, 53}, {0, 106}, {-91.8, 53}, {-91.8, -53}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(still.centres[i].x(), expected[i].x(), 0.05) << i;
        EXPECT_NEAR(still.centres[i].y(), expected[i].y(), 0.05) << i;
    }
    // Breathing only while syncing; bobbing always, by up to 5 points, vertically.
    EXPECT_NEAR(P::orbitFrame(std::numbers::pi / 4, true, false).radius, 110, 1e-9);
    EXPECT_NEAR(P::orbitFrame(3 * std::numbers::pi / 4, true, false).radius, 86, 1e-9);
    for (double t = 0; t < 7; t += 0.37) {
        const auto idle = P::orbitFrame(t, false, false);
        EXPECT_EQ(idle.radius, 106);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(idle.centres[i].x(), still.centres[i].x(), 1e-9);
            EXPECT_LE(std::abs(idle.centres[i].y() - still.centres[i].y()), 5 + 1e-9);
        }
    }
    EXPECT_NE(P::orbitFrame(1.0, false, false).centres, P::orbitFrame(2.0, false, false).centres);
}

TEST(PhoneContactsOrbit, AsksForFramesOnlyWhileShownAndMoving)
{
    PhoneContactsOrbit orbit;
    orbit.resize(400, 260);
    EXPECT_FALSE(orbit.animating()); // never drawn
    orbit.show();
    ASSERT_TRUE(waitUntil([&] { return orbit.frames() >= 3; }));
    EXPECT_TRUE(orbit.animating());
    orbit.hide();
    EXPECT_FALSE(orbit.animating());

    ThemeTraits traits = Theme::traits();
    traits.reduceMotion = true;
    Theme::setTraits(traits);
    orbit.show();
    const quint64 drawn = orbit.frames();
    ASSERT_TRUE(waitUntil([&] { return orbit.frames() > drawn; }));
    EXPECT_FALSE(orbit.animating());
    traits.reduceMotion = false;
    Theme::setTraits(traits);
}

// The screen over the stand-in, with a vCard file picked in the chooser.
class PhoneContactsScreen : public test::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        api = std::make_unique<PhoneContactsAPI>(*client);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        book = std::make_unique<DesktopAddressBook>(*settings);
        store = std::make_unique<PhoneContactSync>(*api, *book, *book, *settings);
        QByteArray cards;
        for (int i = 0; i < 120; ++i)
            cards +=
                QStringLiteral(
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:id/%1\r\nFN:Person %1\r\nEMAIL:p%1@example.com\r\nEND:VCARD\r\n")
                    .arg(i)
                    .toUtf8();
        QFile file(dir.filePath(QStringLiteral("people.vcf")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cards);
        file.close();
        book->setChooser([this, path = file.fileName()]() -> QCoro::Task<std::optional<AddressBookChoice>> {
            ++shown;
            std::optional<AddressBookChoice> choice;
            if (!refuse)
                choice = AddressBookChoice{AddressBookChoice::Kind::vcard, {}, path, {}};
            co_return choice;
        });
        // A change of the address book runs a pass, as the application wires them.
        QObject::connect(book.get(), &AddressBookProvider::changed, store.get(), [this] { store->sync(); });
        const QString token = server->accounts().signIn(QStringLiteral("+15550166"));
        store->configure(token, *server->accounts().userForToken(token));
        view.reset(ContactsConnectionScreen::view(
            *store, *book, [] { return QStringLiteral("Quibb"); }, nullptr, clock));
        view->resize(700, 900);
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        store.reset();
        // Waits the screen cancelled end at the next turn.
        QCoreApplication::processEvents();
        StandInFixture::TearDown();
    }

    bool shows(const QString& text) const
    {
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisibleTo(view.get()) && label->text() == text)
                return true;
        return false;
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    int rows() const { return view->list()->rowCount(); }

    QTemporaryDir dir;
    // The screen's clock: the time the backend writes, moved only by the test.
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<APIClient> client;
    std::unique_ptr<PhoneContactsAPI> api;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<DesktopAddressBook> book;
    std::unique_ptr<PhoneContactSync> store;
    std::unique_ptr<PhoneContactsView> view;
    bool refuse = false;
    int shown = 0; // times the chooser was shown
};

TEST_F(PhoneContactsScreen, ConnectsThenBrowsesSearchesAndOpensAContact)
{
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && shows(QStringLiteral("Just say\ntheir name.")); }));
    EXPECT_FALSE(button(QStringLiteral("Choose again"))->isVisibleTo(view.get()));
    button(QStringLiteral("Connect Contacts"))->click();
    ASSERT_TRUE(
        waitUntil([&] { return shows(QStringLiteral("120 contacts connected")) && !store->busy() && rows() == 50; }));
    EXPECT_TRUE(waitUntil([&] {
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisibleTo(view.get()) && label->text().startsWith(QStringLiteral("Synced "))
                && label->text().endsWith(QStringLiteral(" ago")))
                return true;
        return false;
    }));

    // "Load more" appends: the rows already shown are not measured again.
    QPushButton* more = button(QStringLiteral("Load more"));
    ASSERT_TRUE(more);
    // The screen draws at the end of the turn: the button is pressed once it is drawn enabled, with no pass
    // and no page on its way (a pass owed by the connect keeps the store busy until it ended).
    ASSERT_TRUE(waitUntil([&] {
        return more->isVisibleTo(view.get()) && more->isEnabled() && !store->busy() && !store->directoryLoading();
    }));
    const quint64 measured = view->list()->rowMeasures();
    more->click();
    ASSERT_TRUE(waitUntil([&] { return rows() == 100 && !store->directoryLoading(); }));
    EXPECT_EQ(view->list()->rowMeasures() - measured, 50u);

    // Each keystroke asks for the first page of the text; the list ends with the full text's page.
    view->search()->setText(QStringLiteral("Person 1"));
    view->search()->setText(QStringLiteral("Person 11"));
    ASSERT_TRUE(waitUntil([&] { return !store->directoryLoading() && rows() == 11; })); // 11 and 110..119
    view->search()->setText(QStringLiteral("nobody"));
    ASSERT_TRUE(waitUntil(
        [&] { return !store->directoryLoading() && rows() == 0 && shows(QStringLiteral("No matching people")); }));
    view->search()->setText(QString());
    ASSERT_TRUE(waitUntil([&] { return !store->directoryLoading() && rows() == 50; }));

    view->openContact(3);
    ASSERT_TRUE(view->detail());
    auto* detail = qobject_cast<PhoneContactDetailView*>(view->detail());
    ASSERT_TRUE(waitUntil([&] { return detail->state() == PhoneContactDetailView::State::shown; }));
    EXPECT_EQ(detail->fetched()->name, QStringLiteral("Person 3"));
    // The page's rows show at a later turn of the event loop than the record that makes them.
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("p3@example.com")); }));

    // A new directory version fetches again; a directory no longer connected shows it as gone.
    // A pass of the address book's change notice may read the directory over this read: the version moves
    // either way.
    const qint64 version = store->directoryVersion();
    runTask(store->loadDirectory(QString(), false));
    ASSERT_TRUE(waitUntil([&] {
        return store->directoryVersion() != version && detail->state() == PhoneContactDetailView::State::shown;
    }));
    const auto requestsBefore = requestsTo("GET", "/api/v1/contacts/directory/").size();
    EXPECT_GE(requestsBefore, 2u);
    EXPECT_TRUE(runTask(store->disconnect()));
    // The screen falls back to the onboarding page, the contact with it.
    ASSERT_TRUE(waitUntil([&] { return !view->detail() && shows(QStringLiteral("Just say\ntheir name.")); }));
}

// "Synced … ago" follows the clock: drawn again when its words change, while it shows and only then.
TEST_F(PhoneContactsScreen, TheSyncLineFollowsTheClockWhileItShows)
{
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    runTask(store->connect());
    const auto idle = [&] { return !store->busy() && !store->directoryLoading() && rows() == 50; };
    ASSERT_TRUE(waitUntil(idle));
    // Hidden, nothing waits; shown again, the pass of the opening ends with the line and one wait.
    view->hide();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return idle() && clock.pendingSleepers() == 1; }));
    ASSERT_TRUE(store->lastSyncedAt());

    // The wait ends five seconds after the sync.
    const auto due = clock.sleeps().back();
    clock.setNow(store->lastSyncedAt()->addSecs(5).addMSecs(-due.count()));
    clock.advance(due);
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Synced 5 seconds ago")); }));
    EXPECT_EQ(clock.pendingSleepers(), 1);
    EXPECT_EQ(clock.sleeps().back(), std::chrono::seconds(1));

    // Each change of the words comes when it is due: by the second, then by the minute.
    const struct {
        std::chrono::seconds by;
        const char* shown;
        std::chrono::seconds next;
    } steps[] = {{std::chrono::seconds(1), "Synced 6 seconds ago", std::chrono::seconds(1)},
                 {std::chrono::seconds(53), "Synced 59 seconds ago", std::chrono::seconds(1)},
                 {std::chrono::seconds(1), "Synced 1 minute ago", std::chrono::seconds(60)},
                 {std::chrono::minutes(4), "Synced 5 minutes ago", std::chrono::seconds(60)}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        clock.advance(step.by);
        EXPECT_TRUE(waitUntil([&] { return shows(QString::fromLatin1(step.shown)); }));
        EXPECT_EQ(clock.pendingSleepers(), 1);
        EXPECT_EQ(clock.sleeps().back(), step.next);
    }

    // Under a contact's page, or while "Updating contacts…" shows, the line waits for nothing.
    view->openContact(3);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    view->closeContact();
    EXPECT_TRUE(shows(QStringLiteral("Synced 5 minutes ago")));
    EXPECT_EQ(clock.pendingSleepers(), 1);
    server->module<standin::PhoneContactsModule>().held.holdNext("GET");
    auto pass = store->sync();
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Updating contacts…")); }));
    EXPECT_EQ(clock.pendingSleepers(), 0);
    server->module<standin::PhoneContactsModule>().held.release();
    runTask(std::move(pass));
    EXPECT_TRUE(waitUntil([&] { return !store->busy() && clock.pendingSleepers() == 1; }));
}

// While the chooser waits on the user, the page stays as it was: the sync shows once one runs.
TEST_F(PhoneContactsScreen, SyncingShowsOnceAChoiceIsMadeNotUnderTheChooser)
{
    QPromise<void> answer;
    answer.start();
    book->setChooser(
        [this, &answer,
         path = dir.filePath(QStringLiteral("people.vcf"))]() -> QCoro::Task<std::optional<AddressBookChoice>> {
            ++shown;
            co_await answer.future();
            std::optional<AddressBookChoice> choice(AddressBookChoice{AddressBookChoice::Kind::vcard, {}, path, {}});
            co_return choice;
        });
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && shows(QStringLiteral("Just say\ntheir name.")); }));
    QPushButton* connect = button(QStringLiteral("Connect Contacts"));
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return shown == 1 && !connect->isEnabled(); }));
    EXPECT_TRUE(store->busy());
    EXPECT_FALSE(shows(QStringLiteral("Syncing your contacts…")));
    EXPECT_TRUE(shows(QStringLiteral("Just say\ntheir name.")));
    EXPECT_TRUE(connect->isVisibleTo(view.get()));
    EXPECT_FALSE(view->orbit()->syncing());

    // Chosen: the connection runs, and the page says so.
    auto& held = server->module<standin::PhoneContactsModule>().held;
    held.holdNext("POST");
    answer.finish();
    ASSERT_TRUE(waitUntil([&] { return held.heldCount() == 1 && shows(QStringLiteral("Syncing your contacts…")); }));
    EXPECT_TRUE(shows(QStringLiteral("Bringing your people\ntogether")));
    EXPECT_FALSE(connect->isVisibleTo(view.get()));
    held.release();
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("120 contacts connected")) && !store->busy(); }));
}

TEST_F(PhoneContactsScreen, AContactPageClosedWhileItsAnswerIsHeldTakesNothingOfIt)
{
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    runTask(store->connect());
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && !store->directoryLoading() && rows() == 50; }));
    auto& held = server->module<standin::PhoneContactsModule>().held;
    // Left for the list, then the whole screen closed.
    for (bool wholeScreen : {false, true}) {
        SCOPED_TRACE(wholeScreen ? "the screen" : "the contact's page");
        held.holdNext("GET");
        view->openContact(3);
        ASSERT_TRUE(waitUntil([&] { return held.heldCount() == 1; }));
        QPointer<QWidget> detail = view->detail();
        if (wholeScreen) {
            view.reset();
        } else {
            view->closeContact();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(detail) << "the page is gone before its answer comes";
        held.release();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (view) {
            EXPECT_FALSE(view->detail());
            EXPECT_TRUE(shows(QStringLiteral("120 contacts connected")));
        }
    }
}

TEST_F(PhoneContactsScreen, AContactTheDirectoryCannotGiveShowsWhyAndIsReadAgainForANewVersion)
{
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    runTask(store->connect());
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && !store->directoryLoading() && rows() == 50; }));
    std::unique_ptr<PhoneContactDetailView> detail(SyncedContactScreen::page(*store, QStringLiteral("id/none")));
    EXPECT_EQ(detail->state(), PhoneContactDetailView::State::loading);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return detail->state() != PhoneContactDetailView::State::loading; }));
    EXPECT_EQ(detail->state(), PhoneContactDetailView::State::failed);
    ASSERT_TRUE(detail->error());
    EXPECT_TRUE(detail->error()->contains(QStringLiteral("No such contact.")));
    EXPECT_FALSE(detail->fetched());

    // A new version reads it again, and fails the same way.
    const auto asked = [&] { return requestsTo("GET", "/api/v1/contacts/directory/id").size(); };
    const auto before = asked();
    EXPECT_GE(before, 1u);
    runTask(store->loadDirectory(QString(), false));
    ASSERT_TRUE(
        waitUntil([&] { return asked() > before && detail->state() == PhoneContactDetailView::State::failed; }));
    EXPECT_TRUE(detail->error()->contains(QStringLiteral("No such contact.")));
}

// In a window or sheet too small for the page, the picture and its words scroll and what the page asks
// of the user stays in view under them, whole, wherever the page is scrolled to.
TEST_F(PhoneContactsScreen, ConnectContactsStaysInViewUnderTheScrollingPage)
{
    view->resize(560, 420);
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && shows(QStringLiteral("Just say\ntheir name.")); }));
    QPushButton* connect = button(QStringLiteral("Connect Contacts"));
    ASSERT_TRUE(connect && connect->isVisibleTo(view.get()));
    const auto whole = [&] {
        const QRect in(connect->mapTo(view.get(), QPoint()), connect->size());
        return view->rect().contains(in) && connect->visibleRegion().boundingRect() == connect->rect();
    };
    EXPECT_TRUE(whole());
    EXPECT_TRUE(
        shows(QStringLiteral("You control Contacts access in Settings.\nYou stay in control of calls and emails.")));
    QScrollBar* scroll = nullptr;
    for (QScrollArea* area : view->findChildren<QScrollArea*>())
        if (area->isVisibleTo(view.get()) && area->isAncestorOf(view->orbit()))
            scroll = area->verticalScrollBar();
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->maximum(), 0) << "the page is taller than the view";
    const QPoint at = connect->mapTo(view.get(), QPoint());
    for (const int value : {scroll->maximum(), scroll->maximum() / 2, 0}) {
        scroll->setValue(value);
        EXPECT_EQ(connect->mapTo(view.get(), QPoint()), at) << value;
        EXPECT_TRUE(whole()) << value;
    }
}

TEST_F(PhoneContactsScreen, AChooserClosedWithoutAChoiceOffersItAgain)
{
    // The page draws the store's state a turn of the event loop later: its button takes the press once
    // the page is drawn idle.
    ASSERT_TRUE(waitUntil([&] {
        const QPushButton* connect = button(QStringLiteral("Connect Contacts"));
        return !store->busy() && connect && connect->isEnabled() && connect->isVisibleTo(view.get());
    }));
    refuse = true;
    button(QStringLiteral("Connect Contacts"))->click();
    ASSERT_TRUE(waitUntil([&] { return !store->busy() && store->error(); }));
    EXPECT_TRUE(waitUntil([&] { return shows(QString::fromLatin1(PhoneContactSync::deniedText)); }));
    QPushButton* again = button(QStringLiteral("Choose again"));
    ASSERT_TRUE(waitUntil([&] { return again->isVisibleTo(view.get()); }));
    EXPECT_TRUE(requestsTo("POST", "/api/v1/contacts/connect").empty());

    // Both ways show the chooser again; closed again, nothing is sent; a choice connects and syncs.
    for (const char* way : {"Connect Contacts", "Choose again"}) {
        SCOPED_TRACE(way);
        shown = 0;
        button(QString::fromLatin1(way))->click();
        ASSERT_TRUE(waitUntil([&] { return shown == 1 && !store->busy(); }));
        EXPECT_TRUE(requestsTo("POST", "/api/v1/contacts/connect").empty());
    }
    refuse = false;
    again->click();
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("120 contacts connected")) && !store->busy(); }));
    EXPECT_EQ(requestsTo("POST", "/api/v1/contacts/connect").size(), 1);
    EXPECT_EQ(book->authorization(), AddressBookAuthorization::authorized);
}

// The chooser is as tall as what it holds: the address books the desktop names once its registry has
// answered, and under them the way to a vCard file, pinned, in view in a window of 800 × 600 as in a
// larger one.
TEST(PhoneContactsChooser, GrowsToHoldTheAddressBooksAndKeepsTheFileWayInView)
{
    for (const QSize size : {QSize(853, 600), QSize(640, 500)}) {
        SCOPED_TRACE(size.height());
        test::ShortWindow window(size);
        PhoneContactsChooser chooser(window.over());
        chooser.open();
        ASSERT_TRUE(waitUntil([&] { return chooser.isVisible(); }));
        const int before = chooser.height();
        chooser.listSources({{QStringLiteral("personal"), QStringLiteral("Personal")},
                             {QStringLiteral("work"), QStringLiteral("Work")}});
        const QStringList ways{QStringLiteral("Personal"), QStringLiteral("Work"),
                               QStringLiteral("Choose a vCard File…")};
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(ways.begin(), ways.end(),
                               [&](const QString& way) { return test::sheetButton(chooser, way); });
        }));
        for (const QString& way : ways)
            EXPECT_TRUE(test::inView(chooser, *test::sheetButton(chooser, way))) << way.toStdString();
        EXPECT_GT(chooser.height(), before);
        test::expectOnePresentation(chooser, window, QStringLiteral("Cancel"));
    }
}

} // namespace
