/*
 * Tracks which owners have unsaved edits and which are saving, in two independent sets with a
 * change signal each. The whole-set setters stay silent when nothing differs, while update and
 * release always emit both signals. An owner stays listed until it is updated with false,
 * released, or left out of a newly assigned set.
 */
#include "Tessary/ui/kit/MiniDesignExitProtection.h"

#include "TessaryCore/base/WidgetEnvironment.h"

namespace tessary {

namespace {

constexpr const char* kExitProperty = "tessary.miniDesignExitProtection";

void mark(QSet<QString>& set, const QString& owner, bool member)
{
    if (member)
        set.insert(owner);
    else
        set.remove(owner);
}

} // namespace

void MiniDesignExitProtection::setDirtyOwners(const QSet<QString>& owners)
{
    if (owners == dirtyOwners_)
        return;
    dirtyOwners_ = owners;
    emit dirtyOwnersChanged();
}

void MiniDesignExitProtection::setBusyOwners(const QSet<QString>& owners)
{
    if (owners == busyOwners_)
        return;
    busyOwners_ = owners;
    emit busyOwnersChanged();
}

void MiniDesignExitProtection::update(const QString& owner, bool dirty, bool busy)
{
    // The sets change one after the other, so a directly connected dirtyOwnersChanged slot still
    // sees the previous busy set.
    mark(dirtyOwners_, owner, dirty);
    emit dirtyOwnersChanged();
    mark(busyOwners_, owner, busy);
    emit busyOwnersChanged();
}

void MiniDesignExitProtection::release(const QString& owner)
{
    dirtyOwners_.remove(owner);
    emit dirtyOwnersChanged();
    busyOwners_.remove(owner);
    emit busyOwnersChanged();
}

void MiniDesignExitProtection::install(QObject* host)
{
    environment::put(host, kExitProperty, this);
}

MiniDesignExitProtection* MiniDesignExitProtection::find(const QObject* widget)
{
    return environment::find<MiniDesignExitProtection>(widget, kExitProperty);
}

} // namespace tessary
