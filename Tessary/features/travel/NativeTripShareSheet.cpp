/*
 * Saves a prepared itinerary where the user chooses, through one non-blocking file dialog. A PDF
 * path in the presentation picks the mode: with one, the finished PDF is copied to the chosen
 * file; without one, the text goes to the clipboard at once and the page images are encoded as PNG
 * after the choice. The dialog's signals drive the rest, so the handlers hold their own copies of
 * what they need, and the PDF has to stay at its temporary path until the choice is made.
 */
#include "Tessary/features/travel/NativeTripShareSheet.h"

#include "Tessary/platform/Pasteboard.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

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
    // completeBaseName cuts at the last dot, so "Trip AB12.png" gives "Trip AB12" and the
    // extension is put on anew. With two images the files are "Trip AB12-1.png" and "Trip
    // AB12-2.png", both in the chosen path's folder.
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("Itinerary") : info.completeBaseName();
    QStringList paths;
    for (size_t i = 0; i < count; ++i)
        paths << info.dir().filePath(count == 1 ? base + QStringLiteral(".png")
                                                : QStringLiteral("%1-%2.png").arg(base).arg(i + 1));
    return paths;
}

QString NativeTripShareSheet::startFolder()
{
    // The platform can name a documents folder that does not exist, hence the check on disk.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString NativeTripShareSheet::fileName(const QString& name, const QString& suffix)
{
    QString safe;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.')
            safe += c;
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    // The cut to 120 comes before the suffix is added, so a long name does not cost the file its
    // extension.
    safe = safe.trimmed().left(120);
    return (safe.isEmpty() ? QStringLiteral("Itinerary") : safe) + suffix;
}

QFileDialog* NativeTripShareSheet::run(QWidget* anchor, const NativeTripSharePresentation& presentation,
                                       Pasteboard& pasteboard, const QString& name,
                                       std::function<void(const QString&)> said, std::function<void()> finished)
{
    auto once = std::make_shared<std::function<void()>>(std::move(finished));
    // The callback is swapped for an empty one before it runs, so a second call, even from inside
    // the callback, finds nothing to do. The shared pointer makes copies of this lambda share that
    // state.
    auto finish = [once] {
        if (auto f = std::exchange(*once, {}))
            f();
    };
    const bool pdf = presentation.pdfPath.has_value();
    // The copy does not wait for the dialog: a cancelled save still leaves the text on the
    // clipboard, which is why the messages about the images open with "Itinerary copied."
    if (!pdf) {
        pasteboard.setText(presentation.text, false);
        said(QStringLiteral("Itinerary copied."));
    }
    auto* dialog = new QFileDialog(
        anchor->window(), pdf ? QStringLiteral("Save as PDF") : QStringLiteral("Save itinerary images"),
        QDir(startFolder()).filePath(fileName(name, pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"))));
    dialog->setObjectName(QStringLiteral("tripShareDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(pdf ? QStringLiteral("PDF documents (*.pdf)") : QStringLiteral("PNG images (*.png)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto where = [](const QString& path) { return QFileInfo(path).absoluteDir().dirName(); };
    if (pdf) {
        const QString source = *presentation.pdfPath;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [source, said, where](const QString& target) {
            QFile in(source);
            const bool saved = in.open(QIODevice::ReadOnly) && PrivateFiles::write(target, in.readAll());
            said(saved ? QStringLiteral("Saved “%1” in %2.").arg(QFileInfo(target).fileName(), where(target))
                       : QStringLiteral("Couldn’t save the itinerary there."));
        });
    } else {
        const std::vector<QImage> images = presentation.images;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [images, said, where](const QString& target) {
            const QStringList paths = imagePaths(target, images.size());
            bool saved = true;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                // `saved` stands last so that a failed page does not short-circuit the later ones:
                // if page 2 of 3 fails, page 3 is still written and the result stays false.
                saved = images[size_t(i)].save(&buffer, "PNG") && PrivateFiles::write(paths[i], bytes) && saved;
            }
            if (!saved)
                said(QStringLiteral("Itinerary copied. Couldn’t save its pictures there."));
            else if (paths.size() == 1)
                said(QStringLiteral("Itinerary copied. Saved “%1” in %2.")
                         .arg(QFileInfo(paths.front()).fileName(), where(target)));
            else
                said(QStringLiteral("Itinerary copied. Saved %1 pictures in %2.").arg(paths.size()).arg(where(target)));
        });
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [finish](int) { finish(); });
    KitKeyboardReturn::watch(dialog);
    dialog->open();
    return dialog;
}

} // namespace tessary
