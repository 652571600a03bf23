#include "QuibbUpdater/updater/DesktopUpdateDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessary {

namespace {

// A window of its own, opened over none: once it goes, the window that had the keyboard as the check
// began has it again, with the control that had it there, which no window manager may do for it.
QMessageBox* box(QMessageBox::Icon icon, const QString& title, const QString& text, QPointer<QWidget> back)
{
    auto* message = new QMessageBox(icon, QStringLiteral("Software Update"), title);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setTextFormat(Qt::PlainText);
    message->setInformativeText(text);
    QObject::connect(message, &QDialog::finished, message,
                     [back, holder = QPointer<QWidget>(back ? back->focusWidget() : nullptr), message] {
                         // Unless the user went on elsewhere meanwhile, or another of these windows follows.
                         QWidget* active = QApplication::activeWindow();
                         if (!back || !back->isVisible() || (active && active != message))
                             return;
                         back->activateWindow();
                         if (holder && holder->window() == back)
                             holder->setFocus(Qt::OtherFocusReason);
                     });
    return message;
}

// The window the keyboard goes back to: the one that has it now, unless it is one of these windows.
QPointer<QWidget> keyboardWindow()
{
    QWidget* active = QApplication::activeWindow();
    return qobject_cast<QMessageBox*>(active) ? nullptr : active;
}

} // namespace

void DesktopUpdateDialogs::upToDate(const QString& current)
{
    auto* message = box(QMessageBox::Information, QStringLiteral("Tessary is up to date."),
                        QStringLiteral("Version %1 is the newest available.").arg(current), keyboardWindow());
    message->open();
}

void DesktopUpdateDialogs::failed(const QString& title, const QString& text)
{
    box(QMessageBox::Warning, title, text, keyboardWindow())->open();
}

void DesktopUpdateDialogs::offer(const UpdateOffer& offer)
{
    auto* message = box(QMessageBox::Information, QStringLiteral("Tessary %1 is available.").arg(offer.version),
                        QStringLiteral("You have %1. Its package was downloaded and its signature verified; it can be "
                                       "saved to install it yourself.")
                            .arg(offer.current),
                        keyboardWindow());
    if (!offer.notes.isEmpty())
        message->setDetailedText(offer.notes);
    QPushButton* save = message->addButton(QStringLiteral("Save Package"), QMessageBox::AcceptRole);
    message->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    // What the package's save tells goes back where the offer goes.
    QObject::connect(save, &QPushButton::clicked, [offer, back = keyboardWindow()] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString path = DesktopUpdateDialogs::save(offer, folder);
        if (path.isEmpty())
            box(QMessageBox::Warning, QStringLiteral("Couldn\u2019t save the package."), folder, back)->open();
        else
            box(QMessageBox::Information, QStringLiteral("The package was saved."), path, back)->open();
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
