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

#include <functional>

namespace tessary::test {

// The file dialog named `name` under `parent` that `open` makes. A dialog closed by an earlier choice
// stays, hidden, until the event loop deletes it; when that choice was taken in without the loop
// running, it still answers to the same name, and what it kept selected turns Open into entering
// its folder.
inline QFileDialog* openedDialog(QObject* parent, const QString& name, const std::function<void()>& open)
{
    const QList<QFileDialog*> before = parent->findChildren<QFileDialog*>(name);
    open();
    for (QFileDialog* dialog : parent->findChildren<QFileDialog*>(name))
        if (!before.contains(dialog))
            return dialog;
    return nullptr;
}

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
