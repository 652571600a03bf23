#include "Tessary/features/travel/NativeTripShare.h"
#include "Tessary/features/travel/NativeTripShareSheet.h"
#include "Tessary/features/travel/TripsRows.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/TransientNotice.h"
#include "tests/core/travel/FakeTripsClient.h"
#include "tests/core/travel/TripFixtures.h"
#include "tests/support/LoopbackWeb.h"
#include "tests/support/PageColumnLook.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

namespace tessary::test {
namespace {

using standin::TripsModule;

// The session borrows the client, the pasteboard and the clock, and the mini app is built on the
// session. `view` is borrowed from the app and goes with it.
class TripsScreen : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        // The itineraries and the saved files go into this folder, so without it the tests could
        // not run.
        ASSERT_TRUE(folder.isValid());
        TripsSession::Services services;
        services.client = trips.get();
        services.pasteboard = &pasteboard;
        // What a page hands to the chat is kept here in order, for the tests to read.
        services.onAsk = [this](const QuibbHandoff& h) { asked.push_back(h); };
        // Points the sharing at a folder of the test's own, where the tests can count what is made
        // and what is left behind.
        services.shareRoot = [this] { return folder.filePath(QStringLiteral("itineraries")); };
        services.clock = &clock;
        session = std::make_unique<TripsSession>(token, std::move(services));
        app = std::make_unique<TripsApp>(*session);
        view = app->list;
        // Sized but not shown: tests that need the list show the stack, while others open a
        // booking's page alone.
        app->stack->resize(820, 700);
    }
    void TearDown() override
    {
        // The pages go before the session they were built on, and the session before the client
        // that the base owns.
        app.reset();
        session.reset();
        TravelFixture::TearDown();
    }
    // A booking's page on its own at a window's size, once it has read the booking; none when it never did.
    std::unique_ptr<NativeTripDetailView> bookingPage(int trip, QSize size)
    {
        const NativeTripReference reference{TripsModule::tripID(trip), TripsModule::bookingReference(trip)};
        // The page has no parent, so the pointer owns it, and a test can end it early with
        // reset().
        std::unique_ptr<NativeTripDetailView> detail(TripScreen::page(*session, reference, std::nullopt, {}));
        detail->resize(size);
        detail->show();
        // The condition needs both: data may be there while a newer read is still running.
        if (!waitUntil([&] { return detail->data() && !detail->loading(); }))
            return nullptr;
        // The booking's widgets have just been made; this lets their layout settle before a test
        // measures them.
        QCoreApplication::processEvents();
        return detail;
    }
    // Finds a booking by its id, since its place in the list is not its number: those that need
    // attention are moved to the end. Gives -1 when no row has the id.
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(TripsRows::idRole).toString() == id)
                return r;
        return -1;
    }

    QTemporaryDir folder;
    ManualClock clock;
    RecordingPasteboard pasteboard;
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<TripsSession> session;
    std::unique_ptr<TripsApp> app;
    NativeTripsView* view = nullptr;
};

TEST_F(TripsScreen, TheListReadsEveryPageAsItIsScrolledAndGathersBookingsThatNeedAttention)
{
    app->stack->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    auto* list = view->list();
    // Bringing the last row into view is what asks for the next page. The loop goes on while a
    // read is running too, since its answer may say that there is more.
    while (view->store().hasMore() || view->store().loading()) {
        list->scrollToRow(view->model().rowCount() - 1);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    const int count = tripsModule().tripCount;
    EXPECT_EQ(qsizetype(view->store().trips().size()), count);
    const auto& model = view->model();
    EXPECT_FALSE(model.attention().empty());
    // Each booking is in one of the two groups, so the sizes add up to the whole.
    EXPECT_EQ(model.others().size() + model.attention().size(), size_t(count));
    // Each attention booking sits under its header, after every other booking.
    const int header = int(model.others().size());
    // The rows run others, header, attention. With 20 others the header is row 20 and the first
    // booking that needs attention is row 21.
    EXPECT_EQ(model.kind(header), TripsRows::Kind::header);
    EXPECT_EQ(model.index(header).data(Qt::DisplayRole).toString(), u"Needs attention");
    EXPECT_TRUE(model.showsFootnote());
    EXPECT_FALSE(model.showsPaging());
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
}

TEST_F(TripsScreen, ABookingsPageCopiesItsReferenceRechecksEligibilityAndHandsTheTripToTheChat)
{
    app->stack->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    view->open(rowOf(TripsModule::tripID(0)));
    NativeTripDetailView* detail = view->detail();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    // Opening the page reads the booking without an eligibility check, so it offers one and calls
    // its fare rules estimates.
    EXPECT_TRUE(
        detail->shownTexts().contains(QStringLiteral("Refresh to check current change and refund eligibility.")));
    EXPECT_TRUE(detail->shownTexts().contains(QStringLiteral("Stored fare rules are estimates.")));

    detail->copyReference();
    EXPECT_EQ(pasteboard.copied, std::vector<QString>{TripsModule::bookingReference(0)});
    EXPECT_TRUE(detail->shownTexts().contains(QStringLiteral("Reference copied")));

    // True asks for eligibility with the read. Loading has begun by the time the call returns, so
    // sharing can be checked straight after it.
    detail->load(true);
    EXPECT_FALSE(detail->shareEnabled()); // inert while loading
    ASSERT_TRUE(waitUntil([&] { return !detail->loading(); }));
    // Exactly one: neither the list, nor the details fetched ahead, nor the page's first read may
    // have asked for it.
    EXPECT_EQ(sent("GET", "check_eligibility=true"), 1);
    EXPECT_TRUE(detail->data()->eligibilityCheckedAt);
    EXPECT_FALSE(detail->shownTexts().contains(QStringLiteral("Stored fare rules are estimates.")));

    // Scripted after the good check, so the page already holds details when the next check fails.
    server->script("GET", QStringLiteral("/api/v1/trips/") + TripsModule::tripID(0),
                   standin::Scripted{.status = 500, .body = "{}"});
    detail->load(true);
    ASSERT_TRUE(waitUntil([&] { return !detail->loading(); }));
    // A failed check keeps the booking on the page and reports itself apart: eligibilityError() is
    // set while error(), for a booking that could not be loaded, stays empty.
    EXPECT_EQ(
        detail->eligibilityError(),
        QStringLiteral("Could not check eligibility. Previously loaded details are shown. Tap Refresh to retry."));
    EXPECT_FALSE(detail->error());

    // A booking with a flight ends with the local-times note, under the hand-off to the chat.
    QAbstractButton* discuss = nullptr;
    for (auto* action : detail->findChildren<QAbstractButton*>())
        if (action->text() == u"Discuss this trip")
            discuss = action;
    ASSERT_TRUE(discuss);
    const QLabel* note = nullptr;
    for (const QLabel* label : detail->findChildren<QLabel*>()) {
        // The shorter wording must not appear on any label, so it is checked for each one while
        // the note is looked for.
        EXPECT_NE(label->text(), u"All flight times are local.");
        if (label->text() == u"All times are local. For live flight status, check your airline.")
            note = label;
    }
    ASSERT_TRUE(note) << detail->shownTexts().join(u'|').toStdString();
    // The two may have different parents, so both positions are mapped to the page before they are
    // compared.
    EXPECT_GT(note->mapTo(detail, QPoint()).y(), discuss->mapTo(detail, QPoint()).y());

    discuss->click();
    ASSERT_EQ(asked.size(), 1u);
    // The chat gets a ready question that names the booking by its reference, not by its id.
    EXPECT_EQ(asked[0].question,
              QStringLiteral("Help me with my trip. Booking ") + TripsModule::bookingReference(0) + u'.');
}

// A booking's plain sections and its updates are closed groups that look it: each labelled with its
// section's title after a chevron that points right, and down once the group opens on its facts.
TEST_F(TripsScreen, ClosedGroupsShowTheirDisclosureAndOpenOnTheirFacts)
{
    app->stack->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    view->open(rowOf(TripsModule::tripID(3)));
    NativeTripDetailView* detail = view->detail();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    // Asks whether the label would show with the page shown. A label in a closed group still
    // exists but is hidden, so finding its text is not enough.
    const auto shown = [&](const QString& text) {
        for (const QLabel* label : detail->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(detail))
                return true;
        return false;
    };
    std::map<QString, KitDisclosureButton*> groups;
    for (KitDisclosureButton* group : detail->findChildren<KitDisclosureButton*>())
        groups[group->text()] = group;
    // Booking 3 has exactly these two groups. A map keeps one button per title, so two groups with
    // the same title would come out as one.
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& [title, facts] : {std::pair(QStringLiteral("Train"), QStringLiteral("Oakland")),
                                       std::pair(QStringLiteral("Booking updates"), QStringLiteral("Booked"))}) {
        SCOPED_TRACE(title.toStdString());
        // A missing title makes a null entry here, which the next line catches.
        KitDisclosureButton* group = groups[title];
        ASSERT_TRUE(group);
        EXPECT_TRUE(group->isVisibleTo(detail));
        EXPECT_EQ(group->accessibleName(), title);
        EXPECT_EQ(group->symbol(), std::optional(QStringLiteral("chevron.right")));
        EXPECT_FALSE(shown(facts));
        // A real click, so the button's own handling is tested along with the change of chevron
        // and facts.
        QTest::mouseClick(group, Qt::LeftButton);
        EXPECT_EQ(group->symbol(), std::optional(QStringLiteral("chevron.down")));
        EXPECT_TRUE(shown(facts));
        // The second click shows that the group closes again and hides its facts.
        QTest::mouseClick(group, Qt::LeftButton);
        EXPECT_FALSE(shown(facts));
    }
}

TEST_F(TripsScreen, EscapeOnABookingsPageGoesBackToTheListWhichIsNotReadAgain)
{
    app->stack->show();
    // The list has to be at rest, or a read still running could change the count taken next.
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token && !view->store().loading(); }));
    const qsizetype listReads = sent("GET", "/api/v1/trips?offset=0");
    view->open(rowOf(TripsModule::tripID(0)));
    NativeTripDetailView* detail = view->detail();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    EXPECT_EQ(app->stack->title(), u"Booking");
    QTest::keyClick(detail, Qt::Key_Escape);
    // Going back drops the page at once: there is no detail any more, and the list is on top with
    // its own title.
    EXPECT_FALSE(view->detail());
    EXPECT_EQ(app->stack->top(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(app->stack->title(), u"Trips");
    // What the list holds still answers its account: coming back starts no read.
    EXPECT_FALSE(view->store().loading());
    // The count from before the page was opened has not moved, so the list was not read again from
    // its start.
    EXPECT_EQ(sent("GET", "/api/v1/trips?offset=0"), listReads);
    // On the list, Escape is the mini app's own: the list stays.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(app->stack->top(), view);
}

TEST_F(TripsScreen, ABookingThatIsGoneIsMarkedFailedOnTheList)
{
    app->stack->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    const QString id = TripsModule::tripID(2);
    // Scripted once the list has been read, so that the read made by the booking's page is the one
    // that meets the 404.
    server->script("GET", QStringLiteral("/api/v1/trips/") + id, standin::Scripted{.status = 404, .body = "{}"});
    view->open(rowOf(id)); // the page reads its booking again when shown
    // detail() is tested first, as there may be no page yet. The error is part of the wait, so
    // that a page which has not begun to read does not pass for one that failed.
    ASSERT_TRUE(waitUntil([&] { return view->detail() && !view->detail()->loading() && view->detail()->error(); }));
    EXPECT_EQ(view->detail()->error(), QStringLiteral("Could not load this booking."));
    EXPECT_FALSE(view->detail()->data());
    view->back();
    // Coming back, the list knows of the failure: the id is among the failed details, no details
    // are held for it, and its card says so.
    EXPECT_TRUE(view->store().failedDetails().contains(id));
    EXPECT_FALSE(view->store().details().contains(id));
    EXPECT_EQ(view->model().card(rowOf(id)).lines.front(), u"Details unavailable — open to retry");
}

TEST_F(TripsScreen, AnotherAccountEmptiesTheListAndReadsForItsOwnToken)
{
    app->stack->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    session->setToken(other);
    // True as soon as the token changes, before the other account's list has come: the old
    // account's bookings no longer count as loaded.
    EXPECT_NE(view->store().loadedOwner(), token);
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == other; }));
    session->setToken(std::nullopt);
    // Signed out, the list is emptied at once, with no read to wait for.
    EXPECT_TRUE(view->store().trips().empty());
}

// Matches the whole text and passes over hidden labels. isVisible() needs the window itself to be
// shown, so the page must have been shown first.
const QLabel* shownLabel(const QWidget* in, const QString& text)
{
    for (const QLabel* label : in->findChildren<QLabel*>())
        if (label->text() == text && label->isVisible())
            return label;
    return nullptr;
}

// Puts a widget's rectangle into the coordinates of `in`, so that widgets with different parents
// can be compared. `in` must be an ancestor of the widget, as mapTo() asks for.
QRect rectIn(const QWidget* widget, const QWidget* in)
{
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

// At the window sizes a user has, a booking's times stay on one line in a row with room for them,
// and what its share menu said stands over the booking's column, not at the window's far edge.
TEST_F(TripsScreen, ABookingsTimesStayOnOneLineAndWhatItsShareSaidStandsByTheBooking)
{
    // Each size gets a page of its own, so nothing said or scrolled in the first window carries
    // over to the second.
    for (const QSize window : {QSize(1280, 900), QSize(800, 600)}) {
        SCOPED_TRACE(window.width());
        const std::unique_ptr<NativeTripDetailView> detail = bookingPage(0, window);
        ASSERT_TRUE(detail);
        // The texts looked for are made from the booking's data with tripDateText(), so the test
        // does not depend on certain dates.
        QStringList times;
        for (const auto& section : detail->data()->items.front().sections)
            for (const auto& fact : section.facts)
                if (fact.label == u"Departs" || fact.label == u"Arrives")
                    times << tripDateText(fact.value);
        // Without this a booking with no times would pass with nothing checked.
        ASSERT_FALSE(times.isEmpty());
        for (const QString& time : times) {
            const QLabel* shown = shownLabel(detail.get(), time);
            ASSERT_TRUE(shown) << time.toStdString();
            // A label that wraps is at least two lines high. With a line spacing of 17 it has to
            // stay under 34.
            EXPECT_LT(shown->height(), 2 * shown->fontMetrics().lineSpacing())
                << time.toStdString() << " wraps, " << shown->width() << " wide";
        }

        // False shares pictures and text, not a PDF; this is the share that leaves the note about
        // the itinerary being copied.
        detail->prepareShare(false);
        ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() != nullptr; }));
        detail->shareDialog()->reject();
        // The dialog is not gone the moment it is rejected, so the event loop runs until the page
        // has let go of it.
        ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() == nullptr; }));
        const QLabel* said = shownLabel(detail.get(), QStringLiteral("Itinerary copied."));
        ASSERT_TRUE(said) << detail->shownTexts().join(u'|').toStdString();
        const MiniDesignAction* discuss = nullptr;
        for (const MiniDesignAction* action : detail->findChildren<MiniDesignAction*>())
            if (action->text() == u"Discuss this trip")
                discuss = action;
        // The action is as wide as the booking's column, so its rectangle stands for the column
        // below.
        ASSERT_TRUE(discuss);
        // The booking's column; a scroll bar beside it moves it by half its width.
        const QRect column = rectIn(discuss, detail.get());
        const QRect note = rectIn(said, detail.get());
        // The note may pass the column by up to 20 pixels on either side.
        EXPECT_GE(note.left(), column.left() - 20) << note.left() << " left of the column at " << column.left();
        EXPECT_LE(note.right(), column.right() + 20) << note.right() << " right of the column at " << column.right();
        // It stands clear of what the booking shows, the reference and its status among them.
        for (const QLabel* label : detail->findChildren<QLabel*>())
            if (label != said && label->isVisible() && !label->text().isEmpty()) {
                // The note is held against each other visible label with text, so it covers none
                // of them.
                const QRect other = rectIn(label, detail.get());
                EXPECT_FALSE(note.intersects(other))
                    << "over “" << label->text().toStdString() << "” at " << other.left() << "," << other.top();
            }
        // It goes with the booking as the page scrolls.
        const QPoint before = rectIn(said, detail.get()).topLeft();
        auto* scroll = detail->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // A scroll bar clamps to its range, so on a page that fits its window the value stays 0,
        // and the check of movement below is passed over.
        scroll->verticalScrollBar()->setValue(40);
        QCoreApplication::processEvents();
        if (scroll->verticalScrollBar()->value() > 0) {
            EXPECT_LT(rectIn(said, detail.get()).top(), before.y());
        }
    }
}

// A hotel's card shows its photo across the card's top, scaled alike both ways and cut to the card:
// the squares of a chequered photo stay squares.
TEST_F(TripsScreen, AHotelsCardShowsItsPhotoInItsOwnShape)
{
    const auto certificate = TestCertificate::make();
    ASSERT_TRUE(certificate);
    // Port 0 lets the system pick a free one; the call returns the port it got, or 0 when it
    // failed.
    const quint16 tls = server->listenTlsAlso(certificate->server(), QHostAddress::LocalHost, 0);
    ASSERT_NE(tls, 0);
    // Photos are fetched through a web of the test's own that is given the server's TLS port and
    // trust. The cache is declared before the session that borrows it, so it outlives it.
    ConnectorArtworkCache artwork(ConnectorArtworkCache::Limits{}, nullptr,
                                  std::make_unique<LoopbackWeb>(tls, certificate->client()));
    QImage checks(200, 200, QImage::Format_RGB32);
    // Squares of 10 pixels: columns 0 to 9 of the first row are white, 10 to 19 black, and ten
    // rows down the colours swap.
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray png;
    {
        // In a block of its own, so the buffer has closed before the bytes are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(checks.save(&buffer, "PNG"));
    }
    server->script(
        "GET", QStringLiteral("/checks.png"),
        standin::Scripted{.status = 200, .body = png, .headers = {{"Content-Type", "image/png"}}, .times = -1});
    const QString hotel = TripsModule::tripID(2);
    // A stay with a photo and no sections, served in place of the module's own booking with that
    // id.
    const QJsonObject stay{{"id", hotel},
                           {"bookingReference", TripsModule::bookingReference(2)},
                           {"status", "completed"},
                           {"items", QJsonArray{QJsonObject{{"id", "stay"},
                                                            {"kind", "hotel"},
                                                            {"title", "Harbor Inn"},
                                                            {"status", "completed"},
                                                            {"photoUrl", "https://127.0.0.1/checks.png"},
                                                            {"sections", QJsonArray{}}}}}};
    server->script("GET", QStringLiteral("/api/v1/trips/") + hotel,
                   standin::Scripted{.status = 200, .body = QJsonDocument(stay).toJson(), .times = -1});

    // The fixture's session has no artwork cache, so this test builds a second session and mini
    // app with one, on the same client.
    TripsSession::Services services;
    services.client = trips.get();
    services.artwork = &artwork;
    TripsSession photos(token, std::move(services));
    TripsApp shown(photos);
    shown.stack->resize(820, 900);
    shown.stack->show();
    NativeTripsView* list = shown.list;
    ASSERT_TRUE(waitUntil([&] { return list->store().loadedOwner() == token && !list->store().loading(); }));
    int row = -1;
    for (int r = 0; r < list->model().rowCount(); ++r)
        if (list->model().index(r).data(TripsRows::idRole).toString() == hotel)
            row = r;
    // The row is used for scrolling and measuring below, and -1 would name no row.
    ASSERT_GE(row, 0);
    // A row outside the view is not painted, and so its photo would not be asked for.
    list->list()->scrollToRow(row);
    // The photo is asked for as the card paints.
    ASSERT_TRUE(waitUntil([&] {
        // Each turn paints at once, which brings about the request. An idle cache is not enough to
        // wait for, since it is idle before the request as well.
        list->list()->viewport()->repaint();
        return sent("GET", "/checks.png") > 0 && !artwork.busy();
    }));
    QCoreApplication::processEvents();
    const QImage seen = list->list()->viewport()->grab().toImage();
    // The row is larger than the card drawn in it, so the margins come off first; the photo then
    // takes the card's whole width and its top 170 pixels.
    const QRect card = list->list()->visualRect(row).adjusted(20, 6, -20, -10);
    ASSERT_GT(card.width(), 200);
    const QRect photo(card.left(), card.top(), card.width(), 170);
    // Reading a pixel outside the image would give nothing of use, so the whole photo has to lie
    // within what was grabbed.
    ASSERT_TRUE(QRect(QPoint(0, 0), seen.size()).contains(photo)) << "the card's photo is off the list";
    // The lengths of the whole squares met along a line through the photo's middle.
    const auto squares = [&](QPoint from, QPoint step, int count) {
        std::vector<int> runs;
        bool dark = qGray(seen.pixel(from)) < 128;
        int length = 0;
        bool whole = false; // the first run may start before the photo
        for (int i = 0; i < count; ++i) {
            const QPoint at = from + step * i;
            const bool now = qGray(seen.pixel(at)) < 128;
            if (now != dark) {
                if (whole)
                    runs.push_back(length);
                whole = true;
                dark = now;
                length = 0;
            }
            // Counts the current pixel, the one that began a new run too. The run under way when
            // the walk ends is not recorded, as the photo's edge may cut it.
            ++length;
        }
        std::sort(runs.begin(), runs.end());
        // The median is not moved by a stray short run where the scaling blurred an edge: 3, 42,
        // 42, 43 gives 42.
        return runs.empty() ? 0 : runs[runs.size() / 2];
    };
    // Starts and ends 2 pixels inside the photo, so that the card's own edge is not taken for a
    // square.
    const int across = squares(QPoint(photo.left() + 2, photo.center().y()), QPoint(1, 0), photo.width() - 4);
    const int down = squares(QPoint(photo.center().x(), photo.top() + 2), QPoint(0, 1), photo.height() - 4);
    // A card wider than 200 pixels enlarges a photo 200 wide, so its squares come out larger than
    // 10. The 0 of a photo that was never drawn fails here too.
    EXPECT_GT(across, 10);
    // A photo stretched to 780 by 170 would have squares 39 wide and 8 or 9 high; scaled alike
    // both ways and cut, they are 39 each way.
    EXPECT_NEAR(across, down, 3) << "squares " << across << " wide and " << down << " high";
}

// A booking of `count` hotel stays, each a header and four lines on the shared itinerary.
NativeTripDetail stays(int count)
{
    // The number in the title, the hotel and the address tells one stay's lines from another's.
    // Even stays are completed and odd ones pending.
    NativeTripDetail d{QStringLiteral("t"), QStringLiteral("MANY1"), QStringLiteral("completed"), {}};
    for (int i = 0; i < count; ++i)
        d.items.push_back(NativeTripItem{QStringLiteral("h%1").arg(i),
                                         QStringLiteral("hotel"),
                                         QStringLiteral("Stay %1").arg(i),
                                         i % 2 ? QStringLiteral("pending") : QStringLiteral("completed"),
                                         std::nullopt,
                                         {{QStringLiteral("Stay"),
                                           {{QStringLiteral("Hotel"), QStringLiteral("Harbor Inn %1").arg(i)},
                                            {QStringLiteral("Address"), QStringLiteral("%1 Main St").arg(i)},
                                            {QStringLiteral("Check-in"), QStringLiteral("2025-03-04")},
                                            {QStringLiteral("Check-out"), QStringLiteral("2025-03-06")}}}}});
    return d;
}

TEST_F(TripsScreen, ABookingIsSharedFromOffTheWindowsThreadAndOnlyWhileItIsStillWanted)
{
    const NativeTripReference reference{TripsModule::tripID(0), TripsModule::bookingReference(0)};
    std::unique_ptr<NativeTripDetailView> detail(TripScreen::page(*session, reference, std::nullopt, {}));
    detail->resize(820, 700);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    const QDir root(folder.filePath(QStringLiteral("itineraries")));
    // A share with a PDF makes a folder under the root, so 0 means that nothing was left behind.
    const auto madeFolders = [&] { return root.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    // Whatever the worker does, it is done and its answer has reached the page.
    const auto settle = [] {
        // waitForDone() blocks without running the event loop, so an answer posted to this thread
        // is still queued after it. The two rounds that follow deliver it and whatever it posts in
        // turn.
        NativeTripSharePresentation::workers().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    // The request returns at once; the itinerary is made elsewhere and then handed on.
    detail->prepareShare(true);
    // Checked with no event loop in between, so this is the state the call itself leaves:
    // preparing, nothing ready, and no second share on offer.
    EXPECT_TRUE(detail->preparingShare());
    EXPECT_FALSE(detail->preparedShare());
    EXPECT_FALSE(detail->shareEnabled());
    ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() != nullptr; }));
    EXPECT_TRUE(detail->preparedShare() && detail->preparedShare()->pdfPath);
    // The dialog suggests a name made from the booking's reference.
    EXPECT_TRUE(detail->shareDialog()->selectedFiles().value(0).endsWith(
        QStringLiteral("/Trip ") + reference.bookingReference + QStringLiteral(".pdf")));
    const QString saved = folder.filePath(QStringLiteral("Saved trip.pdf"));
    // Stands in for the user's choice of a file. The handler has run when emit returns, so the
    // saved copy can be checked on the next line.
    emit detail->shareDialog()->fileSelected(saved);
    EXPECT_TRUE(QFileInfo(saved).size() > 0);
    EXPECT_EQ(detail->shareNote(), QStringLiteral("Saved “Saved trip.pdf” in %1.").arg(QDir(folder.path()).dirName()));
    EXPECT_TRUE(detail->shownTexts().contains(*detail->shareNote()));
    detail->shareDialog()->reject();
    // Closing the dialog ends the temporary itinerary: its folder goes, while the copy the user
    // saved stays.
    ASSERT_TRUE(waitUntil([&] { return madeFolders() == 0; }));

    // Another account while the itinerary is made: nothing of it is shown, not even once the other
    // account's booking is on the page, and its folder goes. The itineraries' one thread is held so
    // the itinerary is made only then.
    {
        // Starts with nothing to acquire, so the job below keeps the worker busy until release().
        QSemaphore held;
        NativeTripSharePresentation::workers().start([&held] { held.acquire(); });
        detail->prepareShare(true);
        session->setToken(server->accounts().signIn(QStringLiteral("+15550199")));
        // Kept and asserted only after the release: leaving the block here would destroy the
        // semaphore while the worker still waits on it.
        const bool reloaded = waitUntil([&] { return detail->data() && !detail->loading(); });
        held.release();
        // Lets the held itinerary be made and its answer arrive while the other account's booking
        // is on the page.
        settle();
        ASSERT_TRUE(reloaded);
    }
    EXPECT_FALSE(detail->shareDialog());
    EXPECT_FALSE(detail->preparedShare());
    EXPECT_EQ(madeFolders(), 0);
    // Back to the first account, with its booking read again, so the next share starts from a page
    // at rest.
    session->setToken(token);
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));

    // A newer share while one is being made is not started; the first is shown once.
    detail->prepareShare(false);
    detail->prepareShare(true);
    ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() != nullptr; }));
    // No PDF was made, so the dialog belongs to the first request, for pictures, and the second
    // was passed over.
    EXPECT_FALSE(detail->preparedShare()->pdfPath);
    detail->shareDialog()->reject();

    // The page closed before the itinerary is done: the same.
    detail->prepareShare(true);
    // Destroys the page while its itinerary may still be in the making. settle() then shows that
    // the late answer finds no page and its folder is cleared.
    detail.reset();
    settle();
    EXPECT_EQ(madeFolders(), 0);
}

TEST_F(TripsScreen, WhatAShareSaidGoesAfterAShortWhileAndIsNotSaidAgainOnTheWayBack)
{
    using std::chrono::milliseconds;
    const NativeTripReference reference{TripsModule::tripID(0), TripsModule::bookingReference(0)};
    std::unique_ptr<NativeTripDetailView> detail(TripScreen::page(*session, reference, std::nullopt, {}));
    detail->resize(820, 700);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    const QString where = QDir(folder.path()).dirName();
    // One whole share: make the itinerary, save it under `name`, then close the dialog and wait
    // until it is gone. What the page says about it is left for the caller to check.
    const auto share = [&](bool pdf, const QString& name) {
        detail->prepareShare(pdf);
        ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() != nullptr; }));
        emit detail->shareDialog()->fileSelected(folder.filePath(name));
        detail->shareDialog()->reject();
        ASSERT_TRUE(waitUntil([&] { return detail->shareDialog() == nullptr; }));
    };
    // The note must both be held and stand on the page, so that the state and the label cannot
    // drift apart unseen.
    const auto says = [&](const QString& note) {
        return detail->shareNote() == note && detail->shownTexts().contains(note);
    };

    share(false, QStringLiteral("Trip.png"));
    // A share of pictures copies the itinerary as well, so its note has two parts; the PDF's below
    // has the saved file alone.
    const QString saved = QStringLiteral("Itinerary copied. Saved “Trip.png” in %1.").arg(where);
    EXPECT_TRUE(says(saved));
    // One millisecond before the end the note still stands, and the next step takes it away, which
    // pins the length from both sides.
    clock.advance(TransientNotice::showFor - milliseconds(1));
    EXPECT_TRUE(says(saved));
    clock.advance(milliseconds(1));
    EXPECT_FALSE(detail->shareNote());
    EXPECT_FALSE(detail->shownTexts().contains(saved));

    // A later share's note has its own while, from when it was said.
    share(true, QStringLiteral("Trip.pdf"));
    const QString pdf = QStringLiteral("Saved “Trip.pdf” in %1.").arg(where);
    // Half the while leaves the note standing, and the other half ends it. Time spent on the
    // earlier note does not shorten this one.
    clock.advance(TransientNotice::showFor / 2);
    EXPECT_TRUE(says(pdf));
    clock.advance(TransientNotice::showFor / 2);
    EXPECT_FALSE(detail->shareNote());

    // Leaving the page ends it: back on it, nothing is said again.
    share(true, QStringLiteral("Trip.pdf"));
    ASSERT_TRUE(says(pdf));
    // Hidden before its while is over, so it is the leaving that ends the note and not the clock.
    detail->hide();
    detail->show();
    EXPECT_FALSE(detail->shareNote());
    EXPECT_FALSE(detail->shownTexts().contains(pdf));
    // Nothing is left waiting on the clock: leaving the page also called off the note's timer.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(TripItinerary, AVeryLongBookingIsCutAtThePageLimitAndSaysTheRestIsLeftOut)
{
    const NativeTripShareContent content(stays(2000));
    const NativeTripShareLayout laid = NativeTripShareRenderer::layout(content);
    ASSERT_TRUE(laid.cut);
    EXPECT_EQ(int(laid.pages.size()), NativeTripShareRenderer::maxPages);
    EXPECT_EQ(laid.pages.back().back().text, NativeTripShareRenderer::cutNote());
    // The note itself has to fit above the last line's limit, so the layout must keep room for it.
    EXPECT_LE(laid.pages.back().back().frame.bottom(), NativeTripShareRenderer::lastLineBottom);
    // `blocks` is how many whole blocks were kept, so it is also the index of the first one left
    // out. With 300 kept, block 299 is on the pages and block 300 is not. This check keeps that
    // index within the content.
    ASSERT_LT(laid.blocks, content.blocks.size());
    // Whole blocks only: the last one kept is on the pages, the next one is not.
    QStringList onPages;
    for (const auto& page : laid.pages)
        for (const auto& line : page)
            onPages << line.text;
    EXPECT_TRUE(onPages.contains(content.blocks[laid.blocks - 1].text));
    EXPECT_FALSE(onPages.contains(content.blocks[laid.blocks].text));

    // The shared text holds what the pages hold and says the same.
    auto made = NativeTripSharePresentation::make(stays(2000), false, QString());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->text.endsWith(NativeTripShareRenderer::cutNote() + QStringLiteral("\n\n")
                                    + NativeTripShareContent::footer()));
    // The stays are numbered from 0, so 1999 is the last of the 2000.
    EXPECT_FALSE(made->text.contains(QStringLiteral("Stay 1999")));
    // The pictures stay within their pixel budget, the last one saying the rest is left out.
    qint64 pixels = 0;
    // Widened before the multiplication, so that the sum is counted in 64 bits.
    for (const QImage& image : made->images)
        pixels += qint64(image.width()) * image.height();
    EXPECT_LE(pixels, NativeTripShareRenderer::maxImagePixels);
    // The pixel budget runs out before the page limit does, so there are fewer pictures than
    // laid-out pages. They have a layout of their own, which ends with the note where the pictures
    // end.
    EXPECT_LT(made->images.size(), laid.pages.size());
    const NativeTripShareLayout pictured = NativeTripShareRenderer::imageLayout(content);
    EXPECT_EQ(pictured.pages.size(), made->images.size());
    EXPECT_EQ(pictured.pages.back().back().text, NativeTripShareRenderer::cutNote());

    // A booking that fits is not cut.
    const NativeTripShareLayout short_ = NativeTripShareRenderer::layout(NativeTripShareContent(stays(3)));
    EXPECT_FALSE(short_.cut);
    // With no cut the count of kept blocks is the count of blocks.
    EXPECT_EQ(short_.blocks, NativeTripShareContent(stays(3)).blocks.size());
}

TEST(TripItinerary, AValueLongerThanThePagesIsCutWhereTheyEndAndTheTextSaysTheRestIsLeftOut)
{
    // A value with spaces can break between words; one without must break inside its only word.
    // Both are far longer than the pages hold.
    const struct {
        qsizetype characters;
        bool words;
    } cases[] = {{30'000'000, true}, {3'000'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words ? "words" : "no spaces");
        const NativeTripDetail detail = longAddressStay(c.characters, c.words);
        const NativeTripShareContent content(detail);
        const NativeTripShareLayout laid = NativeTripShareRenderer::layout(content);
        ASSERT_TRUE(laid.cut);
        ASSERT_EQ(int(laid.pages.size()), NativeTripShareRenderer::maxPages);
        // The address fills the pages, the last one too, up to the note.
        const NativeTripSharePage& last = laid.pages.back();
        // At least one line of the address and the note: a last page with the note alone would
        // mean that room was left unused.
        ASSERT_GE(last.size(), 2u);
        EXPECT_EQ(last.back().text, NativeTripShareRenderer::cutNote());
        EXPECT_LE(last.back().frame.bottom(), NativeTripShareRenderer::lastLineBottom);
        QString shown;
        // Gathers the text from the address's first line to the end. The note comes along as the
        // last line and is chopped off after the loop.
        for (const auto& page : laid.pages)
            for (const auto& line : page)
                if (line.text.startsWith(u"Address: ") || !shown.isEmpty())
                    shown += line.text;
        shown.chop(NativeTripShareRenderer::cutNote().size());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Address: ")
                                     + (c.words ? QStringLiteral("Harbor Harbor") : QStringLiteral("xxxxxxxxxxxxx"))));
        EXPECT_GT(shown.size(), 20000);
        // `partial` is how many characters of the cut block are on the pages, its label included.
        EXPECT_EQ(laid.partial, shown.size());

        // The text holds what the pages hold, then says the rest is left out; the PDF and the
        // pictures are the pages.
        QTemporaryDir folder;
        auto pdf = NativeTripSharePresentation::make(detail, true, folder.filePath(QStringLiteral("i")));
        ASSERT_TRUE(pdf && pdf->pdfPath);
        // The cut address is one block in the text, its lines joined with nothing between them,
        // and blank lines part it from the title, the status, the hotel, the note and the footer.
        EXPECT_EQ(pdf->text, (QStringList{NativeTripShareContent::title(), QStringLiteral("Confirmed"),
                                          QStringLiteral("Hotel: Harbor Inn"), shown,
                                          NativeTripShareRenderer::cutNote(), NativeTripShareContent::footer()})
                                 .join(QStringLiteral("\n\n")));
        QPdfDocument document;
        ASSERT_EQ(document.load(*pdf->pdfPath), QPdfDocument::Error::None);
        EXPECT_EQ(document.pageCount(), NativeTripShareRenderer::maxPages);
        // Pages are counted from 0 here, so this is the last one.
        EXPECT_TRUE(document.getAllText(NativeTripShareRenderer::maxPages - 1)
                        .text()
                        .contains(NativeTripShareRenderer::cutNote()));
        pdf->removeTemporaryFile();
        auto pictures = NativeTripSharePresentation::make(detail, false, QString());
        ASSERT_TRUE(pictures);
        // The pictures follow the layout made for them, which can have fewer pages than the PDF.
        EXPECT_EQ(pictures->images.size(), NativeTripShareRenderer::imageLayout(content).pages.size());
        EXPECT_FALSE(pictures->images.empty());
        EXPECT_TRUE(pictures->text.endsWith(NativeTripShareRenderer::cutNote() + QStringLiteral("\n\n")
                                            + NativeTripShareContent::footer()));
    }
}

TEST(TripEligibility, TheLineGivesTheCheckInTheUsersZoneOrAsksForARefresh)
{
    // `checkedAt` is the time as the server sends it, or nothing when eligibility was not checked.
    struct Case {
        std::optional<QString> checkedAt;
        const char* zone;
        QString line;
    };
    const QString refresh = QStringLiteral("Refresh to check current change and refund eligibility.");
    // The time is shown in the user's zone: 09:05 UTC is 4:05 in New York in early March, and
    // 23:30 at -02:00 is 1:30 UTC on the next day. A time with fractions, without seconds or not a
    // time at all gives the refresh line, as does none.
    const Case cases[] = {
        {QStringLiteral("2025-03-04T09:05:00Z"), "UTC", QStringLiteral("Eligibility checked Mar 4, 2025 at 9:05 AM")},
        {QStringLiteral("2025-03-04T09:05:00Z"), "America/New_York",
         QStringLiteral("Eligibility checked Mar 4, 2025 at 4:05 AM")},
        {QStringLiteral("2025-03-04T23:30:00-02:00"), "UTC",
         QStringLiteral("Eligibility checked Mar 5, 2025 at 1:30 AM")},
        {QStringLiteral("2025-03-04T09:05:00.123Z"), "UTC", refresh},
        {QStringLiteral("2025-03-04T09:05Z"), "UTC", refresh},
        {QStringLiteral("soon"), "UTC", refresh},
        {std::nullopt, "UTC", refresh},
    };
    for (const Case& c : cases) {
        // Set anew for each case and undone at the end of the turn, since both the wording and the
        // zone change the line.
        const ScopedLocale locale("en_US", c.zone);
        EXPECT_EQ(plainSpaces(NativeTripDetailView::eligibilityLine(c.checkedAt)), c.line)
            << c.checkedAt.value_or(QStringLiteral("(none)")).toStdString() << " in " << c.zone;
    }
}

// The itinerary of a booking with a flight of two legs and a stay.
NativeTripDetail itineraryFixture(int legs)
{
    // The booking holds one item, a flight, with as many Flight sections as `legs`. The legs
    // differ in the flight number alone: two give NA 100 and NA 101.
    NativeTripDetail d{QStringLiteral("t"), QStringLiteral("REF123"), QStringLiteral("completed"), {}};
    NativeTripItem flight{QStringLiteral("f"),   QStringLiteral("flight"),
                          QStringLiteral("Out"), QStringLiteral("completed"),
                          std::nullopt,          {}};
    for (int i = 0; i < legs; ++i)
        flight.sections.push_back({QStringLiteral("Flight"),
                                   {{QStringLiteral("Airline name"), QStringLiteral("Northwind Air")},
                                    {QStringLiteral("Flight number"), QStringLiteral("NA %1").arg(100 + i)},
                                    {QStringLiteral("From"), QStringLiteral("SFO")},
                                    {QStringLiteral("To"), QStringLiteral("JFK")},
                                    {QStringLiteral("Departs"), QStringLiteral("2025-03-04T09:05")}}});
    d.items.push_back(flight);
    return d;
}

TEST(TripItinerary, ThePDFIsWrittenPrivatelyAndReadsBackAsTheItinerarysText)
{
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("itineraries"));
    // The root does not exist yet: making the itinerary has to create it.
    auto made = NativeTripSharePresentation::make(itineraryFixture(2), true, root);
    ASSERT_TRUE(made && made->pdfPath);
    const QFileInfo file(*made->pdfPath);
    EXPECT_EQ(file.fileName(), u"Itinerary.pdf");
    // Keeps just the bits that would let others read or write the file. None may be set, as an
    // itinerary is private to its user.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup), 0);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(*made->pdfPath), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pagePointSize(0), QSizeF(600, 840));
    // Text taken from a PDF may have line breaks inside a phrase; simplified() turns each run of
    // white space into one space, so that the phrases match.
    const QString text = pdf.getAllText(0).text().simplified();
    for (const QString& expected :
         {QStringLiteral("Travel itinerary"), QStringLiteral("Northwind Air · Flight NA 101"),
          QStringLiteral("Departs Mar 4, 2025 at 9:05 AM"), QStringLiteral("All times are local.")})
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();

    auto second = NativeTripSharePresentation::make(itineraryFixture(1), true, root);
    ASSERT_TRUE(second);
    // Two shares under one root have the same file name but a folder each, so neither overwrites
    // the other.
    EXPECT_NE(QFileInfo(*second->pdfPath).absolutePath(), file.absolutePath());
    const QString firstFolder = file.absolutePath();
    made->removeTemporaryFile();
    // Removing an itinerary takes its folder too and leaves the other share's file alone.
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(*second->pdfPath));
    second->removeTemporaryFile();

    // No folder can be made under /proc, so there is no itinerary at all rather than one without
    // its PDF.
    EXPECT_FALSE(
        NativeTripSharePresentation::make(itineraryFixture(1), true, QStringLiteral("/proc/no-such/itineraries")));
}

TEST(TripItinerary, LongItinerariesBreakIntoNumberedPagesAndImagesAtScaleTwo)
{
    const NativeTripShareContent content(itineraryFixture(40));
    const auto pages = NativeTripShareRenderer::pages(content);
    ASSERT_GE(pages.size(), 3u);
    for (const auto& page : pages) {
        ASSERT_FALSE(page.empty());
        // Each page starts at the same height and ends above the same limit, however the blocks
        // fall.
        EXPECT_EQ(page.front().frame.top(), NativeTripShareRenderer::firstLineY);
        EXPECT_LE(page.back().frame.bottom(), NativeTripShareRenderer::lastLineBottom);
        // A height that equals its own ceiling is a whole number, so lines stack without fractions
        // adding up.
        for (const auto& line : page)
            EXPECT_EQ(line.frame.height(), std::ceil(line.frame.height()));
    }
    QTemporaryDir folder;
    auto made = NativeTripSharePresentation::make(itineraryFixture(40), true, folder.filePath(QStringLiteral("i")));
    ASSERT_TRUE(made);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(*made->pdfPath), QPdfDocument::Error::None);
    // The PDF has the pages of the layout, one for one.
    ASSERT_EQ(pdf.pageCount(), int(pages.size()));
    // Page index 1 is the second page, numbered from 1 in print: of three pages it says 2 / 3.
    EXPECT_TRUE(pdf.getAllText(1).text().contains(QStringLiteral("2 / %1").arg(pages.size())));

    const auto images = NativeTripShareRenderer::images(NativeTripShareContent(itineraryFixture(1)));
    ASSERT_EQ(images.size(), 1u);
    // The page is 600 points wide, and at scale two that makes 1200 pixels.
    EXPECT_EQ(images[0].width(), 1200);
    EXPECT_EQ(images[0].height(), 800); // a short page is 400 points high
    EXPECT_FALSE(images[0].hasAlphaChannel());

    // With more than one picture the number goes before the suffix, counted from 1.
    const QStringList paths = NativeTripShareSheet::imagePaths(QStringLiteral("/x/Trip.png"), 2);
    EXPECT_EQ(paths, (QStringList{"/x/Trip-1.png", "/x/Trip-2.png"}));
}

// Lines are laid a window of a value at a time. A window of marks that draw nothing is one line of its
// own; where the window would end between the halves of a pair it ends before it, and the lines join
// back to the value.
TEST(TripItinerary, ALinesWindowNeverEndsInsideAPairAndTheLinesJoinBackToTheValue)
{
    // One character outside the basic plane, so it takes two UTF-16 units, a high and a low
    // surrogate.
    const QString hotel = QString::fromUtf8("\U0001F3E8");
    const QString invisible(1, QChar(0x2060)); // a word joiner: no width, no break
    // Its 9 units come first in the block, so the cases below take them off when they place a
    // pair.
    const QString prefix = QStringLiteral("Address: ");
    // With the prefix, 246 joiners fill units 0 to 254, and the pair takes 255 and 256. The first
    // window then has to stop after 255 units. In the second case the next window has the pair and
    // 253 joiners, again 255 units, before another pair.
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        // The block's unit 255, the window's last, is the first half of the pair.
        {"a pair at the first window's end", invisible.repeated(255 - prefix.size()) + hotel + QStringLiteral("Inn")},
        // The first window ends before its pair; the second then starts with it and ends on the next.
        {"pairs at both windows' ends",
         invisible.repeated(255 - prefix.size()) + hotel + invisible.repeated(253) + hotel + QStringLiteral("Inn")},
        {"pairs all along", hotel.repeated(600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeTripDetail d = hotelStay({{QStringLiteral("Address"), c.value}});
        const NativeTripShareLayout laid = NativeTripShareRenderer::layout(NativeTripShareContent(d));
        // A cut value could not join back to the whole.
        ASSERT_FALSE(laid.cut);
        QString joined;
        // Turns on at the address's first line and stays on, so the lines after it, which do not
        // start with the label, are joined too.
        bool in = false;
        for (const auto& page : laid.pages)
            for (const auto& line : page) {
                in = in || line.text.startsWith(prefix);
                if (!in)
                    continue;
                // An empty line has no last character to look at. A line ending in a high
                // surrogate, or starting with a low one, holds half a character.
                EXPECT_FALSE(!line.text.isEmpty() && line.text.back().isHighSurrogate()) << "a line ends inside a pair";
                EXPECT_FALSE(!line.text.isEmpty() && line.text.front().isLowSurrogate())
                    << "a line starts inside a pair";
                joined += line.text;
            }
        // Compared as a bool, so that a failure prints the two lengths and not the long invisible
        // strings.
        EXPECT_TRUE(joined == prefix + c.value) << joined.size() << " units against " << (prefix + c.value).size();
    }
}

TEST(TripItinerary, LineBreaksInsideAValueGiveLinesWithoutTheBreak)
{
    const NativeTripDetail d = hotelStay({{QStringLiteral("Address"), QStringLiteral("1 Main St\nSpringfield")}});
    const auto pages = NativeTripShareRenderer::pages(NativeTripShareContent(d));
    // A break in the value ends a line as a full width would. The lines are compared whole, so a
    // break left on either of them would fail.
    QStringList lines;
    for (const auto& line : pages[0])
        lines << line.text;
    EXPECT_TRUE(lines.contains(QStringLiteral("Address: 1 Main St")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Springfield")));
}

// A booking's closed groups stand in the booking's column at the window sizes a user has, shut and open:
// the chevron at the column's leading edge, where the facts begin, and nothing of theirs past its sides.
TEST_F(TripsScreen, ClosedGroupsStandInTheBookingsColumn)
{
    for (const QSize window : {QSize(1280, 900), QSize(800, 600)}) {
        SCOPED_TRACE(window.width());
        // Booking 3 is the one with closed groups: its train and its updates.
        const std::unique_ptr<NativeTripDetailView> detail = bookingPage(3, window);
        ASSERT_TRUE(detail);
        const QList<KitDisclosureButton*> groups = detail->findChildren<KitDisclosureButton*>();
        ASSERT_FALSE(groups.isEmpty());
        const QLabel* booking = shownLabel(detail.get(), QStringLiteral("Booking"));
        ASSERT_TRUE(booking);
        // Shut first, as the page opens, then open on the same page, so that the facts are
        // measured as well.
        for (const bool open : {false, true}) {
            SCOPED_TRACE(open ? "open" : "shut");
            // Set directly, since the click has its own test; the events that follow let the page
            // lay itself out again.
            for (KitDisclosureButton* group : groups)
                group->setChecked(open);
            QCoreApplication::processEvents();
            // Read again for each state, as opening the groups can make the page long enough to
            // scroll and so move the column.
            const QRect column = shownColumn(detail.get());
            for (const KitDisclosureButton* group : groups) {
                SCOPED_TRACE(group->text().toStdString());
                // Measured against the Booking label, which stands at the column's leading edge.
                EXPECT_EQ(rectIn(group, detail.get()).left(), rectIn(booking, detail.get()).left())
                    << "off the column's leading edge";
                // The group with its facts, in its own coordinates.
                const QWidget* whole = group->parentWidget();
                // Moves the column into the group's coordinates: a column from 300 to 899 on the
                // page, seen from a group that starts at 300, runs from 0 to 599.
                const QRect within = column.translated(-whole->mapTo(detail.get(), QPoint()));
                const QStringList outside = outsideColumn(whole, within);
                EXPECT_TRUE(outside.isEmpty()) << within.left() << ".." << within.right() << ": "
                                               << outside.join(QStringLiteral(", ")).toStdString();
            }
        }
    }
}

} // namespace
} // namespace tessary::test
