#pragma once

#include "Tessary/ui/navigation/DesktopMenuCommand.h"

#include <QWidget>

#include <functional>

namespace tessary {

// Tells the menu that a target's commands changed, a target came or went, or a composition started or ended.
class DesktopMenuTargetChanges : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// An invisible widget a screen places to say which menu commands it handles now and what it does with them.
class DesktopMenuTarget : public QWidget {
    Q_OBJECT
public:
    explicit DesktopMenuTarget(QWidget* parent = nullptr);
    ~DesktopMenuTarget() override;

    DesktopMenuCommandSet enabledCommands() const { return enabled_; }
    void setEnabledCommands(const DesktopMenuCommandSet& enabled);
    void setPerform(std::function<void(DesktopMenuCommand)> perform) { perform_ = std::move(perform); }
    void perform(DesktopMenuCommand command) const;

    // Every live target, in no meaningful order.
    static QList<DesktopMenuTarget*> registry();
    // The first target in the key window that handles the command; a modal dialog over the window disables it.
    static DesktopMenuTarget* active(DesktopMenuCommand command, const QWidget* keyWindow);
    // Whether the focused text input inside the window holds an unfinished input-method composition.
    static bool hasMarkedText(const QWidget* window);

    // Emitted when any target's commands change or a target comes or goes.
    static DesktopMenuTargetChanges* changes();

signals:
    void commandsChanged();

private:
    DesktopMenuCommandSet enabled_;
    std::function<void(DesktopMenuCommand)> perform_;
};

} // namespace tessary
