// Trips and the vault as they grow: a page of 8 bookings merged into 100 and into 10,000 listed
// ones; the vault list's sort and search for one keystroke at 1,000 and 10,000 items; a 10- and a
// 50-page itinerary PDF; one value of 30,000,000 characters shared; a booking of 2,000 items shared
// as pictures and as a PDF from its page, with the window's longest stall; the heap a listed
// booking and a vault item hold.
#include "Tessary/features/travel/NativeTripShare.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "bench/BenchStall.h"
#include "tests/core/travel/TripFixtures.h"
#include "tests/support/HostileMedia.h"
#include "tests/support/RecordingPasteboard.h"
#include "TessaryCore/travel/NativeTripsStore.h"
#include "TessaryCore/vault/VaultListRules.h"
#include "bench/BenchApplication.h"
#include "bench/BenchHeap.h"
#include "bench/BenchRatio.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tessary;
using tessary::bench::heapInUse;

// Answers every read at once: pages of 8 from its offset, each detail from its id.
struct ReadyTrips : TripsClient {
    QCoro::Task<NativeTripPage> trips(qint64 offset, QString) override
    {
        NativeTripPage page;
        for (qint64 i = offset; i < offset + 8; ++i)
            page.trips.push_back({QStringLiteral("trip_%1").arg(i), QStringLiteral("REF%1").arg(i)});
        page.hasMore = true;
        co_return page;
    }
    QCoro::Task<NativeTripDetail> tripDetail(QString id, QString, bool) override
    {
        NativeTripDetail detail{id, id, QStringLiteral("completed"), {}};
        co_return detail;
    }
};

void tripsSettle(QCoro::Task<> task)
{
    if (!task.isReady())
        std::abort();
}

struct ListedTrips {
    std::unique_ptr<ReadyTrips> client = std::make_unique<ReadyTrips>();
    std::unique_ptr<NativeTripsStore> store = std::make_unique<NativeTripsStore>();
};

ListedTrips listedTrips(int size)
{
    ListedTrips listed;
    tripsSettle(listed.store->load(QStringLiteral("tok"), false, *listed.client));
    while (qsizetype(listed.store->trips().size()) < size)
        tripsSettle(listed.store->load(QStringLiteral("tok"), true, *listed.client));
    return listed;
}

void BM_TripsPageMerge(benchmark::State& state)
{
    bench::application();
    bench::ratioOf(state, 100, 10000, listedTrips, [](ListedTrips& listed) {
        tripsSettle(listed.store->load(QStringLiteral("tok"), true, *listed.client));
    });
}
BENCHMARK(BM_TripsPageMerge)->Unit(benchmark::kMicrosecond);

std::vector<NativeVaultItem> vaultItems(int size)
{
    std::vector<NativeVaultItem> items;
    for (int i = 0; i < size; ++i) {
        NativeVaultItem item;
        item.id = QStringLiteral("%1").arg(i);
        item.title = QStringLiteral("Account %1 %2").arg((i * 7919) % size).arg(i % 3 ? u"mail" : u"Bank");
        item.kind = QStringLiteral("login");
        item.person_name = QStringLiteral("Ada Lovelace");
        item.fields = {NativeVaultField::make(QStringLiteral("Username"), QStringLiteral("text"), false,
                                              QStringLiteral("ada%1").arg(i)),
                       NativeVaultField::make(QStringLiteral("Password"), QStringLiteral("text"), true, std::nullopt)};
        items.push_back(std::move(item));
    }
    return items;
}

struct VaultListed {
    VaultListRules rules;
    std::vector<NativeVaultItem> items;
    std::vector<QCollatorSortKey> keys;
};

void BM_VaultKeystroke(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000,
        [](int size) {
            VaultListed listed;
            listed.items = vaultItems(size);
            for (const auto& item : listed.items)
                listed.keys.push_back(listed.rules.sortKey(item));
            return listed;
        },
        [](VaultListed& listed) {
            benchmark::DoNotOptimize(
                listed.rules.visible(listed.items, listed.keys, QStringLiteral("mail"), u"all", true));
        });
}
BENCHMARK(BM_VaultKeystroke)->Unit(benchmark::kMicrosecond);

NativeTripDetail itineraryOf(int legs)
{
    NativeTripDetail d{QStringLiteral("t"), QStringLiteral("REF"), QStringLiteral("completed"), {}};
    NativeTripItem flight{QStringLiteral("f"),   QStringLiteral("flight"),
                          QStringLiteral("Out"), QStringLiteral("completed"),
                          std::nullopt,          {}};
    for (int i = 0; i < legs; ++i)
        flight.sections.push_back({QStringLiteral("Flight"),
                                   {{QStringLiteral("Airline name"), QStringLiteral("Northwind Air")},
                                    {QStringLiteral("Flight number"), QStringLiteral("NA %1").arg(i)},
                                    {QStringLiteral("From"), QStringLiteral("SFO")},
                                    {QStringLiteral("To"), QStringLiteral("JFK")},
                                    {QStringLiteral("Departs"), QStringLiteral("2025-03-04T09:05")}}});
    d.items.push_back(flight);
    return d;
}

// Legs that fill about `pages` pages.
int legsFor(int pages)
{
    return pages * 25 / 4;
}

void BM_ItineraryPDF(benchmark::State& state)
{
    bench::application();
    bench::ratioOf(
        state, 10, 50, [](int pages) { return NativeTripShareContent(itineraryOf(legsFor(pages))); },
        [](NativeTripShareContent& content) { benchmark::DoNotOptimize(NativeTripShareRenderer::pdfData(content)); });
    state.counters["pages_at_50"] =
        double(NativeTripShareRenderer::pages(NativeTripShareContent(itineraryOf(legsFor(50)))).size());
}
BENCHMARK(BM_ItineraryPDF)->Unit(benchmark::kMillisecond)->Iterations(3);

// One value far past the page limit, 30,000,000 characters of words (Arg 1) or 3,000,000 without a
// space (Arg 0), shared as a PDF and as pictures: only what the 50 pages hold is laid out, so each
// costs what a booking of 50 full pages does (compare BM_ItineraryPDF at 50), whatever the value's
// length. peak_MB is the growth of the process's peak memory.
void BM_ItineraryOfOneLongValue(benchmark::State& state)
{
    bench::application();
    const bool words = state.range(0) != 0;
    const NativeTripDetail detail = test::longAddressStay(words ? 30'000'000 : 3'000'000, words);
    QTemporaryDir folder;
    test::PeakMemory::reset();
    const auto before = test::PeakMemory::residentBytes().value_or(0);
    size_t pages = 0;
    for (auto _ : state) {
        auto pdf = NativeTripSharePresentation::make(detail, true, folder.filePath(QStringLiteral("i")));
        auto pictures = NativeTripSharePresentation::make(detail, false, QString());
        pages = pictures ? pictures->images.size() : 0;
        if (pdf)
            pdf->removeTemporaryFile();
    }
    state.counters["pictures"] = double(pages);
    state.counters["peak_MB"] = double(test::PeakMemory::peakBytes().value_or(0) - before) / 1e6;
}
BENCHMARK(BM_ItineraryOfOneLongValue)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// A booking of `count` hotel stays.
NativeTripDetail staysOf(int count)
{
    NativeTripDetail d{QStringLiteral("t"), QStringLiteral("MANY"), QStringLiteral("completed"), {}};
    for (int i = 0; i < count; ++i)
        d.items.push_back(NativeTripItem{QStringLiteral("h%1").arg(i),
                                         QStringLiteral("hotel"),
                                         QStringLiteral("Stay %1").arg(i),
                                         QStringLiteral("pending"),
                                         std::nullopt,
                                         {{QStringLiteral("Stay"),
                                           {{QStringLiteral("Hotel"), QStringLiteral("Harbor Inn %1").arg(i)},
                                            {QStringLiteral("Check-in"), QStringLiteral("2025-03-04")}}}}});
    return d;
}

// From the share menu to the file dialog: the pages are made off the window's thread, within their
// page and pixel limits, so the window never stalls for the booking's length. `pages` counts the
// pictures (0 for the PDF).
void BM_ItineraryShareFromThePage(benchmark::State& state)
{
    bench::application();
    const bool pdf = state.range(0) != 0;
    const int items = 2000;
    QTemporaryDir folder;
    test::RecordingPasteboard pasteboard;
    TripsSession::Services services;
    services.pasteboard = &pasteboard;
    services.shareRoot = [&folder] { return folder.filePath(QStringLiteral("itineraries")); };
    TripsSession session(QStringLiteral("tok"), std::move(services));
    std::unique_ptr<NativeTripDetailView> shown(
        TripScreen::page(session, {QStringLiteral("t"), QStringLiteral("MANY")}, staysOf(items), {}));
    NativeTripDetailView& page = *shown;
    page.resize(820, 700);
    page.show();
    // The page is laid out and drawn before the share begins: only the share is measured.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    bench::measure(state, [&](bench::Outcome& outcome, bool& finished) {
        if (page.shareDialog())
            page.shareDialog()->reject();
        QCoreApplication::processEvents();
        page.prepareShare(pdf);
        auto* poll = new QTimer(&page);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (!page.shareDialog())
                return;
            outcome.shown = true;
            finished = true;
            poll->deleteLater();
        });
        poll->start(5);
    });
    state.counters["pages"] = page.preparedShare() ? double(page.preparedShare()->images.size()) : 0;
}
BENCHMARK(BM_ItineraryShareFromThePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HeapPerItem(benchmark::State& state)
{
    bench::application();
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto listed = listedTrips(10000);
        const std::size_t withTrips = heapInUse();
        auto items = vaultItems(10000);
        const std::size_t withVault = heapInUse();
        state.counters["bytes_per_trip"] = double(withTrips - before) / 10000;
        state.counters["bytes_per_vault_item"] = double(withVault - withTrips) / 10000;
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_HeapPerItem)->Iterations(1);

} // namespace
