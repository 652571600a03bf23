// Docs text extraction from a document of 100,000 paragraphs against one that just fills the
// 100,000-character budget (the walk stops at the budget, so the two should cost about the same);
// and the display order of a calendar of 1,000 and 10,000 events.
#include "BenchRatio.h"

#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/NativeGoogleDocument.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace tessary;

// 25 characters a paragraph: 4,000 of them fill the budget exactly.
constexpr int paragraphLength = 25;

std::vector<NativeGoogleDocument::Element> document(int paragraphs)
{
    std::vector<NativeGoogleDocument::Element> elements(static_cast<std::size_t>(paragraphs));
    for (int i = 0; i < paragraphs; ++i) {
        NativeGoogleDocument::Element::Run run;
        // Padding keeps each text at 25 characters: paragraph 42 becomes "Paragraph 000042 of the
        // t", cut before its line break. Unpadded, paragraph 7 would have only 24, and 4,000
        // paragraphs would no longer fill the budget.
        run.textRun = NativeGoogleDocument::Element::Run::TextRun{
            QStringLiteral("Paragraph %1 of the text\n").arg(i % 100000, 6, 10, QLatin1Char('0')).left(paragraphLength),
            std::nullopt};
        elements[static_cast<std::size_t>(i)].paragraph =
            NativeGoogleDocument::Element::Paragraph{std::nullopt, std::nullopt, std::vector{run}};
    }
    return elements;
}

void BM_DocsTextStopsAtTheBudget(benchmark::State& state)
{
    // 100,000 paragraphs hold 2,500,000 characters, 25 times the budget, so a walk that went on
    // past it would show as a ratio near 25.
    bench::ratioOf(state, int(NativeGoogleDocumentText::maximumLimit / paragraphLength), 100000, document,
                   [](const auto& elements) {
                       auto preview = NativeGoogleDocumentText::read(elements, NativeGoogleDocumentText::maximumLimit,
                                                                     NativeGoogleDocumentText::defaultDepth);
                       benchmark::DoNotOptimize(preview);
                   });
}
BENCHMARK(BM_DocsTextStopsAtTheBudget)->Unit(benchmark::kMicrosecond);

std::vector<NativeCalendarEvent> calendar(int count)
{
    // The fixed seed and the three draws for every event, the hour included when it goes unused,
    // make the first 1,000 events of the large calendar equal to the small one.
    std::mt19937 random(11);
    std::vector<NativeCalendarEvent> events(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        NativeCalendarEvent& event = events[static_cast<std::size_t>(i)];
        event.id = QString::number(i);
        const int day = 1 + int(random() % 28);
        // 28 days of 24 hours give 672 slots, so 10,000 events bring many equal starts.
        const int hour = int(random() % 24);
        switch (random() % 10) {
        case 0: event.start = QStringLiteral("2025-03-%1").arg(day, 2, 10, QLatin1Char('0')); break;
        // About one event in ten has no start, and the ordering has to place it as well.
        case 1: break;
        default:
            // Mixed offsets make text order differ from time order: 10:30 at +02:00 is 08:30 UTC,
            // before 09:30Z on the same day, though its text sorts after.
            event.start = QStringLiteral("2025-03-%1T%2:30:00%3")
                              .arg(day, 2, 10, QLatin1Char('0'))
                              .arg(hour, 2, 10, QLatin1Char('0'))
                              .arg(i % 3 ? QStringLiteral("Z") : QStringLiteral("+02:00"));
        }
    }
    return events;
}

void BM_OrderedCalendarEvents(benchmark::State& state)
{
    bench::ratioOf(state, 1000, 10000, calendar, [](const auto& events) {
        auto ordered = GoogleCommunicationPresentation::orderedCalendarEvents(events);
        benchmark::DoNotOptimize(ordered);
    });
}
BENCHMARK(BM_OrderedCalendarEvents)->Unit(benchmark::kMicrosecond);

} // namespace
