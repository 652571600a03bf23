/*
 * Sends grey frames to a helper process over its standard input and reads one line of JSON back
 * for each. A request stores its callback, starts the helper if none is running, sets a time limit
 * and writes the frame; an answer, a timeout, an oversized answer or the helper's end all lead to
 * finish, which runs the callback once. The stored callback doubles as the busy mark, so a second
 * request before that is refused.
 */
#include "CardScanKit/CameraService/TextRecognizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace tessary {

QString tesseractLanguages(const QStringList& tags)
{
    static const std::pair<const char*, const char*> names[] = {
        {"en", "eng"}, {"fr", "fra"}, {"de", "deu"}, {"es", "spa"}, {"it", "ita"}, {"pt", "por"}, {"nl", "nld"},
    };
    QStringList out;
    for (const QString& tag : tags) {
        // Cuts at the first hyphen or underscore: "en-US" and "en_GB" both become "en". The tags
        // en-US, en_GB and fr therefore give "eng+fra", in the order of the tags and without
        // repeats.
        const QString primary = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        for (const auto& [code, name] : names) {
            if (primary == QLatin1StringView(code) && !out.contains(QLatin1StringView(name)))
                out.append(QString::fromLatin1(name));
        }
    }
    return out.join(u'+');
}

TesseractHelper::TesseractHelper(QString program, QStringList arguments, int budgetMs, QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)), budgetMs_(budgetMs)
{
    budget_.setSingleShot(true);
    // The helper is ended before the callback runs, so its late answer cannot be taken for that of
    // the next frame.
    connect(&budget_, &QTimer::timeout, this, [this] {
        endHelper();
        finish(std::nullopt);
    });
}

TesseractHelper::~TesseractHelper()
{
    // A request still open is dropped without calling back, since its receiver may be going away
    // too.
    done_ = nullptr;
    // Not inside the helper's own signal here: it is ended and reaped now, since no later turn of
    // the event loop may come to delete it.
    if (process_) {
        // Disconnected first, because waiting for the end would otherwise deliver the finished
        // signal to this half-destroyed object.
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(1000);
        }
        process_.reset();
    }
}

QByteArray TesseractHelper::encodeFrame(const RecognitionRequest& request)
{
    const QImage grey = request.grey.convertToFormat(QImage::Format_Grayscale8);
    const QByteArray language = request.languages.toUtf8();
    // An empty result stands for a frame that cannot be sent; recognise turns it into a failure
    // without touching the helper.
    if (grey.isNull() || grey.width() > 4096 || grey.height() > 4096 || language.isEmpty() || language.size() > 64)
        return {};
    // Eight 32-bit fields in the machine's own byte order, so 32 bytes in all; those not set below
    // stay zero. A 1000×400 frame with "eng" makes 32 + 3 + 400000 = 400035 bytes.
    std::uint32_t header[8] = {};
    std::memcpy(&header[0], "CSF1", 4);
    header[1] = std::uint32_t(grey.width());
    header[2] = std::uint32_t(grey.height());
    std::memcpy(&header[4], &request.minimumTextHeight, sizeof(float));
    // The length is sent because the language text follows without a terminator, directly before
    // the pixels.
    header[5] = std::uint32_t(language.size());
    QByteArray out(reinterpret_cast<const char*>(header), sizeof header);
    out += language;
    out.reserve(out.size() + qsizetype(grey.width()) * grey.height());
    // Copied row by row, since QImage pads each row to a multiple of four bytes and only the
    // pixels themselves may be sent.
    for (int y = 0; y < grey.height(); ++y)
        out.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    return out;
}

std::optional<std::vector<OCRLine>> TesseractHelper::decodeAnswer(const QByteArray& line, float minimumConfidence)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue lines = document.object().value(QStringLiteral("lines"));
    if (!lines.isArray())
        return std::nullopt;
    std::vector<OCRLine> out;
    for (const QJsonValue& entry : lines.toArray()) {
        const QJsonObject object = entry.toObject();
        const QJsonArray box = object.value(QStringLiteral("box")).toArray();
        const QJsonValue text = object.value(QStringLiteral("text"));
        const QJsonValue confidence = object.value(QStringLiteral("confidence"));
        // A malformed entry is skipped and the rest kept. An answer whose entries are all dropped
        // is an empty list, which still counts as success.
        if (!text.isString() || !confidence.isDouble() || box.size() != 4)
            continue;
        if (confidence.toDouble() < double(minimumConfidence))
            continue;
        OCRBox rect{box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble(), false};
        out.push_back(OCRLine::fromBox(text.toString(), rect));
        // Only kept lines count towards the limit, not those skipped above.
        if (qsizetype(out.size()) >= CardTextExtractor::maximumLines)
            break;
    }
    return out;
}

void TesseractHelper::recognise(RecognitionRequest request, Done done)
{
    if (done_) {
        // One frame at a time: a caller that did not wait gets a failure for the newer frame.
        done(std::nullopt);
        return;
    }
    const QByteArray frame = encodeFrame(request);
    if (frame.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // From here until finish the object is busy.
    done_ = std::move(done);
    minimumConfidence_ = request.minimumConfidence;
    // Removes whatever followed the previous answer's newline, so that it is not read as the start
    // of this one.
    answer_.clear();
    if (!process_ || process_->state() == QProcess::NotRunning) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->setStandardErrorFile(QProcess::nullDevice());
        // One frame is small work: Tesseract's worker threads only spin against each other and
        // against the window on a busy machine.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process_->setProcessEnvironment(environment);
        QProcess* process = process_.get();
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            // A helper that has been replaced may still have signals to deliver; they must not
            // settle the newer helper's frame.
            if (process != process_.get())
                return;
            answer_ += process->readAllStandardOutput();
            if (answer_.size() > maximumAnswerBytes) {
                endHelper();
                finish(std::nullopt);
                return;
            }
            // Output arrives in pieces of any size; the answer is complete only at its newline,
            // and until then the time limit keeps running.
            const qsizetype end = answer_.indexOf('\n');
            if (end < 0)
                return;
            const QByteArray line = answer_.left(end);
            answer_.remove(0, end + 1);
            finish(decodeAnswer(line, minimumConfidence_));
        });
        connect(process, &QProcess::finished, this, [this, process] {
            if (process != process_.get())
                return;
            // When an idle helper exits no callback is stored, so this does nothing and the next
            // frame starts a new one.
            finish(std::nullopt);
        });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            // Only a failed start is handled here, because QProcess emits no finished signal for
            // it; a crash arrives through finished.
            if (process != process_.get() || error != QProcess::FailedToStart)
                return;
            finish(std::nullopt);
        });
        ++starts_;
        process_->start(program_, arguments_);
    }
    // The limit covers the helper's start as well as the recognition, so the first frame has less
    // time for its text.
    budget_.start(budgetMs_);
    process_->write(frame);
}

void TesseractHelper::finish(std::optional<std::vector<OCRLine>> lines)
{
    budget_.stop();
    // The callback is taken out before it runs, so it may call recognise again at once, and a
    // second finish for the same frame finds nothing to call.
    Done done = std::exchange(done_, nullptr);
    if (done)
        done(std::move(lines));
}

void TesseractHelper::endHelper()
{
    if (!process_)
        return;
    // Possibly called from the helper's own signal: the process object goes on the next turn.
    QProcess* process = process_.release();
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning)
        process->kill();
    process->deleteLater();
}

} // namespace tessary
