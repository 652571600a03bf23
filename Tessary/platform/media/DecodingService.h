#pragma once

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <optional>
#include <utility>

namespace tessary {

// What a picture is decoded for. Each purpose has its own budget: the largest picture it takes
// and the largest size it is ever shown at.
enum class PicturePurpose {
    thumbnail, // library tiles, file cards, the composer's strip
    bubble, // a picture in the conversation
    preview, // the preview window, a copy to the clipboard
    composer, // preparing an attachment for upload
};

struct PictureBudget {
    // Pixels (from the header) of a picture decoded whole before it is scaled: PNG, GIF and the rest.
    qint64 maxPixels;
    // Pixels of a baseline JPEG, which is scaled while it decodes.
    qint64 maxJPEGPixels;
    // Pixels of a progressive JPEG, whose working memory grows with the full picture whatever the
    // shown size.
    qint64 maxProgressiveJPEGPixels;
    // Start-of-scan markers a JPEG may hold; each scan is another pass over the picture.
    int maxJPEGScans;
    // The longer side of the decoded picture at most.
    int maxShownSide;
    // Bytes of a picture file read at most.
    qint64 maxFileBytes;

    static PictureBudget of(PicturePurpose purpose);
};

// A decoded picture, or why there is none.
struct Picture {
    enum class Refusal { none, unreadable, tooLarge };

    QImage image;
    Refusal refusal = Refusal::unreadable;
    QSize sourceSize; // from the header, orientation not applied; invalid when unreadable

    bool ok() const { return refusal == Refusal::none; }
};

// What the markers of a JPEG say before any of it is decoded.
struct JPEGStructure {
    bool progressive = false;
    int scans = 0; // start-of-scan markers, counted up to one past the limit asked for

    // Null when the bytes are not a JPEG's marker sequence.
    static std::optional<JPEGStructure> read(const QByteArray& bytes, int scanLimit);
};

// A page of a PDF rendered off the window's thread, with what the document says of itself.
struct PdfPage {
    QImage image; // null when the page could not be rendered within the budget
    int pageCount = 0; // 0 when the bytes are not a PDF that opens
    QSizeF pointSize; // the page's size in points
    bool cutOff = false; // the page passed the time or memory budget and was stopped
    qint64 helperPeakBytes = 0; // the most memory the renderer was seen to hold

    bool opens() const { return pageCount > 0; }
};

// A page is rendered by a helper process that is stopped when it passes the budget: the work and
// memory a page takes are out of the PDF library's control once it starts.
struct PdfBudget {
    // Bytes of a document read at most.
    static constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;
    // The longer side of a rendered page at most, in pixels.
    static constexpr int maxSide = 4096;

    // Processor time the helper may use, counted by the system, so a busy machine doesn't cut
    // off pages that a quiet one renders.
    int cpuMs = 3000;
    qint64 memoryBytes = 384LL * 1024 * 1024;
    // Time on the clock, a backstop for a helper that waits instead of working.
    int wallMs = 60000;
    // A page renders below the window's priority: where the two share a processor, the window
    // is served first and the page takes the time left over.
    int niceness = 10;
};

// The one place where pictures and documents from outside are decoded. Work runs on a small pool of
// its own, never on the window's thread, so a hostile file costs at most its budget on a worker
// while the window keeps painting; the pool's size bounds how many budgets are spent at once.
class DecodingService {
public:
    // Asked by work that can end early: true once nobody waits for its result any more.
    using Stopped = std::function<bool()>;

private:
    // What work on the pool returns, and whether it takes a `Stopped`.
    template <typename F, bool = std::is_invocable_v<F&, const Stopped&>>
    struct WorkResult {
        static constexpr bool stoppable = false;
        using type = std::invoke_result_t<F&>;
    };
    template <typename F>
    struct WorkResult<F, true> {
        static constexpr bool stoppable = true;
        using type = std::invoke_result_t<F&, const Stopped&>;
    };

public:
    static DecodingService& shared();

    explicit DecodingService(int threads = 2);
    ~DecodingService();
    DecodingService(const DecodingService&) = delete;
    DecodingService& operator=(const DecodingService&) = delete;

    // Synchronous decoding, for any thread: the header is read first and a picture over the
    // purpose's budget is refused before any pixel is decoded; the rest is decoded scaled to fit
    // `fit` (never enlarged, orientation applied). `mode` is how the picture fits: within, or
    // covering it (a cropped square tile).
    static Picture decodeNow(const QByteArray& bytes, PicturePurpose purpose, QSize fit = {},
                             Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    static Picture decodeFileNow(const QString& path, PicturePurpose purpose, QSize fit = {},
                                 Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

    // The same on the pool. `receiver`, when given, is who waits: a decode that has not started
    // when it is gone is skipped.
    QFuture<Picture> decode(QByteArray bytes, PicturePurpose purpose, QSize fit = {},
                            Qt::AspectRatioMode mode = Qt::KeepAspectRatio, const QObject* receiver = nullptr);
    QFuture<Picture> decodeFile(QString path, PicturePurpose purpose, QSize fit = {},
                                Qt::AspectRatioMode mode = Qt::KeepAspectRatio, const QObject* receiver = nullptr);

    // Page `page` of a PDF rendered to fit `pixels`; a null size only opens the document and
    // measures the page. Once `stopped` answers true the renderer is stopped and nothing comes.
    static PdfPage renderPdfNow(const QByteArray& bytes, int page, QSize pixels, PdfBudget budget = {},
                                const Stopped& stopped = {});
    static PdfPage renderPdfFileNow(const QString& path, int page, QSize pixels, PdfBudget budget = {},
                                    const Stopped& stopped = {});
    // The helper's executable: beside the application's, or where the build put it.
    static QString pdfRenderer();
    QFuture<PdfPage> renderPdf(QByteArray bytes, int page, QSize pixels, const QObject* receiver = nullptr);
    QFuture<PdfPage> renderPdfFile(QString path, int page, QSize pixels, const QObject* receiver = nullptr);

    // Any other work on outside content (a PDF page, an attachment's encoding) on the same pool.
    // Work that takes a `const Stopped&` is told when its future is cancelled, and may end early.
    template <typename F>
    auto run(F work, const QObject* receiver = nullptr) -> QFuture<typename WorkResult<F>::type>
    {
        using T = typename WorkResult<F>::type;
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        pool_.start([promise, work = std::move(work), receiver = QPointer<const QObject>(receiver),
                     watched = receiver != nullptr]() mutable {
            // Work nobody waits for any more is skipped; a waiting coroutine still gets a value.
            if (!promise->isCanceled()) {
                if (watched && !receiver)
                    promise->addResult(T{});
                else if constexpr (WorkResult<F>::stoppable)
                    promise->addResult(work(Stopped([&promise] { return promise->isCanceled(); })));
                else
                    promise->addResult(work());
            }
            promise->finish();
        });
        return future;
    }

    // Hands the result to `done` on `receiver`'s thread through a queued signal, only while
    // `receiver` lives; when it goes first, the result is dropped and work not yet started is skipped.
    template <typename T, typename Done>
    static void deliver(QFuture<T> future, QObject* receiver, Done done)
    {
        auto* watcher = new Watcher<T>(receiver);
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, receiver,
            [watcher, done = std::move(done)]() mutable {
                watcher->deleteLater();
                if (!watcher->future().isCanceled() && watcher->future().resultCount() > 0)
                    done(watcher->future().result());
            },
            Qt::QueuedConnection);
        watcher->setFuture(std::move(future));
    }

    // Waits for every queued decode (tests and shutdown).
    void waitForDone() { pool_.waitForDone(); }
    int threads() const { return pool_.maxThreadCount(); }

private:
    template <typename T>
    class Watcher : public QFutureWatcher<T> {
    public:
        using QFutureWatcher<T>::QFutureWatcher;
        ~Watcher() override { this->future().cancel(); }
    };

    QThreadPool pool_;
};

} // namespace tessary
