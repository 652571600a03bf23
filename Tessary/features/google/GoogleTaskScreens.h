#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/GoogleTaskStores.h"

#include <QObject>

#include <memory>

namespace tessary {

class TaskParentScreen;

// A task's page reads its task again on each appearance; leaving the page drops that read. The
// page owns the screen.
class TaskDetailScreen : public MiniAppScreen {
    Q_OBJECT
public:
    TaskDetailScreen(GoogleCommunicationClient& client, QString listID,
                     std::shared_ptr<NativeGoogleTaskControl> control, QString token,
                     GoogleTaskDetailStore::TokenSource tokens, GoogleParentTaskStore::ControlFor controlFor,
                     DeviceCalendar device, QObject* parent = nullptr);

    GoogleTaskDetailStore& store() { return store_; }

    QString readKey() const override { return store_.control()->task().id; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

    // "Try again" under the task.
    void readAgain();
    // The page behind "View parent task", for that page to own.
    TaskParentScreen* openParent(const QString& id) const;

private:
    GoogleCommunicationClient& client_;
    GoogleTaskDetailStore::TokenSource tokens_;
    GoogleParentTaskStore::ControlFor controlFor_;
    DeviceCalendar device_;
    GoogleTaskDetailStore store_;
};

// The parent task's page reads the parent on each appearance.
class TaskParentScreen : public MiniAppScreen {
    Q_OBJECT
public:
    TaskParentScreen(GoogleCommunicationClient& client, QString listID, QString id, QString token,
                     GoogleParentTaskStore::TokenSource tokens, GoogleParentTaskStore::ControlFor controlFor,
                     DeviceCalendar device, QObject* parent = nullptr);

    GoogleParentTaskStore& store() { return store_; }

    QString readKey() const override { return id_; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

    // "Try again" while the parent is not read.
    void readAgain();
    // The parent's own task page, once the parent is read.
    TaskDetailScreen* openDetail() const;

private:
    GoogleCommunicationClient& client_;
    QString listID_;
    QString id_;
    QString token_;
    GoogleParentTaskStore::TokenSource tokens_;
    GoogleParentTaskStore::ControlFor controlFor_;
    DeviceCalendar device_;
    GoogleParentTaskStore store_;
};

// The tasks of one list, read once the screen is made unless they were read already; further pages
// at its end. The list's view owns the screen.
class TaskCollectionScreen : public QObject {
    Q_OBJECT
public:
    TaskCollectionScreen(GoogleCommunicationClient& client, NativeGoogleTaskList list, QString token,
                         GoogleTaskCollectionStore::TokenSource tokens, QObject* parent = nullptr);

    GoogleTaskCollectionStore& store() { return store_; }

    // "Try again" and the return to the foreground.
    void readAgain();
    // The next page, once the progress row is in view.
    void more();
    // The page of a task of this list: it shares the list's controls.
    TaskDetailScreen* openTask(std::shared_ptr<NativeGoogleTaskControl> control, DeviceCalendar device);

private:
    GoogleCommunicationClient& client_;
    GoogleTaskCollectionStore::TokenSource tokens_;
    GoogleTaskCollectionStore store_;
};

// The task lists of the Tasks screen, read when its page first shows and again when the mini app
// comes back; the chosen list's tasks. The page owns the screen.
class TaskListsScreen : public MiniAppScreen {
    Q_OBJECT
public:
    TaskListsScreen(GoogleCommunicationClient& client, QString token, GoogleTaskListsStore::TokenSource tokens,
                    QObject* parent = nullptr);

    GoogleTaskListsStore& store() { return store_; }

    QString readKey() const override { return token_; }
    bool hasRead(const QString&) const override { return store_.loaded(); }
    void read(bool again, CancellationToken cancel) override;

    // "Refresh task lists" and "Try again".
    void readAgain();
    // The next page of lists, once the chooser's progress row is in view.
    void more();
    // The tasks of `list`, for its view to own.
    TaskCollectionScreen* openList(const NativeGoogleTaskList& list) const;

private:
    GoogleCommunicationClient& client_;
    QString token_;
    GoogleTaskListsStore::TokenSource tokens_;
    GoogleTaskListsStore store_;
};

} // namespace tessary
