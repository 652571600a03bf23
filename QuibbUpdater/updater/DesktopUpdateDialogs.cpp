#include "QuibbUpdater/updater/DesktopUpdateDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessary {

namespace {

QMessageBox* box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    auto* message = new QMessageBox(icon, QStringLiteral("Software Update"), title);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setTextFormat(Qt::PlainText);
    message->setInformativeText(text);
    return message;
}

} // namespace

void DesktopUpdateDialogs::upToDate(const QString& current)
{
    auto* message = box(QMessageBox::Information, QStringLiteral("Tessary is up to date."),
                        QStringLiteral("Version %1 is the newest available.").arg(current));
    message->open();
}

void DesktopUpdateDialogs::failed(const QString& title, const QString& text)
{
    box(QMessageBox::Warning, title, text)->open();
}

void DesktopUpdateDialogs::offer(const UpdateOffer& offer)
{
    auto* message = box(QMessageBox::Information, QStringLiteral("Tessary %1 is available.").arg(offer.version),
                        QStringLiteral("You have %1. Its package was downloaded and its signature verified; it can be "
                                       "saved to install it yourself.")
                            .arg(offer.current));
    if (!offer.notes.isEmpty())
        message->setDetailedText(offer.notes);
    QPushButton* save = message->addButton(QStringLiteral("Save Package"), QMessageBox::AcceptRole);
    message->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QObject::connect(save, &QPushButton::clicked, [offer] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString path = DesktopUpdateDialogs::save(offer, folder);
        if (path.isEmpty())
            box(QMessageBox::Warning, QStringLiteral("Couldn\u2019t save the package."), folder)->open();
        else
            box(QMessageBox::Information, QStringLiteral("The package was saved."), path)->open();
    });
    message->open();
}

QString DesktopUpdateDialogs::save(const UpdateOffer& offer, const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QFileInfo name(offer.fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            QDir(folder).filePath(n == 1 ? offer.fileName : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (QFileInfo::exists(path))
            continue;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(offer.package) != offer.package.size() || !file.commit())
            return {};
        return path;
    }
    return {};
}

} // namespace tessary
