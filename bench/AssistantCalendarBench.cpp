// The assistant calendar's week: a page of 100 events merged into 100 and into 10,000 already held
// (a hash of ids, so the two should cost about the same), and the week filtered and grouped by day
// again for a keystroke of the search at 1,000 and 10,000 events (linear: within 12x for 10x).
#include "BenchRatio.h"

#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/google/QuibbCalendarAgenda.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace {

using namespace tessary;

const DeviceCalendar calendarZone{QTimeZone(QByteArrayLiteral("America/New_York")),
                                  QLocale(QLocale::English, QLocale::UnitedStates)};

// The seed is fixed and firstID only goes into the ids, so event i has the same title, time and
// room in every call. Calls with overlapping ids need not agree on the rest: evt-50 is the 51st
// event drawn by events(100, 0) but the first drawn by events(100, 50).
std::vector<QuibbCalendarEvent> events(int count, int firstID)
{
    static const char* titles[] = {"Standup", "Design review", "Lunch with Ana", "Planning", "Café visit", "Dentist"};
    std::mt19937 random(7);
    std::vector<QuibbCalendarEvent> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        QuibbCalendarEvent& e = out[static_cast<std::size_t>(i)];
        e.eventID = QStringLiteral("evt-%1").arg(firstID + i);
        e.title = QString::fromUtf8(titles[random() % 6]);
        if (random() % 8 == 0) {
            e.allDay = true;
            // All-day events carry a bare date, the others an instant in UTC. The remainder of 7
            // plus 3 gives days 3 to 9, padded to two digits: a remainder of 2 becomes 2024-03-05.
            e.start = QStringLiteral("2024-03-%1").arg(3 + int(random() % 7), 2, 10, QLatin1Char('0'));
        } else {
            e.startAt = QStringLiteral("2024-03-%1T%2:30:00Z")
                            .arg(3 + int(random() % 7), 2, 10, QLatin1Char('0'))
                            .arg(int(random() % 24), 2, 10, QLatin1Char('0'));
        }
        if (random() % 3 == 0)
            e.location = QStringLiteral("Room %1").arg(random() % 40);
        if (random() % 5 == 0)
            e.responseStatus = QStringLiteral("needs_action");
    }
    return out;
}

struct MergeSubject {
    QuibbCalendarMerge held;
    std::vector<QuibbCalendarEvent> base;
    std::vector<QuibbCalendarEvent> page;

    // A week as reading it leaves one: grown as pages came, with room to spare.
    void reset()
    {
        held = QuibbCalendarMerge();
        // Room for 300 events at 100 held and 20,100 at 10,000, above the 150 and 10,050 distinct
        // ids there are once the page is in, so that the timed add need not pay for growth.
        held.reserve(qsizetype(base.size() * 2 + page.size()));
        held.add(base);
    }
};

// The undo rebuilds the merge after each step. Without it the first step would leave the whole
// page held, and later ones would find no new id.
void BM_AssistantCalendarMergePage(benchmark::State& state)
{
    bench::ratioOf(
        state, 100, 10000,
        [](int held) {
            auto subject = std::make_unique<MergeSubject>();
            subject->base = events(held, 0);
            subject->page = events(100, held - 50); // half of it already held
            subject->reset();
            return subject;
        },
        [](auto& subject) {
            subject->held.add(subject->page);
            benchmark::DoNotOptimize(subject->held.events().size());
        },
        [](auto& subject) { subject->reset(); });
}
BENCHMARK(BM_AssistantCalendarMergePage)->Unit(benchmark::kMicrosecond);

// Answers at once, so a load runs to its end without an event loop.
struct ImmediateCalendar : QuibbCalendarClient {
    std::vector<QuibbCalendarEvent> week;
    QCoro::Task<QuibbCalendarPage> calendarAgendaPage(QString, QString, std::optional<QString>,
                                                      std::chrono::milliseconds, QString) override
    {
        co_return QuibbCalendarPage{week, std::nullopt, QStringLiteral("2024-06-01T00:00:00Z")};
    }
    // Without a co_return this is a plain function, so an unexpected call throws at once instead
    // of handing back a task that holds the exception.
    QCoro::Task<QuibbCalendarEvent> calendarEvent(QString, QString) override { throw std::logic_error("unused"); }
};

struct ImmediateConnections : ConnectionsClient {
    QUrl baseURL() const override { return {}; }
    QCoro::Task<NativeConnectionSummary> summary(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<ServiceConnection> serviceConnection(QString, QString) override
    {
        co_return ServiceConnection{QStringLiteral("connected")};
    }
    QCoro::Task<ConnectionAuthorization> authorize(ConnectionService, std::vector<QString>, bool, bool, QString,
                                                   std::optional<QUuid>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> disconnect(ConnectionService, QString) override { throw std::logic_error("unused"); }
};

struct WeekSubject {
    ImmediateCalendar calendar;
    ImmediateConnections connections;
    // 09:00 on 6 March in calendarZone, midway through the days events() draws.
    ManualClock clock{QDateTime(QDate(2024, 3, 6), QTime(14, 0), QTimeZone::utc())};
    // Declared after the clients and the clock it is given, so it is destroyed before them.
    std::unique_ptr<QuibbCalendarAgendaStore> model;
    bool longer = false;
};

void BM_AssistantCalendarSearchKeystroke(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000,
        [](int count) {
            auto subject = std::make_unique<WeekSubject>();
            subject->calendar.week = events(count, 0);
            subject->model = std::make_unique<QuibbCalendarAgendaStore>(
                subject->calendar, subject->connections, [] { return std::optional<QString>(QStringLiteral("tok")); },
                subject->clock, calendarZone);
            subject->model->load();
            // A load that had not finished, or had dropped events, would make the timings those of
            // a smaller week, so it stops the run here.
            if (subject->model->visibleEvents().size() != std::size_t(count))
                throw std::logic_error("the week did not load");
            return subject;
        },
        [](auto& subject) {
            // The text changes on every step, first to "an", then to "a", so a step does not
            // repeat the search before it. Each subject has its own flag, which keeps both sizes
            // on the same text within an iteration.
            subject->longer = !subject->longer;
            subject->model->setSearch(subject->longer ? QStringLiteral("an") : QStringLiteral("a"));
            benchmark::DoNotOptimize(subject->model->sections().size());
        });
}
BENCHMARK(BM_AssistantCalendarSearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
