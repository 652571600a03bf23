// The status item, its menu and what the menu reaches in the application.
#include "QuibbDictation/controller/DictationController.h"

#include "QuibbDictation/ui/QuilletLogo.h"

#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tessary {

namespace {

using A = RecordingPresentation::MenuAction;

const QString statusPrefix = QStringLiteral("Dictation — ");

} // namespace

void DictationController::updateStatus()
{
    const QString title = m_model.menuTitle();
    if (m_tray) {
        m_tray->setIcon(QuilletLogo::menuBarImage());
        m_tray->setToolTip(statusPrefix + title);
    }
    if (m_menu && !m_menu->actions().isEmpty())
        m_menu->actions().first()->setText(title);
}

void DictationController::menuWillOpen(QMenu* menu)
{
    refreshPermissions();
    menu->clear();
    QString header = m_tray ? m_tray->toolTip() : QString();
    header.replace(statusPrefix, QString());
    if (header.isEmpty())
        header = m_tray ? QStringLiteral("Dictation") : m_model.menuTitle();
    menu->addAction(header)->setEnabled(false);
    if (const auto detail = m_model.menuDetail())
        menu->addAction(*detail)->setEnabled(false);

    const auto add = [&](const QString& title, auto slot, bool enabled = true) {
        QAction* action = menu->addAction(title);
        connect(action, &QAction::triggered, this, slot);
        action->setEnabled(enabled);
    };
    for (const A entry : m_model.menuActions()) {
        switch (entry) {
        case A::setUp:
            add(m_model.setupComplete() ? QStringLiteral("Finish Setup…") : QStringLiteral("Set Up Dictation…"),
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
            add(
                QStringLiteral("Start Dictation"), [this] { toggle(); }, m_task == TaskKind::none && !m_authorizing);
            break;
        case A::finishDictation:
            add(QStringLiteral("Finish Dictation"), [this] {
                if (m_recorder)
                    handle(DictationShortcutState::Action::stop);
            });
            break;
        case A::cancelDictation: add(QStringLiteral("Cancel"), [this] { cancel(true); }); break;
        case A::copyTranscript: add(QStringLiteral("Copy to Clipboard"), [this] { copyLast(); }); break;
        case A::copyLastTranscript: add(QStringLiteral("Copy Last Dictation"), [this] { copyLast(); }); break;
        case A::tryAgain: add(QStringLiteral("Try Again"), [this] { toggle(); }); break;
        }
    }
    menu->addSeparator();
    add(QStringLiteral("Recent Dictations…"), [this] { openQuillet(QStringLiteral("recents")); });
    add(QStringLiteral("Dictation Settings…"), [this] { openQuillet(QStringLiteral("app")); });
    if (m_model.enabled())
        add(QStringLiteral("Turn Off Dictation"), [this] { setEnabled(false); });
    add(QStringLiteral("Open Quibb"), [this] { m_env.openUrl(QUrl(QStringLiteral("tessaryhq://chat"))); });
    menu->addSeparator();
    add(QStringLiteral("Quit Quibb"), [this] { quit(); });
}

void DictationController::openQuillet(const QString& path)
{
    if (!m_hostPID || !m_env.executableOf)
        return;
    // Only the very application that connected, and only while that process still runs it.
    const auto executable = m_env.executableOf(*m_hostPID);
    if (!executable || *executable != QFileInfo(m_env.expectedPeer).canonicalFilePath())
        return;
    const QUrl link(QStringLiteral("tessaryhq://quillet/") + path, QUrl::StrictMode);
    if (!link.isValid())
        return;
    m_env.launch(*executable, {link.toString(QUrl::FullyEncoded)});
}

void DictationController::openPrivacy(const QString& section)
{
    // The desktop has no privacy panes: accessibility is a session switch we can flip, and the
    // microphone is whatever input exists.
    if (section == u"Accessibility")
        m_env.requestTrust();
    refreshPermissions();
}

void DictationController::quit()
{
    cancel(true);
    if (m_hostPID && m_env.executableOf) {
        const auto executable = m_env.executableOf(*m_hostPID);
        if (executable && *executable == QFileInfo(m_env.expectedPeer).canonicalFilePath())
            m_env.terminate(*m_hostPID);
    }
    m_env.quit();
}

} // namespace tessary
