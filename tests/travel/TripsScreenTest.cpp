#include "Tessary/features/travel/NativeTripShare.h"
#include "Tessary/features/travel/NativeTripShareSheet.h"
#include "Tessary/features/travel/NativeTripsListModel.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "tests/core/travel/FakeTripsClient.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QTemporaryDir>

namespace tessary::test {
namespace {

using standin::TripsModule;

class TripsScreen : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        TripsSession::Services services;
        services.client = trips.get();
        services.pasteboard = &pasteboard;
        services.onAsk = [this](const QuibbHandoff& h) { asked.push_back(h); };
        services.assistantName = [] { return QStringLiteral("Quibb"); };
        services.shareRoot = [this] { return folder.filePath(QStringLiteral("itineraries")); };
        session = std::make_unique<TripsSession>(token, std::move(services));
        view = std::make_unique<NativeTripsView>(*session);
        view->resize(820, 700);
    }
    void TearDown() override
    {
        view.reset();
        session.reset();
        TravelFixture::TearDown();
    }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(NativeTripsListModel::idRole).toString() == id)
                return r;
        return -1;
    }

    QTemporaryDir folder;
    RecordingPasteboard pasteboard;
    std::vector<QuibbHandoff> asked;
    std::unique_ptr<TripsSession> session;
    std::unique_ptr<NativeTripsView> view;
};

TEST_F(TripsScreen, TheListReadsEveryPageAsItIsScrolledAndGathersBookingsThatNeedAttention)
{
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    auto* list = view->list();
    while (view->store().hasMore() || view->store().loading()) {
        list->scrollToRow(view->model().rowCount() - 1);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return !view->store().loading(); }));
    const int count = tripsModule().tripCount;
    EXPECT_EQ(qsizetype(view->store().trips().size()), count);
    const auto& model = view->model();
    EXPECT_FALSE(model.attention().empty());
    EXPECT_EQ(model.others().size() + model.attention().size(), size_t(count));
    // Each attention booking sits under its header, after every other booking.
    const int header = int(model.others().size());
    EXPECT_EQ(model.kind(header), NativeTripsListModel::Kind::header);
    EXPECT_EQ(model.index(header).data(Qt::DisplayRole).toString(), u"Needs attention");
    EXPECT_TRUE(model.showsFootnote());
    EXPECT_FALSE(model.showsPaging());
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
}

TEST_F(TripsScreen, ABookingsPageCopiesItsReferenceRechecksEligibilityAndHandsTheTripToTheChat)
{
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    view->open(rowOf(TripsModule::tripID(0)));
    NativeTripDetailView* detail = view->detail();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->data() && !detail->loading(); }));
    EXPECT_TRUE(
        detail->shownTexts().contains(QStringLiteral("Refresh to check current change and refund eligibility.")));
    EXPECT_TRUE(detail->shownTexts().contains(QStringLiteral("Stored fare rules are estimates.")));

    detail->copyReference();
    EXPECT_EQ(pasteboard.copied, std::vector<QString>{TripsModule::bookingReference(0)});
    EXPECT_TRUE(detail->shownTexts().contains(QStringLiteral("Reference copied")));

    detail->load(true);
    EXPECT_FALSE(detail->shareEnabled()); // inert while loading
    ASSERT_TRUE(waitUntil([&] { return !detail->loading(); }));
    EXPECT_EQ(sent("GET", "check_eligibility=true"), 1);
    EXPECT_TRUE(detail->data()->eligibilityCheckedAt);
    EXPECT_FALSE(detail->shownTexts().contains(QStringLiteral("Stored fare rules are estimates.")));

    server->script("GET", QStringLiteral("/api/v1/trips/") + TripsModule::tripID(0),
                   standin::Scripted{.status = 500, .body = "{}"});
    detail->load(true);
    ASSERT_TRUE(waitUntil([&] { return !detail->loading(); }));
    EXPECT_EQ(
        detail->eligibilityError(),
        QStringLiteral("Could not check eligibility. Previously loaded details are shown. Tap Refresh to retry."));
    EXPECT_FALSE(detail->error());

    for (auto* action : detail->findChildren<QAbstractButton*>())
        if (action->text() == u"Discuss this trip")
            action->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].question,
              QStringLiteral("Help me with my trip. Booking ") + TripsModule::bookingReference(0) + u'.');
}

TEST_F(TripsScreen, ABookingThatIsGoneIsMarkedFailedOnTheList)
{
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    const QString id = TripsModule::tripID(2);
    server->script("GET", QStringLiteral("/api/v1/trips/") + id, standin::Scripted{.status = 404, .body = "{}"});
    view->open(rowOf(id)); // the page reads its booking again when shown
    ASSERT_TRUE(waitUntil([&] { return view->detail() && !view->detail()->loading() && view->detail()->error(); }));
    EXPECT_EQ(view->detail()->error(), QStringLiteral("Could not load this booking."));
    EXPECT_FALSE(view->detail()->data());
    view->back();
    EXPECT_TRUE(view->store().failedDetails().contains(id));
    EXPECT_FALSE(view->store().details().contains(id));
    EXPECT_EQ(view->model().card(rowOf(id)).lines.front(), u"Details unavailable — open to retry");
}

TEST_F(TripsScreen, AnotherAccountEmptiesTheListAndReadsForItsOwnToken)
{
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == token; }));
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    session->setToken(other);
    EXPECT_NE(view->store().loadedOwner(), token);
    ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == other; }));
    session->setToken(std::nullopt);
    EXPECT_TRUE(view->store().trips().empty());
}

// The itinerary of a booking with a flight of two legs and a stay.
NativeTripDetail itineraryFixture(int legs)
{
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
    auto made = NativeTripSharePresentation::make(itineraryFixture(2), true, root);
    ASSERT_TRUE(made && made->pdfPath);
    const QFileInfo file(*made->pdfPath);
    EXPECT_EQ(file.fileName(), u"Itinerary.pdf");
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup), 0);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(*made->pdfPath), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pagePointSize(0), QSizeF(600, 840));
    const QString text = pdf.getAllText(0).text().simplified();
    for (const QString& expected :
         {QStringLiteral("Travel itinerary"), QStringLiteral("Northwind Air · Flight NA 101"),
          QStringLiteral("Departs Mar 4, 2025 at 9:05 AM"), QStringLiteral("All times are local.")})
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();

    auto second = NativeTripSharePresentation::make(itineraryFixture(1), true, root);
    ASSERT_TRUE(second);
    EXPECT_NE(QFileInfo(*second->pdfPath).absolutePath(), file.absolutePath());
    const QString firstFolder = file.absolutePath();
    made->removeTemporaryFile();
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(*second->pdfPath));
    second->removeTemporaryFile();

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
        EXPECT_EQ(page.front().frame.top(), NativeTripShareRenderer::firstLineY);
        EXPECT_LE(page.back().frame.bottom(), NativeTripShareRenderer::lastLineBottom);
        for (const auto& line : page)
            EXPECT_EQ(line.frame.height(), std::ceil(line.frame.height()));
    }
    QTemporaryDir folder;
    auto made = NativeTripSharePresentation::make(itineraryFixture(40), true, folder.filePath(QStringLiteral("i")));
    ASSERT_TRUE(made);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(*made->pdfPath), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), int(pages.size()));
    EXPECT_TRUE(pdf.getAllText(1).text().contains(QStringLiteral("2 / %1").arg(pages.size())));

    const auto images = NativeTripShareRenderer::images(NativeTripShareContent(itineraryFixture(1)));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width(), 1200);
    EXPECT_EQ(images[0].height(), 800); // a short page is 400 points high
    EXPECT_FALSE(images[0].hasAlphaChannel());

    const QStringList paths = NativeTripShareSheet::imagePaths(QStringLiteral("/x/Trip.png"), 2);
    EXPECT_EQ(paths, (QStringList{"/x/Trip-1.png", "/x/Trip-2.png"}));
}

TEST(TripItinerary, LineBreaksInsideAValueGiveLinesWithoutTheBreak)
{
    NativeTripDetail d{QStringLiteral("t"),
                       QStringLiteral("R"),
                       QStringLiteral("completed"),
                       {NativeTripItem{QStringLiteral("h"),
                                       QStringLiteral("hotel"),
                                       QStringLiteral("Stay"),
                                       QStringLiteral("completed"),
                                       std::nullopt,
                                       {{QStringLiteral("Stay"),
                                         {{QStringLiteral("Address"), QStringLiteral("1 Main St\nSpringfield")}}}}}}};
    const auto pages = NativeTripShareRenderer::pages(NativeTripShareContent(d));
    QStringList lines;
    for (const auto& line : pages[0])
        lines << line.text;
    EXPECT_TRUE(lines.contains(QStringLiteral("Address: 1 Main St")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Springfield")));
}

} // namespace
} // namespace tessary::test
