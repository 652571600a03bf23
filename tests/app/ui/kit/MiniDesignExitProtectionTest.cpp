/*
 * Checks a guard that keeps two sets of owner names, one for unsaved changes and one for saves in
 * progress. Editors report through update and leave through release, and the yes-or-no questions
 * are answered from the sets. The last test covers how an editor finds its guard through its
 * parent widgets.
 */
#include "Tessary/ui/kit/MiniDesignExitProtection.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessary;

namespace {
const QString kUsername = QStringLiteral("username");
const QString kAssistant = QStringLiteral("assistant");
} // namespace

TEST(MiniDesignExitProtection, UpdateRecordsBothFlagsAndNotifiesEveryCall)
{
    MiniDesignExitProtection guard;
    int dirty = 0, busy = 0;
    QObject::connect(&guard, &MiniDesignExitProtection::dirtyOwnersChanged, [&dirty] { ++dirty; });
    QObject::connect(&guard, &MiniDesignExitProtection::busyOwnersChanged, [&busy] { ++busy; });

    // Update signals on each call without comparing, so two identical calls give a count of 2 for
    // both signals while the set still holds one name.
    guard.update(kAssistant, true, true);
    guard.update(kAssistant, true, true);
    EXPECT_EQ(guard.dirtyOwners(), QSet<QString>{kAssistant});
    EXPECT_TRUE(guard.isSaving());
    EXPECT_EQ(dirty, 2); // told twice even though membership stayed
    EXPECT_EQ(busy, 2);

    guard.update(kAssistant, false, false);
    EXPECT_FALSE(guard.hasUnsavedChanges());
    EXPECT_FALSE(guard.isSaving());
}

TEST(MiniDesignExitProtection, OwnersClearIndependentlyAndReleaseForgetsShared)
{
    MiniDesignExitProtection guard;
    guard.update(kUsername, true, false);
    guard.update(kAssistant, true, false);
    guard.update(kUsername, false, false);
    EXPECT_TRUE(guard.hasUnsavedChanges()); // still dirty until both clear
    guard.release(kAssistant);
    EXPECT_FALSE(guard.hasUnsavedChanges());

    // Two editors sharing one owner: the first release clears it for both.
    guard.update(kAssistant, true, true);
    // One release takes the name out of both sets, the dirty and the busy one.
    guard.release(kAssistant);
    EXPECT_TRUE(guard.dirtyOwners().isEmpty());
    EXPECT_TRUE(guard.busyOwners().isEmpty());

    // Releasing a name that was never reported is allowed and leaves the sets empty.
    guard.release(QStringLiteral("never"));
    EXPECT_TRUE(guard.dirtyOwners().isEmpty());
}

TEST(MiniDesignExitProtection, AssigningAnEqualSetNotifiesNobody)
{
    MiniDesignExitProtection guard;
    int dirty = 0;
    QObject::connect(&guard, &MiniDesignExitProtection::dirtyOwnersChanged, [&dirty] { ++dirty; });
    // Unlike update, the setter compares with the current set, so the second, equal assignment
    // sends no signal.
    guard.setDirtyOwners({kUsername});
    guard.setDirtyOwners({kUsername});
    EXPECT_EQ(dirty, 1);
}

TEST(MiniDesignExitProtection, EditorsFindTheGuardOfTheirModalOnly)
{
    QWidget modal;
    // The editor sits two levels below the modal, so the lookup has to climb past the direct
    // parent.
    auto* editor = new QWidget(new QWidget(&modal));
    QWidget outside;
    MiniDesignExitProtection guard;
    guard.install(&modal);
    EXPECT_EQ(MiniDesignExitProtection::find(editor), &guard);
    EXPECT_EQ(MiniDesignExitProtection::find(&outside), nullptr);
}
