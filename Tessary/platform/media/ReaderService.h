#pragma once

#include "Tessary/mailreducer/ReducedMail.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTextDocument>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tessary {

// The time a document's builder has, checked by the builder itself between pieces: past it, it
// stops and says the document was cut.
class ReaderDeadline {
public:
    explicit ReaderDeadline(std::chrono::milliseconds budget) : deadline_(budget) { }
    bool passed() const { return deadline_.hasExpired(); }

private:
    QDeadlineTimer deadline_;
};

// What a builder says of the document it made.
struct ReaderBuild {
    // Something was left out for the budget.
    bool cut = false;
    // The source could not be read as what it claims to be and shows as plain text.
    bool plainFallback = false;
    // Pictures the document names that are to be fetched, and how many were refused.
    QList<QUrl> pictures;
    int refusedPictures = 0;
};

// A document of outside content built and laid out off the window's thread, handed to the window's
// thread: it is the receiver's from then on and is never touched elsewhere again.
struct ReaderLayout {
    std::shared_ptr<QTextDocument> document; // null when nothing could be built
    qreal width = 0;
    QSizeF size;
    ReaderBuild build;
};

// The budgets of outside text: what a reader takes of a source, how long building its document may
// take, and the reducing helper's share for mail.
struct ReaderBudget {
    // Mail markup handed to the reducing helper at most; the rest is left out.
    static constexpr qsizetype maxMailCharacters = 1024 * 1024;
    // Markdown and notes read at most; the rest is behind the reader's way out (a browser).
    static constexpr qsizetype maxMarkdownCharacters = 256 * 1024;
    // A plain-text body shown at most.
    static constexpr qsizetype maxPlainCharacters = 1024 * 1024;
    static constexpr std::chrono::milliseconds buildTime{2000};
    // The reducing helper's processor time and memory.
    static constexpr int mailHelperCpuMs = 2000;
    static constexpr qint64 mailHelperMemoryBytes = 256LL * 1024 * 1024;
};

// The one place where mail, Markdown and notes are made into documents, beside the decoding
// service's pictures and pages. A document is built on a thread of its own (a new one for every
// document, so nothing of one build, its fonts included, is in use anywhere else once it is handed
// over), laid out there at the width it will be shown at, and delivered to the window's thread,
// which only paints it; no more than `threads` builds run at once and later ones wait their turn.
// Mail markup is first reduced in a helper process (tessary-mail-reducer) stopped at its budget.
class ReaderService : public QObject {
    Q_OBJECT
public:
    static ReaderService& shared();

    explicit ReaderService(int threads = 2, QObject* parent = nullptr);
    ~ReaderService() override;

    // Makes the document (on the building thread, with no parent).
    using DocumentMaker = std::function<QTextDocument*()>;
    // Fills it and says how it went. Checks the deadline as it goes.
    using Builder = std::function<void(QTextDocument& document, const ReaderDeadline& deadline, ReaderBuild& build)>;

    // Builds and lays out a document at `width`, with `images` among its resources, and delivers it
    // to `receiver`'s thread; nothing when `receiver` is gone first (a build not started is skipped).
    QFuture<ReaderLayout> layOut(DocumentMaker make, Builder build, qreal width, QHash<QUrl, QImage> images,
                                 const QObject* receiver);

    // The same, now, on this thread (benchmarks and the service's own builds).
    static ReaderLayout layOutNow(const DocumentMaker& make, const Builder& build, qreal width,
                                  const QHash<QUrl, QImage>& images, QThread* target);

    // A mail's markup reduced in the helper within its budget, with its pictures decoded to fit
    // `pictureSide` within `maxMailPicturePixels` in all; when the helper is stopped or fails, the
    // markup's text (cut) instead, as plain text.
    struct Mail {
        std::optional<ReducedMail> reduced;
        QHash<QUrl, QImage> pictures;
        QString plainText; // when `reduced` is none
        bool cut = false;
        qint64 helperPeakBytes = 0;
    };
    static constexpr int pictureSide = 1024;
    static constexpr qint64 maxMailPicturePixels = 16'000'000;
    static Mail reduceMailNow(const QString& html, int helperCpuMs = ReaderBudget::mailHelperCpuMs);
    QFuture<Mail> reduceMail(QString html);
    static QString mailReducer();

    // Waits for every build and reduction that was asked for (tests and shutdown).
    void waitForDone();
    int running() const { return running_; }

private:
    struct Job {
        std::function<void()> work;
    };
    void startNext();

    int threads_;
    int running_ = 0;
    std::deque<Job> queued_;
    std::vector<QThread*> live_;
    QThreadPool helpers_;
};

// Where documents that left the screen are let go: freeing a large laid-out document takes
// longer than a frame, so it happens on a thread of its own.
QThread& readerDisposal();

} // namespace tessary
