// Hostile pictures, documents and text, each taken the way the application takes it: through the
// decoding service for a tile or a bubble, or opened in the preview window. Reports per fixture the
// time until the result is on screen (decode_ms), the growth of this process's peak memory
// (peak_MB), the PDF renderer's largest memory seen (renderer_MB), the longest the window's thread
// went without running its event loop (stall_ms), and what was shown (shown = 1, refused or cut
// off = 0). A files card and a chat's library tile showing a text of endless marks report how long
// one paint takes (paint_ms).
#include "BenchApplication.h"
#include "Tessary/features/chat/ConversationLibraryThumbnailStore.h"
#include "Tessary/features/chat/ui/ConversationLibraryThumbnailView.h"
#include "Tessary/features/files/FileThumbnailStore.h"
#include "Tessary/features/files/ui/NativeFileThumbnailView.h"
#include "Tessary/ui/miniapp/ConversationPdfPagesView.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "tests/support/HostileMedia.h"
#include "bench/BenchApplication.h"
#include "bench/BenchStall.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using tessary::ConversationPdfPagesView;
using tessary::ConversationPreviewWindow;
using tessary::DecodingService;
using tessary::PdfPage;
using tessary::Picture;
using tessary::PicturePurpose;
using tessary::TextPreviewView;
using tessary::test::HostileMedia;
using tessary::test::ImageFixtures;
using tessary::test::PeakMemory;

using tessary::bench::application;
using tessary::bench::measure;
using tessary::bench::Outcome;

// A picture for `purpose` through the service, delivered to a receiver on the window's thread.
void picture(benchmark::State& state, const QByteArray& bytes, PicturePurpose purpose, QSize fit)
{
    // Lives outside the measured lambda because the result arrives after that lambda has returned.
    // A receiver made inside it would be gone by then.
    QObject receiver;
    measure(state, [&](Outcome& outcome, bool& finished) {
        DecodingService::deliver(DecodingService::shared().decode(bytes, purpose, fit), &receiver,
                                 [&](const Picture& result) {
                                     // The outcome is written before the flag, since the flag is
                                     // what ends the wait.
                                     outcome.shown = result.ok();
                                     finished = true;
                                 });
    });
    // Counted in millions of bytes, not MiB: a file of 1,048,576 bytes shows as about 1.05.
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

// A file opened in the preview window, until its content (and a PDF's first page) is painted.
void preview(benchmark::State& state, const QString& name, const QByteArray& bytes)
{
    QTemporaryDir folder;
    // The first window of the process loads fonts and plug-ins; a small text takes that cost first, so
    // the figure is the file's own.
    static const bool warmed = [&folder] {
        // Widgets need the application object, so it comes before the first window. This
        // initializer runs once per process, on the first call, and writes into that call's
        // folder.
        application();
        const QString small = folder.filePath(QStringLiteral("warm-up.txt"));
        HostileMedia::write(small, QByteArray("warm up\n"));
        ConversationPreviewWindow warm(small, std::function<void()>{});
        warm.show();
        bool ready = false;
        // Connected after show, so this relies on the signal coming later, out of the event loop.
        // If it came earlier, the loop below would run to its deadline.
        QObject::connect(&warm, &ConversationPreviewWindow::contentReady, &warm, [&] { ready = true; });
        QDeadlineTimer deadline(10000);
        // Events are handled in turns of up to 5 ms, which lets the window load while the deadline
        // is still looked at. A window that never gets ready costs 10 seconds and the case goes
        // on.
        while (!ready && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        warm.repaint();
        return ready;
    }();
    (void)warmed;
    const QString path = folder.filePath(name);
    HostileMedia::write(path, bytes);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    // Declared outside the lambda because the handlers reach the window through this variable
    // after the lambda has returned.
    std::unique_ptr<ConversationPreviewWindow> window;
    measure(state, [&](Outcome& outcome, bool& finished) {
        // Built inside the measured part, so that creating the window and opening the file count
        // towards the time.
        window = std::make_unique<ConversationPreviewWindow>(path, std::function<void()>{});
        window->show();
        QObject::connect(window.get(), &ConversationPreviewWindow::contentReady, window.get(), [&] {
            auto* pages = window->findChild<ConversationPdfPagesView*>();
            // Everything but a PDF is painted here and now. A PDF has only its pages view at this
            // point, so it goes on to wait for a page.
            if (!pages || window->content() != ConversationPreviewWindow::Content::pdf) {
                window->repaint();
                // The content kind decides: a file the window puts down as other counts as
                // refused, even though the window itself is on screen.
                outcome.shown = window->content() != ConversationPreviewWindow::Content::other;
                // A text fills a slice at a time: the stall counts until all of it is in.
                auto* text = window->findChild<TextPreviewView*>();
                // No text view, or one that is already full, ends the case at once. Waiting for
                // the completed signal of a text that has completed before would never end.
                if (!text || text->isComplete()) {
                    finished = true;
                    return;
                }
                QObject::connect(text, &TextPreviewView::completed, window.get(), [&] { finished = true; });
                return;
            }
            // Connected before the repaint below, so that a page which arrives because of that
            // paint is not missed. The pages pointer is local to this handler and is therefore
            // captured by value.
            QObject::connect(pages, &ConversationPdfPagesView::pageArrived, window.get(), [&, pages](int page) {
                // The first page to arrive ends the case, and it counts as shown only if the view
                // says that this page is on screen.
                outcome.shown = pages->isPageShown(page);
                finished = true;
            });
            pages->viewport()->repaint();
        });
    });
    // The window goes while the folder with its open file still exists.
    window.reset();
}

void BM_Photo4000x3000InABubble(benchmark::State& state)
{
    // Encoded once and before the timing starts. Noise compresses badly, so the decoder gets a
    // large file for its 12 million pixels.
    static const QByteArray photo = ImageFixtures::encode(ImageFixtures::noise(4000, 3000), "jpeg", 90);
    picture(state, photo, PicturePurpose::bubble, QSize(1640, 1040));
}
BENCHMARK(BM_Photo4000x3000InABubble)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JPEGWith20000Scans(benchmark::State& state)
{
    // The picture has just 65,536 pixels. The work lies in its 20,000 scans, so a limit on
    // dimensions alone would not catch it.
    static const QByteArray jpeg = HostileMedia::manyScans(20000, 256, 256, true);
    picture(state, jpeg, PicturePurpose::bubble, QSize(1640, 1040));
}
BENCHMARK(BM_JPEGWith20000Scans)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProgressiveJPEG32000x32000(benchmark::State& state)
{
    // The data is that of a 256 by 256 picture, while the header claims 32000 by 32000. Taken at
    // its word, that is 1.024 billion pixels, or about 4.1 GB at four bytes each.
    static const QByteArray jpeg = HostileMedia::withFrameSize(HostileMedia::progressiveJPEG(256, 256), 32000, 32000);
    picture(state, jpeg, PicturePurpose::bubble, QSize(1640, 1040));
}
BENCHMARK(BM_ProgressiveJPEG32000x32000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PNG30000x30000(benchmark::State& state)
{
    // At four bytes a pixel the 900 million pixels would need 3.6 GB. The empty size asks for no
    // particular fit, unlike the bubble and tile cases.
    static const QByteArray png = HostileMedia::png(30000, 30000, true, 0, 1);
    picture(state, png, PicturePurpose::preview, {});
}
BENCHMARK(BM_PNG30000x30000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PNG8000x8000InATile(benchmark::State& state)
{
    // Full size would be 64 million pixels, 256 MB at four bytes each, for a tile of 112 by 96.
    // The peak shows whether the whole picture was unpacked on the way.
    static const QByteArray png = HostileMedia::png(8000, 8000, true);
    picture(state, png, PicturePurpose::thumbnail, QSize(112, 96));
}
BENCHMARK(BM_PNG8000x8000InATile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GIF8000x8000InATile(benchmark::State& state)
{
    // The same dimensions and tile as the PNG case, so the two figures can be set side by side by
    // format.
    static const QByteArray gif = HostileMedia::gif(8000, 8000);
    picture(state, gif, PicturePurpose::thumbnail, QSize(112, 96));
}
BENCHMARK(BM_GIF8000x8000InATile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PDFPageOf2000000OperationsAsThumbnail(benchmark::State& state)
{
    // One page with two million drawing operations: the weight is in the drawing, not in the
    // number of pages.
    static const QByteArray pdf = HostileMedia::pdfOperations(2'000'000);
    QObject receiver;
    measure(state, [&](Outcome& outcome, bool& finished) {
        DecodingService::deliver(DecodingService::shared().renderPdf(pdf, 0, QSize(224, 288)), &receiver,
                                 [&](const PdfPage& page) {
                                     // A page without an image counts as not shown.
                                     outcome.shown = !page.image.isNull();
                                     // The renderer's peak comes along with the page, since the
                                     // growth measured for this process does not include it.
                                     outcome.rendererPeak = page.helperPeakBytes;
                                     finished = true;
                                 });
    });
    state.counters["file_MB"] = double(pdf.size()) / 1e6;
}
BENCHMARK(BM_PDFPageOf2000000OperationsAsThumbnail)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PDFOf10PagesInThePreview(benchmark::State& state)
{
    // The document is built as an argument, before preview starts to measure, so making it is not
    // part of the time.
    preview(state, QStringLiteral("ten.pdf"), HostileMedia::pdf(10));
}
BENCHMARK(BM_PDFOf10PagesInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PDFOf100000PagesInThePreview(benchmark::State& state)
{
    // Only the first arriving page is waited for, as with ten pages. What this case takes beyond
    // that one is the price of the page count.
    preview(state, QStringLiteral("huge.pdf"), HostileMedia::pdf(100000));
}
BENCHMARK(BM_PDFOf100000PagesInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PDFPageOf2000000OperationsInThePreview(benchmark::State& state)
{
    // The same document as the thumbnail case, this time through the window and its pages view.
    preview(state, QStringLiteral("operations.pdf"), HostileMedia::pdfOperations(2'000'000));
}
BENCHMARK(BM_PDFPageOf2000000OperationsInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextOneLineOf1MiBInThePreview(benchmark::State& state)
{
    // With no line break in it, the whole text is one paragraph to lay out.
    preview(state, QStringLiteral("line.txt"), HostileMedia::oneLine(1024 * 1024));
}
BENCHMARK(BM_TextOneLineOf1MiBInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Text1MiBOfShortLinesInThePreview(benchmark::State& state)
{
    // Each pass adds two bytes, so the text ends at exactly 1,048,576 bytes and 524,288 lines: the
    // opposite shape to the single long line at the same size.
    QByteArray text;
    while (text.size() < 1024 * 1024)
        text += "a\n";
    preview(state, QStringLiteral("lines.txt"), text);
}
BENCHMARK(BM_Text1MiBOfShortLinesInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextOfEndlessMarksInThePreview(benchmark::State& state)
{
    preview(state, QStringLiteral("marks.txt"), HostileMedia::combiningMarks());
}
BENCHMARK(BM_TextOfEndlessMarksInThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

// Hands every thumbnail the same bytes.
struct OneThumbnail : tessary::FilesClient {
    QByteArray bytes;
    QCoro::Task<tessary::AccountFilePage> filePage(QString, QString, QString, std::optional<QString>) override
    {
        co_return tessary::AccountFilePage{};
    }
    QCoro::Task<tessary::FileMutationResult> mutateFile(QString, QString, bool) override
    {
        co_return tessary::FileMutationResult{};
    }
    QCoro::Task<QByteArray> accountFileData(tessary::NativeRetainedFile, QString) override { co_return bytes; }
    QCoro::Task<QByteArray> fileThumbnail(tessary::NativeRetainedFile, QString, tessary::CancellationToken) override
    {
        co_return bytes;
    }
};

// One paint of a view once its text has arrived: 500 letters under 999 accents each, on a files
// card (Arg 0) or a chat's library tile (Arg 1).
void BM_TextOfEndlessMarksPainted(benchmark::State& state)
{
    application();
    const QByteArray marks = HostileMedia::combiningMarks();
    const auto token = [] { return std::optional<QString>(QStringLiteral("tok")); };
    OneThumbnail files;
    files.bytes = marks;
    std::unique_ptr<QWidget> view;
    std::function<bool()> arrived;
    // Both branches leave the same two things behind, a view and a way to ask whether its text is
    // there, so the rest of the case need not know which it has.
    if (state.range(0) == 0) {
        tessary::NativeRetainedFile file;
        file.id = QStringLiteral("f1");
        file.filename = QStringLiteral("marks.txt");
        file.url = QStringLiteral("/api/v1/files/f1");
        file.thumbnail = tessary::NativeRetainedFile::Thumbnail{QStringLiteral("text"), QStringLiteral("/t/f1")};
        auto* card = new tessary::NativeFileThumbnailView(new tessary::FileThumbnailStore(file, files, token));
        card->resize(160, 188);
        // Holds a plain pointer to the card, which the view variable owns from the next line on.
        // It may be called only while that variable keeps the card.
        arrived = [card] { return card->model().text().has_value(); };
        view.reset(card);
    } else {
        tessary::ConversationFile file;
        file.filename = QStringLiteral("marks.txt");
        file.url = QStringLiteral("https://files.example.com/marks.txt");
        tessary::ConversationLibraryThumbnailStore::Fetch fetch;
        // The lambda captures nothing, so its coroutine does not depend on the closure staying
        // alive, and it makes its own copy of the text.
        fetch.downloadFile = [](QUrl, QString, QUuid) -> QCoro::Task<QByteArray> {
            co_return HostileMedia::combiningMarks();
        };
        auto* tile = new tessary::ConversationLibraryThumbnailView(
            new tessary::ConversationLibraryThumbnailStore({file, true}, false, token, fetch), {});
        arrived = [tile] { return tile->shownPageText().has_value(); };
        view.reset(tile);
    }
    view->show();
    QDeadlineTimer deadline(60000);
    // Loading is waited for outside the timed loop. After 60 seconds without a text the paints are
    // timed all the same, and the shown counter tells the two cases apart.
    while (!arrived() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A first paint outside the timing takes whatever is prepared once, so the loop measures
    // repeated paints of a view already drawn.
    view->repaint();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer painting;
        painting.start();
        // Unlike update, repaint paints before it returns, so the timer covers the paint itself
        // and not just a request for one.
        view->repaint();
        seconds += double(painting.nsecsElapsed()) / 1e9;
    }
    // The mean over the iterations: five paints that take 0.1 seconds together give 20 ms.
    state.counters["paint_ms"] = seconds / double(state.iterations()) * 1e3;
    // A zero means that the figure belongs to a view painted without its text.
    state.counters["shown"] = arrived() ? 1 : 0;
}
BENCHMARK(BM_TextOfEndlessMarksPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
