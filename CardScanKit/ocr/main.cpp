// The card scanner's text recognition, in a process of its own so the camera service can end it
// when a frame outlasts its budget. Reads frames from standard input and answers each with one line
// of JSON on standard output:
//
//   frame:  "CSF1", width, height, flags, minimum text height (float), language length, 0, 0
//           (eight little-endian 32-bit words), the language ("eng"), then width × height bytes of
//           8-bit grey, row after row;
//   answer: {"lines":[{"text":"…","confidence":0.93,"box":[x,y,width,height]}]}, the box normalised
//           with its origin at the bottom left; or {"error":"…"}.
//
// A malformed frame ends the helper; the service starts another for the next frame.
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t maximumSide = 4096;
constexpr std::uint32_t maximumLanguageBytes = 64;

bool readExactly(void* into, size_t bytes)
{
    auto* out = static_cast<unsigned char*>(into);
    while (bytes > 0) {
        const size_t got = std::fread(out, 1, bytes, stdin);
        if (got == 0)
            return false;
        out += got;
        bytes -= got;
    }
    return true;
}

void answer(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

bool plainLanguage(const std::string& language)
{
    if (language.empty())
        return false;
    for (char c : language)
        if (!((c >= 'a' && c <= 'z') || c == '_' || c == '+'))
            return false;
    return true;
}

// The recogniser reads a line best at a moderate height: glyphs much taller than this (a card held
// close to the camera) come out wrong, a leading "4" as an "A". Such a line is read again from its
// own pixels scaled down to this height.
constexpr int comfortableLineHeight = 32;
constexpr int tallestWellReadLine = 40;

struct Grey {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
};

// The pixels of `left, top, width × height` scaled by `scale`, each the mean of the source pixels it
// covers; outside the picture the nearest edge pixel stands in, so a margin can reach past the edge.
Grey scaledRegion(const std::vector<unsigned char>& pixels, int width, int height, int left, int top, int regionWidth,
                  int regionHeight, double scale)
{
    Grey out;
    out.width = std::max(1, int(regionWidth * scale + 0.5));
    out.height = std::max(1, int(regionHeight * scale + 0.5));
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    const double step = 1.0 / scale;
    for (int oy = 0; oy < out.height; ++oy) {
        const int y0 = top + int(oy * step);
        const int y1 = std::max(y0 + 1, top + int((oy + 1) * step));
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = left + int(ox * step);
            const int x1 = std::max(x0 + 1, left + int((ox + 1) * step));
            unsigned sum = 0;
            unsigned count = 0;
            for (int y = y0; y < y1; ++y) {
                const int sy = std::clamp(y, 0, height - 1);
                for (int x = x0; x < x1; ++x) {
                    sum += pixels[size_t(sy) * size_t(width) + size_t(std::clamp(x, 0, width - 1))];
                    ++count;
                }
            }
            out.pixels[size_t(oy) * size_t(out.width) + size_t(ox)] = static_cast<unsigned char>(sum / count);
        }
    }
    return out;
}

struct Line {
    QString text;
    double confidence = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One engine for the run, started again only when the languages change. Dictionaries are not
// loaded: a card's number and date are no words, and correcting them would only do harm.
class Recognizer {
public:
    bool prepare(const std::string& language)
    {
        if (api_ && language == language_)
            return true;
        api_ = std::make_unique<tesseract::TessBaseAPI>();
        std::vector<std::string> names{"load_system_dawg",  "load_freq_dawg",   "load_punc_dawg", "load_number_dawg",
                                       "load_unambig_dawg", "load_bigram_dawg", "debug_file"};
        std::vector<std::string> values{"0", "0", "0", "0", "0", "0", "/dev/null"};
        if (api_->Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
            api_.reset();
            return false;
        }
        api_->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        language_ = language;
        return true;
    }

    QJsonArray recognise(const std::vector<unsigned char>& pixels, int width, int height, float minimumTextHeight)
    {
        api_->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        api_->SetImage(pixels.data(), width, height, 1, width);
        api_->SetSourceResolution(150);
        std::vector<Line> found;
        if (api_->Recognize(nullptr) == 0) {
            std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
            const auto level = tesseract::RIL_TEXTLINE;
            if (it) {
                do {
                    Line line;
                    if (!it->BoundingBox(level, &line.left, &line.top, &line.right, &line.bottom))
                        continue;
                    // The smallest text looked for, as a share of the picture's height.
                    if (double(line.bottom - line.top) / height < double(minimumTextHeight))
                        continue;
                    std::unique_ptr<char[]> text(it->GetUTF8Text(level));
                    if (!text)
                        continue;
                    line.text = QString::fromUtf8(text.get()).trimmed();
                    line.confidence = double(it->Confidence(level)) / 100.0;
                    if (!line.text.isEmpty())
                        found.push_back(std::move(line));
                } while (it->Next(level));
            }
        }
        api_->Clear();
        for (Line& line : found)
            if (line.bottom - line.top > tallestWellReadLine)
                readAgainSmaller(pixels, width, height, line);
        QJsonArray lines;
        for (const Line& line : found) {
            QJsonObject entry;
            entry.insert(QStringLiteral("text"), line.text);
            entry.insert(QStringLiteral("confidence"), line.confidence);
            entry.insert(QStringLiteral("box"),
                         QJsonArray{double(line.left) / width, 1.0 - double(line.bottom) / height,
                                    double(line.right - line.left) / width, double(line.bottom - line.top) / height});
            lines.append(entry);
        }
        return lines;
    }

private:
    // The line's pixels, with a margin of half its height, read as one line at a comfortable height;
    // what is read there replaces the first reading, unless nothing is.
    void readAgainSmaller(const std::vector<unsigned char>& pixels, int width, int height, Line& line)
    {
        const int lineHeight = line.bottom - line.top;
        const int margin = lineHeight / 2;
        const double scale = double(comfortableLineHeight) / lineHeight;
        const Grey smaller = scaledRegion(pixels, width, height, line.left - margin, line.top - margin,
                                          line.right - line.left + 2 * margin, lineHeight + 2 * margin, scale);
        api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        api_->SetImage(smaller.pixels.data(), smaller.width, smaller.height, 1, smaller.width);
        api_->SetSourceResolution(150);
        std::unique_ptr<char[]> text(api_->GetUTF8Text());
        const QString read = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        if (!read.isEmpty()) {
            line.text = read;
            line.confidence = double(api_->MeanTextConf()) / 100.0;
        }
        api_->Clear();
        api_->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    }

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    std::string language_;
};

} // namespace

int main()
{
    Recognizer recognizer;
    for (;;) {
        std::uint32_t header[8];
        if (!readExactly(header, sizeof header))
            return 0; // the service closed the pipe
        float minimumTextHeight = 0;
        std::memcpy(&minimumTextHeight, &header[4], sizeof minimumTextHeight);
        const std::uint32_t width = header[1], height = header[2], languageBytes = header[5];
        if (std::memcmp(&header[0], "CSF1", 4) != 0 || width == 0 || height == 0 || width > maximumSide
            || height > maximumSide || languageBytes == 0 || languageBytes > maximumLanguageBytes) {
            answer({{QStringLiteral("error"), QStringLiteral("malformed frame")}});
            return 2;
        }
        std::string language(languageBytes, '\0');
        std::vector<unsigned char> pixels(size_t(width) * height);
        if (!readExactly(language.data(), language.size()) || !readExactly(pixels.data(), pixels.size()))
            return 0;
        if (!plainLanguage(language) || !recognizer.prepare(language)) {
            answer({{QStringLiteral("error"), QStringLiteral("languages unavailable")}});
            continue;
        }
        answer({{QStringLiteral("lines"), recognizer.recognise(pixels, int(width), int(height), minimumTextHeight)}});
    }
}
