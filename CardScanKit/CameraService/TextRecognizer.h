#pragma once

#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// One frame for recognition: 8-bit grey, and what the recogniser is to look for.
struct RecognitionRequest {
    QImage grey;
    QString languages = QStringLiteral("eng"); // Tesseract's names, joined by "+"
    float minimumTextHeight = 0;
    float minimumConfidence = 0;
};

// Finds the lines of text of a frame off the window's thread.
class TextRecognizer {
public:
    using Done = std::function<void(std::optional<std::vector<OCRLine>> lines)>;
    virtual ~TextRecognizer() = default;
    // One frame at a time; `done` runs once on the main thread, with none when it failed.
    virtual void recognise(RecognitionRequest request, Done done) = 0;
};

// The recogniser's names of language tags: "en-US" → "eng"; tags it has no name for are left out.
QString tesseractLanguages(const QStringList& tags);

// Tesseract in the helper program, started on first use and kept while it answers. A frame that
// outlasts its budget, an answer that grows past its cap and a helper that dies end the helper; the
// frame fails and the next one starts a new helper.
class TesseractHelper : public QObject, public TextRecognizer {
    Q_OBJECT
public:
    static constexpr qint64 maximumAnswerBytes = 1024 * 1024;

    explicit TesseractHelper(QString program, QStringList arguments = {}, int budgetMs = 5000,
                             QObject* parent = nullptr);
    ~TesseractHelper() override;

    void recognise(RecognitionRequest request, Done done) override;
    // The helpers started so far (a new one after each failure).
    int starts() const { return starts_; }

    // The frame as the helper reads it; empty when the picture is unusable.
    static QByteArray encodeFrame(const RecognitionRequest& request);
    // The lines of one answer of the helper, kept by confidence; none for an error or a malformed answer.
    static std::optional<std::vector<OCRLine>> decodeAnswer(const QByteArray& line, float minimumConfidence);

private:
    void finish(std::optional<std::vector<OCRLine>> lines);
    void endHelper();

    QString program_;
    QStringList arguments_;
    int budgetMs_;
    std::unique_ptr<QProcess> process_;
    QTimer budget_;
    QByteArray answer_;
    Done done_;
    float minimumConfidence_ = 0;
    int starts_ = 0;
};

} // namespace tessary
