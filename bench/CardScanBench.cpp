// The card scanner's work per analysed frame: the text extraction over 200 recognised lines (it runs
// on the window's thread for every frame, so it must fit in one), and one pass of the Tesseract
// helper over a 1280 × 720 frame of a card (off the window's thread; the throttle keeps it to one at
// a time). Also the records that grow with the user's data: contacts merged page by page at 10,000,
// and a health page of 10,000 records decoded.
#include "CardScanKit/CameraService/CameraService.h"
#include "CardScanKit/CameraService/CardScanParts.h"
#include "CardScanKit/CameraService/TextRecognizer.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"
#include "CardScanKit/CardScanCore/ScanEngine.h"

#include "TessaryCore/contacts/ContactRecords.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include "bench/BenchApplication.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;

std::vector<OCRLine> frameOf(int count)
{
    std::vector<OCRLine> lines;
    for (int i = 0; i < count; ++i) {
        QString text;
        switch (i % 5) {
        case 0: text = QStringLiteral("4242 4242 4242 4242"); break;
        case 1: text = QStringLiteral("VALID THRU 12/27"); break;
        case 2: text = QStringLiteral("ADA LOVELACE"); break;
        case 3: text = QStringLiteral("Customer service 1-800-555-0100"); break;
        default: text = QStringLiteral("Member since 2019 ref 1234567"); break;
        }
        const double top = 0.1 + 0.8 * i / count;
        lines.push_back(OCRLine::fromBox(text, OCRBox{0.1 + 0.01 * (i % 3), 1 - top - 0.03, 0.5, 0.03, false}));
    }
    return lines;
}

void ExtractionOf200Lines(benchmark::State& state)
{
    const auto lines = frameOf(200);
    const ValidationOptions options;
    for (auto _ : state)
        benchmark::DoNotOptimize(CardTextExtractor::extract(lines, options, YearMonth{2025, 6}));
}
BENCHMARK(ExtractionOf200Lines)->Unit(benchmark::kMillisecond);

void EngineFrameOf200Lines(benchmark::State& state)
{
    const auto lines = frameOf(200);
    ScanEngine engine{CardScannerConfiguration()};
    double now = 0;
    for (auto _ : state) {
        now += 0.25;
        engine.process(lines, YearMonth{2025, 6}, now);
        if (engine.outcome())
            engine.reset();
    }
}
BENCHMARK(EngineFrameOf200Lines)->Unit(benchmark::kMillisecond);

void TesseractPassOver720p(benchmark::State& state)
{
    bench::application();
    const QString program = CardScanParts::recognizerProgram();
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("the recognition helper is not built");
        return;
    }
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(0x20, 0x24, 0x2c));
    {
        QPainter painter(&frame);
        painter.fillRect(QRect(424, 180, 432, 288), QColor(0x2a, 0x3b, 0x5c));
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(26);
        painter.setFont(mono);
        painter.setPen(QColor(0xe8, 0xe8, 0xe8));
        painter.drawText(QPoint(448, 320), QStringLiteral("4242 4242 4242 4242"));
        mono.setPixelSize(18);
        painter.setFont(mono);
        painter.drawText(QPoint(520, 380), QStringLiteral("VALID THRU 12/27"));
    }
    const bool whole = state.range(0) == 1;
    // The whole frame, or the part under the guide of an 800 × 600 preview, as the scanner sends it.
    const QRect region =
        whole ? frame.rect() : CameraService::pictureRegion(QRectF(196, 126, 408, 288), QSizeF(800, 600), frame.size());
    RecognitionRequest request;
    request.grey = CameraService::prepared(frame.copy(region), RecognitionLevel::accurate);
    TesseractHelper helper(program);
    const auto once = [&] {
        QEventLoop loop;
        std::optional<std::vector<OCRLine>> lines;
        helper.recognise(request, [&](std::optional<std::vector<OCRLine>> answer) {
            lines = std::move(answer);
            loop.quit();
        });
        loop.exec();
        return lines;
    };
    once(); // the helper starts and loads its model once
    for (auto _ : state)
        benchmark::DoNotOptimize(once());
}
BENCHMARK(TesseractPassOver720p)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

NativeContact contactNumber(int i)
{
    NativeContact c;
    c.id = QString::number(i);
    c.source = NativeContactSource::quibb;
    c.fields.name = QStringLiteral("Contact %1").arg(i);
    return c;
}

// The tenth thousand's page of 100 added to 9,900 loaded contacts.
void ContactPageAppendedTo10000(benchmark::State& state)
{
    std::vector<NativeContact> loaded;
    for (int i = 0; i < 9900; ++i)
        loaded.push_back(contactNumber(i));
    std::vector<NativeContact> page;
    for (int i = 9850; i < 9950; ++i)
        page.push_back(contactNumber(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeContactPage::appending(loaded, page));
}
BENCHMARK(ContactPageAppendedTo10000)->Unit(benchmark::kMillisecond);

void HealthPageOf10000Records(benchmark::State& state)
{
    QJsonArray records;
    for (int i = 0; i < 10000; ++i) {
        records.append(QJsonObject{{"id", QString::number(i)},
                                   {"source_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                   {"family", "quantity"},
                                   {"type_identifier", "HKQuantityTypeIdentifierHeartRate"},
                                   {"start", "2025-03-05T10:00:00Z"},
                                   {"end", "2025-03-05T10:01:00Z"},
                                   {"source", "Watch"},
                                   {"schema_version", 1},
                                   {"payload", QJsonObject{{"value", 72.5}, {"unit", "count/min"}}},
                                   {"metadata", QJsonObject{{"HKMetadataKeyHeartRateMotionContext", 1}}}});
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{"records", records}}).toJson(QJsonDocument::Compact);
    for (auto _ : state)
        benchmark::DoNotOptimize(json::decode<AppleHealthPage>(bytes));
}
BENCHMARK(HealthPageOf10000Records)->Unit(benchmark::kMillisecond);

} // namespace
