// The Google file library at 10,000 rows: a page of 100 merged into 100 and into 10,000 rows
// (a hash of ids keeps the two alike), the listing's rows added for that page, and the heap a
// row takes; and the rows of a 100,000-element document against a 200-element one.
#include "BenchApplication.h"
#include "BenchRatio.h"

#include "Tessary/features/google/ui/files/GoogleEditorReaders.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "TessaryCore/google/NativeGoogleDocumentContent.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"

#include "bench/BenchHeap.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using tessary::bench::heapInUse;

using namespace tessary;

// Times each step at a small and a large size through bench::ratioOf, which is handed a maker for
// the input, the step and, where the step changes its input, an undo. For the file listing, page
// builds a hundred rows, listing merges such pages into rows with their id set, and shown puts a
// list model on top. Their steps use up the prepared next page, so undo has to restore rows, ids
// and that page before another pass. The document steps only read their elements and need no undo.
constexpr int filesPageSize = 100;

// The same number gives the same id, so undo can rebuild a page exactly. Of the fields set here,
// only id and name allocate text for each file; the others share static literals and add nothing
// to the heap figure.
NativeGoogleFile file(int i)
{
    NativeGoogleFile f;
    f.id = QStringLiteral("1AbCdEfGhIjKlMnOpQrStUvWxYz%1").arg(i, 6, 10, QLatin1Char('0'));
    f.name = QStringLiteral("Quarterly report %1.pdf").arg(i);
    f.mimeType = i % 7 == 0 ? QStringLiteral("application/vnd.google-apps.folder") : QStringLiteral("application/pdf");
    f.modifiedTime = QStringLiteral("2025-03-14T09:00:00.000Z");
    return f;
}

std::vector<NativeGoogleFile> page(int from)
{
    std::vector<NativeGoogleFile> out;
    out.reserve(filesPageSize);
    for (int i = 0; i < filesPageSize; ++i)
        out.push_back(file(from + i));
    return out;
}

struct Listing {
    int size = 0;
    std::vector<NativeGoogleFile> rows;
    QSet<QString> ids;
    std::vector<NativeGoogleFile> next;
};

// size has to be a multiple of filesPageSize: 150 would merge two whole pages, 200 rows, and next
// would start at file 150, already listed.
Listing listing(int size)
{
    Listing l;
    l.size = size;
    for (int from = 0; from < size; from += filesPageSize)
        GoogleFileLibraryStore::mergePage(l.rows, l.ids, page(from));
    l.next = page(size);
    return l;
}

void undo(Listing& l)
{
    // Ids go first, while the dropped rows can still be read; after the resize they would be left
    // in the set.
    for (size_t i = size_t(l.size); i < l.rows.size(); ++i)
        l.ids.remove(l.rows[i].id);
    l.rows.resize(size_t(l.size));
    l.next = page(l.size);
}

void BM_GoogleFilesPageMerge(benchmark::State& state)
{
    bench::ratioOf(
        state, filesPageSize, 10000, listing,
        [](Listing& l) {
            benchmark::DoNotOptimize(GoogleFileLibraryStore::mergePage(l.rows, l.ids, std::move(l.next)));
        },
        undo);
}
BENCHMARK(BM_GoogleFilesPageMerge)->Unit(benchmark::kMicrosecond);

// The list's rows for one more page: only that page's rows are looked at.
struct Shown {
    // On the heap: the model follows these rows where they stand.
    std::unique_ptr<Listing> listing;
    // Declared after listing, so it is destroyed first, while the rows it follows still exist.
    std::unique_ptr<GoogleFileListRows> model;
};

Shown shown(int size)
{
    Shown s{std::make_unique<Listing>(listing(size)), nullptr};
    s.model = std::make_unique<GoogleFileListRows>(true, s.listing->rows);
    s.model->setFilesHeader(QStringLiteral("Files"));
    s.model->setListing(true);
    // Room for the extra page is made here, so appending it need not move the 10,000 rows during
    // the step; undo's resize keeps the capacity.
    s.listing->rows.reserve(size_t(size + filesPageSize));
    return s;
}

void BM_GoogleFilesRowsForAPage(benchmark::State& state)
{
    bench::ratioOf(
        state, filesPageSize, 10000, shown,
        [](Shown& s) {
            // Read before the merge, as it is the index of the first new row: 100 fresh rows after
            // 10,000 are announced as inserted at 10,000.
            const auto before = qsizetype(s.listing->rows.size());
            const qsizetype fresh =
                GoogleFileLibraryStore::mergePage(s.listing->rows, s.listing->ids, std::move(s.listing->next));
            s.model->follow({{RowChange::Kind::inserted, before, fresh}});
            benchmark::DoNotOptimize(s.model->rowCount());
        },
        [](Shown& s) {
            undo(*s.listing);
            s.model->follow({{RowChange::Kind::reset, 0, qsizetype(s.listing->rows.size())}});
        });
}
BENCHMARK(BM_GoogleFilesRowsForAPage)->Unit(benchmark::kMicrosecond);

void BM_GoogleFilesHeapPerRow(benchmark::State& state)
{
    double perRow = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        Shown s = shown(10000);
        const std::size_t after = heapInUse();
        // The id set, the model, the waiting next page and the spare row slots are counted too,
        // spread over the 10,000 rows. Each pass overwrites the figure, so the last one is
        // reported.
        perRow = double(after - before) / 10000;
        benchmark::DoNotOptimize(s.model->rowCount());
    }
    state.counters["heap_per_row"] = perRow;
    state.counters["inline_bytes"] = double(sizeof(NativeGoogleFile));
}
BENCHMARK(BM_GoogleFilesHeapPerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<NativeGoogleDocument::Element> documentElements(int elements)
{
    std::vector<NativeGoogleDocument::Element> out(static_cast<std::size_t>(elements));
    for (int i = 0; i < elements; ++i) {
        NativeGoogleDocument::Element::Run run;
        run.textRun = NativeGoogleDocument::Element::Run::TextRun{
            QStringLiteral("Paragraph %1 of a long document, with some words in it.\n").arg(i), std::nullopt};
        out[size_t(i)].paragraph =
            NativeGoogleDocument::Element::Paragraph{std::nullopt, std::nullopt, std::vector{run}};
    }
    return out;
}

void BM_GoogleDocumentRows(benchmark::State& state)
{
    bench::ratioOf(state, 200, 100000, documentElements, [](const auto& elements) {
        auto content = NativeGoogleDocumentContent::build(elements);
        benchmark::DoNotOptimize(content);
    });
}
BENCHMARK(BM_GoogleDocumentRows)->Unit(benchmark::kMicrosecond);

using tessary::bench::application;

// What the window's thread does at once for a document: its rows and the first slice laid out.
void BM_GoogleDocumentFirstSlice(benchmark::State& state)
{
    // Qt needs its application object before a widget is built.
    application();
    GoogleDocumentContentView view;
    view.resize(600, 800);
    // One view serves both lengths, so each setContent replaces the document of the pass before.
    bench::ratioOf(state, 200, 100000, documentElements, [&view](const auto& elements) {
        view.setContent(NativeGoogleDocumentContent::build(elements));
        benchmark::DoNotOptimize(view.document()->blockCount());
    });
}
BENCHMARK(BM_GoogleDocumentFirstSlice)->Unit(benchmark::kMicrosecond);

} // namespace
