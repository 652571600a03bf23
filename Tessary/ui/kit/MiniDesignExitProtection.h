#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace tessary {

// Where editors inside a mini-app modal announce unsaved edits and running saves, by owner identifier.
// Main thread only.
class MiniDesignExitProtection : public QObject {
    Q_OBJECT
public:
    explicit MiniDesignExitProtection(QObject* parent = nullptr) : QObject(parent) { }

    const QSet<QString>& dirtyOwners() const { return dirtyOwners_; }
    const QSet<QString>& busyOwners() const { return busyOwners_; }
    // Assigning a set equal to the current one notifies nobody.
    void setDirtyOwners(const QSet<QString>& owners);
    void setBusyOwners(const QSet<QString>& owners);

    // Records both flags for the owner; each set is told of its change even when membership stays the same.
    void update(const QString& owner, bool dirty, bool busy);
    // Forgets the owner in both sets.
    void release(const QString& owner);

    bool hasUnsavedChanges() const { return !dirtyOwners_.isEmpty(); }
    bool isSaving() const { return !busyOwners_.isEmpty(); }

    // The guard of the modal a widget sits in, or nullptr outside a mini-app modal.
    static MiniDesignExitProtection* find(const QObject* widget);
    // Makes the guard findable from everything under the host (the modal's content).
    void install(QObject* host);

signals:
    void dirtyOwnersChanged();
    void busyOwnersChanged();

private:
    QSet<QString> dirtyOwners_;
    QSet<QString> busyOwners_;
};

} // namespace tessary
