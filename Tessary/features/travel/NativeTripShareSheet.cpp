#include "Tessary/features/travel/NativeTripShareSheet.h"

#include "Tessary/platform/Pasteboard.h"
#include "TessaryCore/base/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace tessary {

QStringList NativeTripShareSheet::imagePaths(const QString& chosen, size_t count)
{
    const QFileInfo info(chosen);
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("Itinerary") : info.completeBaseName();
    QStringList paths;
    for (size_t i = 0; i < count; ++i)
        paths << info.dir().filePath(count == 1 ? base + QStringLiteral(".png")
                                                : QStringLiteral("%1-%2.png").arg(base).arg(i + 1));
    return paths;
}

QFileDialog* NativeTripShareSheet::run(QWidget* anchor, const NativeTripSharePresentation& presentation,
                                       Pasteboard& pasteboard, std::function<void()> finished)
{
    auto once = std::make_shared<std::function<void()>>(std::move(finished));
    auto finish = [once] {
        if (auto f = std::exchange(*once, {}))
            f();
    };
    const bool pdf = presentation.pdfPath.has_value();
    if (!pdf)
        pasteboard.setText(presentation.text, false);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog =
        new QFileDialog(anchor->window(), pdf ? QStringLiteral("Save as PDF") : QStringLiteral("Save itinerary images"),
                        QDir(folder).filePath(pdf ? QStringLiteral("Itinerary.pdf") : QStringLiteral("Itinerary.png")));
    dialog->setObjectName(QStringLiteral("tripShareDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(pdf ? QStringLiteral("PDF documents (*.pdf)") : QStringLiteral("PNG images (*.png)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (pdf) {
        const QString source = *presentation.pdfPath;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [source](const QString& target) {
            QFile in(source);
            if (in.open(QIODevice::ReadOnly))
                PrivateFiles::write(target, in.readAll());
        });
    } else {
        const std::vector<QImage> images = presentation.images;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [images](const QString& target) {
            const QStringList paths = imagePaths(target, images.size());
            for (qsizetype i = 0; i < paths.size(); ++i) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                images[size_t(i)].save(&buffer, "PNG");
                PrivateFiles::write(paths[i], bytes);
            }
        });
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [finish](int) { finish(); });
    dialog->open();
    return dialog;
}

} // namespace tessary
