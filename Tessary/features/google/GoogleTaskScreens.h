#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/NativeGoogleTasksModel.h"

#include <QObject>

#include <memory>

namespace tessary {

class TaskParentScreen;

// A task's page reads its task again on each appearance; leaving the page drops that read. The
// page owns the screen.
class TaskDetailScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    TaskDetailScreen(GoogleCommunicationClient& client, QString listID,
                     std::shared_ptr<NativeGoogleTaskControl> control, QString token,
                     NativeGoogleTaskDetailModel::TokenSource tokens,
                     NativeGoogleParentTaskModel::ControlFor controlFor, DeviceCalendar device,
                     QObject* parent = nullptr);

    NativeGoogleTaskDetailModel& store() { return store_; }

    QString readKey() const override { return store_.control()->task().id; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

    // "Try again" under the task.
    void readAgain();
    // The page behind "View parent task", for that page to own.
    TaskParentScreen* openParent(const QString& id) const;

private:
    GoogleCommunicationClient& client_;
    NativeGoogleTaskDetailModel::TokenSource tokens_;
    NativeGoogleParentTaskModel::ControlFor controlFor_;
    DeviceCalendar device_;
    NativeGoogleTaskDetailModel store_;
};

// The parent task's page reads the parent on each appearance.
class TaskParentScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    TaskParentScreen(GoogleCommunicationClient& client, QString listID, QString id, QString token,
                     NativeGoogleParentTaskModel::TokenSource tokens,
                     NativeGoogleParentTaskModel::ControlFor controlFor, DeviceCalendar device,
                     QObject* parent = nullptr);

    NativeGoogleParentTaskModel& store() { return store_; }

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
    NativeGoogleParentTaskModel::TokenSource tokens_;
    NativeGoogleParentTaskModel::ControlFor controlFor_;
    DeviceCalendar device_;
    NativeGoogleParentTaskModel store_;
};

// The tasks of one list, read once the screen is made unless they were read already; further pages
// at its end. The list's view owns the screen.
class TaskCollectionScreen : public QObject {
    Q_OBJECT
public:
    TaskCollectionScreen(GoogleCommunicationClient& client, NativeGoogleTaskList list, QString token,
                         NativeGoogleTaskCollectionModel::TokenSource tokens, QObject* parent = nullptr);

    NativeGoogleTaskCollectionModel& store() { return store_; }

    // "Try again" and the return to the foreground.
    void readAgain();
    // The next page, once the progress row is in view.
    void more();
    // The page of a task of this list: it shares the list's controls.
    TaskDetailScreen* openTask(std::shared_ptr<NativeGoogleTaskControl> control, DeviceCalendar device);

private:
    GoogleCommunicationClient& client_;
    NativeGoogleTaskCollectionModel::TokenSource tokens_;
    NativeGoogleTaskCollectionModel store_;
};

// The task lists of the Tasks screen, read when its page first shows and again when the mini app
// comes back; the chosen list's tasks. The page owns the screen.
class TaskListsScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    TaskListsScreen(GoogleCommunicationClient& client, QString token, NativeGoogleTaskListsModel::TokenSource tokens,
                    QObject* parent = nullptr);

    NativeGoogleTaskListsModel& store() { return store_; }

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
    NativeGoogleTaskListsModel::TokenSource tokens_;
    NativeGoogleTaskListsModel store_;
};

} // namespace tessary
