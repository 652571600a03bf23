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

// One engine for the run, started again only when the languages change. Dictionaries are not
// loaded: a card's number and date are no words, and correcting them would only do harm.
class Recognizer {
public:
    bool prepare(const std::string& language)
    {
        if (m_api && language == m_language)
            return true;
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        std::vector<std::string> names{"load_system_dawg",  "load_freq_dawg",   "load_punc_dawg", "load_number_dawg",
                                       "load_unambig_dawg", "load_bigram_dawg", "debug_file"};
        std::vector<std::string> values{"0", "0", "0", "0", "0", "0", "/dev/null"};
        if (m_api->Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
            m_api.reset();
            return false;
        }
        m_api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        m_language = language;
        return true;
    }

    QJsonArray recognise(const std::vector<unsigned char>& pixels, int width, int height, float minimumTextHeight)
    {
        m_api->SetImage(pixels.data(), width, height, 1, width);
        m_api->SetSourceResolution(150);
        QJsonArray lines;
        if (m_api->Recognize(nullptr) != 0)
            return lines;
        std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
        if (!it)
            return lines;
        const auto level = tesseract::RIL_TEXTLINE;
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(level, &left, &top, &right, &bottom))
                continue;
            const double boxHeight = double(bottom - top) / height;
            // The smallest text looked for, as a share of the picture's height.
            if (boxHeight < double(minimumTextHeight))
                continue;
            std::unique_ptr<char[]> text(it->GetUTF8Text(level));
            if (!text)
                continue;
            QString line = QString::fromUtf8(text.get()).trimmed();
            if (line.isEmpty())
                continue;
            QJsonObject entry;
            entry.insert(QStringLiteral("text"), line);
            entry.insert(QStringLiteral("confidence"), double(it->Confidence(level)) / 100.0);
            entry.insert(QStringLiteral("box"), QJsonArray{double(left) / width, 1.0 - double(bottom) / height,
                                                           double(right - left) / width, boxHeight});
            lines.append(entry);
        } while (it->Next(level));
        m_api->Clear();
        return lines;
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::string m_language;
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
