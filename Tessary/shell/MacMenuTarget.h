#pragma once

#include "Tessary/shell/MacMenuCommand.h"

#include <QWidget>

#include <functional>

namespace tessary {

// Tells the menu that a target's commands changed, a target came or went, or a composition started or ended.
class MacMenuTargetChanges : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// An invisible widget a screen places to say which menu commands it handles now and what it does with them.
class MacMenuTarget : public QWidget {
    Q_OBJECT
public:
    explicit MacMenuTarget(QWidget* parent = nullptr);
    ~MacMenuTarget() override;

    MacMenuCommandSet enabledCommands() const { return enabled_; }
    void setEnabledCommands(const MacMenuCommandSet& enabled);
    void setPerform(std::function<void(MacMenuCommand)> perform) { perform_ = std::move(perform); }
    void perform(MacMenuCommand command) const;

    // Every live target, in no meaningful order.
    static QList<MacMenuTarget*> registry();
    // The first target in the key window that handles the command; a modal dialog over the window disables it.
    static MacMenuTarget* active(MacMenuCommand command, const QWidget* keyWindow);
    // Whether the focused text input inside the window holds an unfinished input-method composition.
    static bool hasMarkedText(const QWidget* window);

    // Emitted when any target's commands change or a target comes or goes.
    static MacMenuTargetChanges* changes();

signals:
    void commandsChanged();

private:
    MacMenuCommandSet enabled_;
    std::function<void(MacMenuCommand)> perform_;
};

} // namespace tessary
