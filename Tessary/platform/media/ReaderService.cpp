#include "Tessary/platform/media/ReaderService.h"

#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/HelperProcess.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPromise>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

namespace tessary {

QThread& readerDisposal()
{
    static QThread* thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("reader-disposal"));
        made->start(QThread::LowPriority);
        return made;
    }();
    return *thread;
}

namespace {

// Forgets the font engine each block last shaped with, keeping its lines and glyphs: the engines
// are the thread's that shaped, and go with it.
void forgetFontEngines(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout())
            layout->setFont(layout->font());
}

// Lets a document go: on the disposal thread when it is let go from its own thread, else on its own.
void dispose(QTextDocument* document)
{
    if (document->thread() == QThread::currentThread() && document->thread() != &readerDisposal()) {
        forgetFontEngines(*document);
        document->moveToThread(&readerDisposal());
    }
    document->deleteLater();
}

} // namespace

ReaderService& ReaderService::shared()
{
    static ReaderService* service = [] {
        auto* made = new ReaderService;
        // Builds still running as the application goes would lay out text with a torn-down
        // application: they are finished first.
        qAddPostRoutine([] { shared().waitForDone(); });
        return made;
    }();
    return *service;
}

ReaderService::ReaderService(int threads, QObject* parent) : QObject(parent), threads_(std::max(1, threads))
{
    helpers_.setMaxThreadCount(threads_);
    helpers_.setObjectName(QStringLiteral("reader-helpers"));
}

ReaderService::~ReaderService()
{
    queued_.clear();
    waitForDone();
}

void ReaderService::startNext()
{
    while (running_ < threads_ && !queued_.empty()) {
        Job job = std::move(queued_.front());
        queued_.pop_front();
        QThread* thread = QThread::create(std::move(job.work));
        thread->setObjectName(QStringLiteral("reader"));
        ++running_;
        live_.push_back(thread);
        connect(thread, &QThread::finished, this, [this, thread] {
            std::erase(live_, thread);
            thread->deleteLater();
            --running_;
            startNext();
        });
        thread->start();
    }
}

void ReaderService::waitForDone()
{
    helpers_.waitForDone();
    while (!live_.empty() || !queued_.empty()) {
        for (QThread* thread : live_)
            thread->wait();
        // Their ends are told on this thread, and start what waits.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

ReaderLayout ReaderService::layOutNow(const DocumentMaker& make, const Builder& build, qreal width,
                                      const QHash<QUrl, QImage>& images, QThread* target)
{
    ReaderLayout result;
    std::unique_ptr<QTextDocument> document(make ? make() : nullptr);
    if (!document)
        return result;
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        document->addResource(QTextDocument::ImageResource, it.key(), it.value());
    const ReaderDeadline deadline(ReaderBudget::buildTime);
    if (build)
        build(*document, deadline, result.build);
    // The shaped text is kept with its lines, so painting on the window's thread shapes nothing:
    // without it every paint shapes again all of any paragraph it shows.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    document->setTextWidth(width);
    result.size = document->documentLayout()->documentSize();
    result.width = width;
    // This thread's font engines (and their FreeType faces) go with the thread: the window's
    // thread paints with engines of its own.
    forgetFontEngines(*document);
    if (target && target != document->thread())
        document->moveToThread(target);
    result.document = std::shared_ptr<QTextDocument>(document.release(), &dispose);
    return result;
}

QFuture<ReaderLayout> ReaderService::layOut(DocumentMaker make, Builder build, qreal width, QHash<QUrl, QImage> images,
                                            const QObject* receiver)
{
    auto promise = std::make_shared<QPromise<ReaderLayout>>();
    QFuture<ReaderLayout> future = promise->future();
    promise->start();
    QThread* target = receiver ? receiver->thread() : thread();
    queued_.push_back(
        {[promise, make = std::move(make), build = std::move(build), width, images = std::move(images), target] {
            // A build whose receiver went while it waited is skipped.
            if (!promise->isCanceled())
                promise->addResult(layOutNow(make, build, width, images, target));
            promise->finish();
        }});
    startNext();
    return future;
}

QString ReaderService::mailReducer()
{
#ifdef TESSARY_MAIL_REDUCER
    return HelperProcess::locate(QStringLiteral("tessary-mail-reducer"), TESSARY_MAIL_REDUCER);
#else
    return HelperProcess::locate(QStringLiteral("tessary-mail-reducer"), nullptr);
#endif
}

ReaderService::Mail ReaderService::reduceMailNow(const QString& html, int helperCpuMs)
{
    Mail mail;
    const QStringView source = QStringView(html).left(ReaderBudget::maxMailCharacters);
    mail.cut = source.size() < html.size();
    const QByteArray input = source.toUtf8();
    HelperBudget budget;
    budget.cpuMs = helperCpuMs;
    budget.memoryBytes = ReaderBudget::mailHelperMemoryBytes;
    budget.wallMs = 20000;
    const MailReductionBudget reduction;
    budget.maxOutputBytes = 2 * input.size() + reduction.maxPictureBytes + 64 * 1024;
    const HelperProcess run = HelperProcess::run(mailReducer(), {}, input, budget);
    mail.helperPeakBytes = run.peakBytes;
    if (run.finished) {
        if (auto reduced = ReducedMail::read(run.output, budget.maxOutputBytes)) {
            mail.cut = mail.cut || reduced->cut;
            // Decoded here, within what all of them may take, not at every layout.
            qint64 pixels = 0;
            for (qsizetype i = 0; i < qsizetype(reduced->pictures.size()); ++i) {
                Picture picture = DecodingService::decodeNow(reduced->pictures[size_t(i)], PicturePurpose::bubble,
                                                             QSize(pictureSide, pictureSide));
                const qint64 size = qint64(picture.image.width()) * picture.image.height();
                if (!picture.ok() || pixels + size > maxMailPicturePixels) {
                    mail.cut = mail.cut || picture.ok();
                    continue;
                }
                pixels += size;
                mail.pictures.insert(QUrl(ReducedMail::pictureName(i)), std::move(picture.image));
            }
            reduced->pictures.clear();
            mail.reduced = std::move(*reduced);
            return mail;
        }
    }
    // Markup the parser could not take within its budget is shown as the text it holds.
    mail.plainText = MailReduction::textOf(source).left(ReaderBudget::maxPlainCharacters);
    mail.cut = true;
    return mail;
}

QFuture<ReaderService::Mail> ReaderService::reduceMail(QString html)
{
    auto promise = std::make_shared<QPromise<Mail>>();
    QFuture<Mail> future = promise->future();
    promise->start();
    helpers_.start([promise, html = std::move(html)] {
        if (!promise->isCanceled())
            promise->addResult(reduceMailNow(html));
        promise->finish();
    });
    return future;
}

} // namespace tessary
