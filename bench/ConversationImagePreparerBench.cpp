// Preparing a 4000 x 3000 noisy camera photo for upload: one decode, then the size and quality
// ladder until the JPEG fits 3 MiB. Reports the encodes each preparation needed.
#include "Tessary/platform/media/ConversationImagePreparer.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A photo-like picture: a smooth gradient under strong per-pixel noise, saved as a camera would.
const QByteArray& noisyPhoto()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint32 noise = random.generate();
                const int r = std::clamp(x * 255 / 4000 + int(noise & 0x7F) - 64, 0, 255);
                const int g = std::clamp(y * 255 / 3000 + int((noise >> 8) & 0x7F) - 64, 0, 255);
                const int b = std::clamp(128 + int((noise >> 16) & 0x7F) - 64, 0, 255);
                line[x] = qRgb(r, g, b);
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        writer.write(image);
        return jpeg;
    }();
    return bytes;
}

void BM_PrepareNoisyPhoto(benchmark::State& state)
{
    const QByteArray& photo = noisyPhoto();
    tessary::ConversationImagePreparer::Work work;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto outcome = tessary::ConversationImagePreparer::prepareData(photo);
        if (!outcome.image) {
            state.SkipWithError("the photo could not be prepared");
            return;
        }
        work = outcome.work;
        bytes = outcome.image->data.size();
        benchmark::DoNotOptimize(outcome.image->data.data());
    }
    state.counters["source_MB"] = double(photo.size()) / 1e6;
    state.counters["decodes"] = work.decodes;
    state.counters["renders"] = work.renders;
    state.counters["encodes"] = work.encodes;
    state.counters["result_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_PrepareNoisyPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
