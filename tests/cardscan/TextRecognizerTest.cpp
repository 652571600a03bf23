// The Tesseract helper's protocol, its budget and its caps, against stand-in programs and the real helper.
#include "CardScanKit/CameraService/CardScanParts.h"
#include "CardScanKit/CameraService/TextRecognizer.h"

#include "tests/support/Wait.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A white frame, 64 by 32 unless told otherwise, with every other request field at its default, so
// a test changes only what it is about.
RecognitionRequest greyFrame(int width = 64, int height = 32)
{
    RecognitionRequest request;
    request.grey = QImage(width, height, QImage::Format_Grayscale8);
    request.grey.fill(255);
    return request;
}

// What one request came back with. `done` is kept apart from `lines` because an empty `lines` is
// itself a result: the request failed.
struct Answer {
    bool done = false;
    std::optional<std::vector<OCRLine>> lines;
};

// The callback keeps a reference to `answer` and writes to it later, so the Answer has to outlive
// the request. Each test therefore waits for `done` before it reads `lines`.
TextRecognizer::Done into(Answer& answer)
{
    return [&answer](std::optional<std::vector<OCRLine>> lines) {
        answer.done = true;
        answer.lines = std::move(lines);
    };
}

} // namespace

TEST(TextRecognizer, FramesAnswersAndLanguages)
{
    const QByteArray frame = TesseractHelper::encodeFrame(greyFrame(5, 3));
    // The last 15 bytes are the 5 × 3 pixels alone. QImage pads each row to a multiple of four
    // bytes, 8 for this width, so sending its buffer as it is would give 24.
    ASSERT_EQ(frame.size(), 32 + 3 + 15);
    EXPECT_EQ(frame.left(4), QByteArray("CSF1"));
    // A frame 5000 pixels wide is refused by encoding to nothing, not by being scaled or cut.
    EXPECT_TRUE(TesseractHelper::encodeFrame(greyFrame(5000, 10)).isEmpty());

    // Of three lines one survives a threshold of 0.5: "x" falls to its confidence of 0.2, and the
    // last to its text being a number, although its confidence is 1. A bad entry is skipped
    // without failing the whole answer.
    const auto lines = TesseractHelper::decodeAnswer(
        R"({"lines":[{"text":"4242","confidence":0.9,"box":[0.1,0.2,0.3,0.1]},{"text":"x","confidence":0.2,"box":[0,0,1,1]},{"text":7,"confidence":1,"box":[0,0,1,1]}]})",
        0.5);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].text, QStringLiteral("4242"));
    // Left is taken over from the box as 0.1, while top is converted on the way and comes out as
    // 0.7.
    EXPECT_NEAR((*lines)[0].top, 0.7, 1e-9);
    EXPECT_DOUBLE_EQ((*lines)[0].left, 0.1);
    EXPECT_FALSE(TesseractHelper::decodeAnswer(R"({"error":"languages unavailable"})", 0));
    EXPECT_FALSE(TesseractHelper::decodeAnswer("not json", 0));

    EXPECT_EQ(tesseractLanguages({QStringLiteral("en-US")}), QStringLiteral("eng"));
    // Both English tags map to "eng", which is named once, and the order of first mention is kept.
    // An unknown language adds nothing, so "xx" alone gives an empty string.
    EXPECT_EQ(tesseractLanguages({QStringLiteral("fr-FR"), QStringLiteral("en"), QStringLiteral("en-GB")}),
              QStringLiteral("fra+eng"));
    EXPECT_EQ(tesseractLanguages({QStringLiteral("xx")}), QString());
}

TEST(TextRecognizer, AHelperThatNeverAnswersIsEndedAtItsBudget)
{
    // `cat` swallows the frame and writes nothing, so only the budget can end this request.
    TesseractHelper silent(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat > /dev/null")}, 200);
    Answer first;
    silent.recognise(greyFrame(), into(first));
    ASSERT_TRUE(test::waitUntil([&] { return first.done; }));
    EXPECT_FALSE(first.lines);
    Answer second;
    silent.recognise(greyFrame(), into(second));
    ASSERT_TRUE(test::waitUntil([&] { return second.done; }));
    // Running out of budget costs the helper its process, and the second request had to start
    // another.
    EXPECT_EQ(silent.starts(), 2);

    // An answer that grows past its cap without ending is cut off, not read.
    TesseractHelper endless(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("yes | tr -d '\\n'")}, 30000);
    // `tr` strips the newlines, so the output is one line of "y" without an end. The budget of
    // 30000 is generous so that the cap, not the time, stops it.
    Answer flooded;
    endless.recognise(greyFrame(), into(flooded));
    ASSERT_TRUE(test::waitUntil([&] { return flooded.done; }));
    EXPECT_FALSE(flooded.lines);

    TesseractHelper missing(QStringLiteral("/nonexistent/cardscan-ocr"));
    Answer none;
    // A program that cannot be started still calls back, with no lines, so a caller is never left
    // waiting.
    missing.recognise(greyFrame(), into(none));
    ASSERT_TRUE(test::waitUntil([&] { return none.done; }));
    EXPECT_FALSE(none.lines);
}

TEST(TextRecognizer, TheHelperReadsACardAndRefusesAMalformedFrame)
{
    const QString program = CardScanParts::recognizerProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the helper is not built";
    // A card's number at a size the recogniser reads as it is, and as a card held close shows it,
    // its glyphs so tall that read as they are its first "4" comes out an "A".
    const auto drawn = [](QSize frame, int pixels, QPoint at) {
        // `at` is where the text's baseline begins, not its top left corner. The size is set in
        // pixels, so the glyphs do not depend on the screen's resolution.
        RecognitionRequest request = greyFrame(frame.width(), frame.height());
        QPainter painter(&request.grey);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(pixels);
        painter.setFont(mono);
        painter.setPen(Qt::black);
        painter.drawText(at, QStringLiteral("4242 4242 4242 4242"));
        return request;
    };
    TesseractHelper helper(program);
    struct Case {
        int pixels;
        QSize frame;
        QPoint at;
    };
    const Case cases[] = {{40, {640, 200}, {40, 110}}, {96, {1280, 300}, {20, 190}}, {110, {1320, 320}, {20, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        Answer answer;
        helper.recognise(drawn(c.frame, c.pixels, c.at), into(answer));
        ASSERT_TRUE(test::waitUntil([&] { return answer.done; }));
        ASSERT_TRUE(answer.lines);
        ASSERT_EQ(answer.lines->size(), 1u);
        EXPECT_EQ((*answer.lines)[0].text, QStringLiteral("4242 4242 4242 4242"));
        EXPECT_GT((*answer.lines)[0].top, 0.2);
        EXPECT_LT((*answer.lines)[0].top, 0.5);
    }
    RecognitionRequest request = drawn(cases[0].frame, cases[0].pixels, cases[0].at);

    // Text smaller than the minimum height is left out.
    request.minimumTextHeight = 0.5f;
    Answer small;
    helper.recognise(request, into(small));
    ASSERT_TRUE(test::waitUntil([&] { return small.done; }));
    // The font's 40 pixels are 0.2 of the frame's 200, under the minimum of 0.5. An empty list is
    // still an answer, unlike the missing list of a failure.
    ASSERT_TRUE(small.lines);
    EXPECT_TRUE(small.lines->empty());
    // Three cards and this request were answered by a single process.
    EXPECT_EQ(helper.starts(), 1);

    // The minimum height still stands, so a request that was read would give an empty list. The
    // missing list shows that this language name was refused.
    request.languages = QStringLiteral("../../etc");
    Answer refused;
    helper.recognise(request, into(refused));
    ASSERT_TRUE(test::waitUntil([&] { return refused.done; }));
    EXPECT_FALSE(refused.lines);
}
