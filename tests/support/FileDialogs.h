#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace tessary::test {

// Chooses files in Qt's own file dialog as a user does: opens their folder, waits until it lists them,
// enters their names in the name field (quoted when there are several) and presses the dialog's Open
// button. False when the folder never lists them or there is no name field or enabled Open button.
inline bool chooseInDialog(QFileDialog* dialog, const QStringList& paths)
{
    if (!dialog || paths.isEmpty())
        return false;
    const QString folder = QFileInfo(paths.first()).absolutePath();
    dialog->setDirectory(folder);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    auto* listing = dialog->findChild<QFileSystemModel*>();
    if (!name || !buttons || !listing)
        return false;
    // The dialog lists a folder on a thread of its own; names typed before that match nothing.
    const auto listed = [&] {
        for (const QString& path : paths)
            if (!listing->index(QDir::cleanPath(path)).isValid())
                return false;
        return true;
    };
    for (QDeadlineTimer limit(30000); !listed();) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QString typed;
    for (const QString& path : paths) {
        const QString file = QFileInfo(path).fileName();
        typed += paths.size() == 1 ? file : QStringLiteral("\"%1\" ").arg(file);
    }
    // Pasted rather than typed key by key: the field's completer swallows a leading quote mark.
    // Into the field as a click puts it: focused, so the dialog drops whatever else was selected.
    QApplication::setActiveWindow(dialog);
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    name->clear();
    name->insert(typed.trimmed());
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    if (!open || !open->isEnabled())
        return false;
    QTest::mouseClick(open, Qt::LeftButton);
    return true;
}

} // namespace tessary::test
