// The status item, its menu and what the menu reaches in the application.
#include "QuibbDictation/controller/DictationController.h"

#include "QuibbDictation/ui/QuilletLogo.h"

#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tessary {

namespace {

using A = RecordingPresentation::MenuAction;

// Written in front of the tooltip by updateStatus() and stripped again by menuWillOpen(), so both
// must use this one constant. A title "Ready" becomes the tooltip "Dictation — Ready" and comes
// back as the header "Ready".
const QString statusPrefix = QStringLiteral("Dictation — ");

} // namespace

void DictationController::updateStatus()
{
    const QString title = model_.menuTitle();
    if (tray_) {
        tray_->setIcon(QuilletLogo::menuBarImage());
        tray_->setToolTip(statusPrefix + title);
    }
    // An open menu is not rebuilt. Its first entry is the header that menuWillOpen() puts there,
    // so retitling that entry keeps it current. An empty menu has no header yet.
    if (menu_ && !menu_->actions().isEmpty())
        menu_->actions().first()->setText(title);
}

void DictationController::menuWillOpen(QMenu* menu)
{
    // Must come first: the header, the detail line and the entries below are all read from state
    // that this call brings up to date.
    refreshPermissions();
    menu->clear();
    QString header = tray_ ? tray_->toolTip() : QString();
    header.replace(statusPrefix, QString());
    // An empty header means there is no tray, where the model's title serves, or a tray whose
    // tooltip has no title yet, where a plain name does.
    if (header.isEmpty())
        header = tray_ ? QStringLiteral("Dictation") : model_.menuTitle();
    menu->addAction(header)->setEnabled(false);
    if (const auto detail = model_.menuDetail())
        menu->addAction(*detail)->setEnabled(false);

    const auto add = [&](const QString& title, auto slot, bool enabled = true) {
        QAction* action = menu->addAction(title);
        connect(action, &QAction::triggered, this, slot);
        action->setEnabled(enabled);
    };
    for (const A entry : model_.menuActions()) {
        switch (entry) {
        case A::setUp:
            add(model_.setupComplete() ? QStringLiteral("Finish Setup…") : QStringLiteral("Set Up Dictation…"),
                [this] { openQuillet(QStringLiteral("app")); });
            break;
        case A::turnOn: add(QStringLiteral("Turn On Dictation"), [this] { setEnabled(true); }); break;
        case A::openMicrophone:
            add(QStringLiteral("Open Microphone Settings…"), [this] { openPrivacy(QStringLiteral("Microphone")); });
            break;
        case A::openAccessibility:
            add(QStringLiteral("Open Accessibility Settings…"),
                [this] { openPrivacy(QStringLiteral("Accessibility")); });
            break;
        case A::startDictation:
            // Enabled only while no take is under way, the same test toggle() makes before it
            // starts one.
            add(
                QStringLiteral("Start Dictation"), [this] { toggle(); }, task_ == TaskKind::none && !authorizing_);
            break;
        case A::finishDictation:
            add(QStringLiteral("Finish Dictation"), [this] {
                // The take may have ended while the menu stood open. Without this check a late
                // click could reach handle() during the next take's authorization and be noted as
                // its release.
                if (recorder_)
                    handle(DictationShortcutState::Action::stop);
            });
            break;
        case A::cancelDictation: add(QStringLiteral("Cancel"), [this] { cancel(true); }); break;
        case A::copyTranscript: add(QStringLiteral("Copy to Clipboard"), [this] { copyLast(); }); break;
        case A::copyLastTranscript: add(QStringLiteral("Copy Last Dictation"), [this] { copyLast(); }); break;
        // toggle() starts a fresh take here, since fail() has already cleared the old one and its
        // audio.
        case A::tryAgain: add(QStringLiteral("Try Again"), [this] { toggle(); }); break;
        }
    }
    menu->addSeparator();
    add(QStringLiteral("Recent Dictations…"), [this] { openQuillet(QStringLiteral("recents")); });
    add(QStringLiteral("Dictation Settings…"), [this] { openQuillet(QStringLiteral("app")); });
    if (model_.enabled())
        add(QStringLiteral("Turn Off Dictation"), [this] { setEnabled(false); });
    add(QStringLiteral("Open Quibb"), [this] { env_.openUrl(QUrl(QStringLiteral("tessaryhq://chat"))); });
    menu->addSeparator();
    add(QStringLiteral("Quit Quibb"), [this] { quit(); });
}

void DictationController::openQuillet(const QString& path)
{
    if (!hostPID_ || !env_.executableOf)
        return;
    // Only the very application that connected, and only while that process still runs it.
    const auto executable = env_.executableOf(*hostPID_);
    if (!executable || *executable != QFileInfo(env_.expectedPeer).canonicalFilePath())
        return;
    // Strict parsing turns a malformed path into an invalid link, which is dropped; a path with a
    // bare space, for example, launches nothing.
    const QUrl link(QStringLiteral("tessaryhq://quillet/") + path, QUrl::StrictMode);
    if (!link.isValid())
        return;
    // The link is handed to the verified executable as an argument, so the desktop's own choice of
    // handler for the scheme plays no part.
    env_.launch(*executable, {link.toString(QUrl::FullyEncoded)});
}

void DictationController::openPrivacy(const QString& section)
{
    // The desktop has no privacy panes: accessibility is a session switch we can flip, and the
    // microphone is whatever input exists.
    if (section == u"Accessibility")
        env_.requestTrust();
    // Runs for either section, so the model reflects a permission that has just changed.
    refreshPermissions();
}

void DictationController::quit()
{
    // Comes before the application is ended, while the connection can still carry the message that
    // the take is finished. It also deletes the recording.
    cancel(true);
    if (hostPID_ && env_.executableOf) {
        // The executable is looked up again because a process id can be reused after its process
        // exits; on a mismatch only the helper quits.
        const auto executable = env_.executableOf(*hostPID_);
        if (executable && *executable == QFileInfo(env_.expectedPeer).canonicalFilePath())
            env_.terminate(*hostPID_);
    }
    env_.quit();
}

} // namespace tessary
