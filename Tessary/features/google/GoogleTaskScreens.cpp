/*
 * Screens for Google task lists, a list's tasks, one task and its parent. They hold no task logic:
 * each forwards reads to the store it owns and builds the next screen from the client, tokens and
 * device calendar it was given. Lists open a collection, a collection opens a task, a task opens
 * its parent, and the parent can open a task page again. The opened screens get no QObject parent
 * here, so the caller must take ownership.
 */
#include "Tessary/features/google/GoogleTaskScreens.h"

#include <QPointer>

namespace tessary {

// `tokens_` and `device_` are copied before `store_` takes the originals by move. This relies on
// `store_` being declared last in the class: members initialise in declaration order, and an
// earlier `store_` would leave the copies made from moved-from values.
TaskDetailScreen::TaskDetailScreen(GoogleCommunicationClient& client, QString listID,
                                   std::shared_ptr<NativeGoogleTaskControl> control, QString token,
                                   GoogleTaskDetailStore::TokenSource tokens,
                                   GoogleParentTaskStore::ControlFor controlFor, DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), client_(client), tokens_(tokens), controlFor_(std::move(controlFor)), device_(device),
      store_(client, std::move(listID), std::move(control), std::move(token), std::move(tokens), std::move(device))
{
}

void TaskDetailScreen::read(bool, CancellationToken cancel)
{
    store_.refresh(std::move(cancel));
}

// Unlike `read`, this passes no cancellation token, so the token given to an earlier `read` does
// not reach this refresh.
void TaskDetailScreen::readAgain()
{
    store_.refresh();
}

TaskParentScreen* TaskDetailScreen::openParent(const QString& id) const
{
    return new TaskParentScreen(client_, store_.listID(), id, store_.token(), tokens_, controlFor_, device_);
}

// The store takes `controlFor` by move too, so every value `openDetail` needs later is copied into
// a member first.
TaskParentScreen::TaskParentScreen(GoogleCommunicationClient& client, QString listID, QString id, QString token,
                                   GoogleParentTaskStore::TokenSource tokens,
                                   GoogleParentTaskStore::ControlFor controlFor, DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), client_(client), listID_(listID), id_(id), token_(token), tokens_(tokens),
      controlFor_(controlFor), device_(std::move(device)),
      store_(client, std::move(listID), std::move(id), std::move(token), std::move(tokens), std::move(controlFor))
{
}

void TaskParentScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

void TaskParentScreen::readAgain()
{
    store_.load();
}

// Call only once the store has a control: the new screen's `readKey` dereferences it without a
// check.
TaskDetailScreen* TaskParentScreen::openDetail() const
{
    return new TaskDetailScreen(client_, listID_, store_.control(), token_, tokens_, controlFor_, device_);
}

TaskCollectionScreen::TaskCollectionScreen(GoogleCommunicationClient& client, NativeGoogleTaskList list, QString token,
                                           GoogleTaskCollectionStore::TokenSource tokens, QObject* parent)
    : QObject(parent), client_(client), tokens_(tokens),
      store_(client, std::move(list), std::move(token), std::move(tokens))
{
    // This class is a plain QObject with no `read` override for a page to call, so the first load
    // starts here.
    store_.loadIfNeeded();
}

void TaskCollectionScreen::readAgain()
{
    store_.load(false);
}

void TaskCollectionScreen::more()
{
    store_.load(true);
}

TaskDetailScreen* TaskCollectionScreen::openTask(std::shared_ptr<NativeGoogleTaskControl> control,
                                                 DeviceCalendar device)
{
    // A parent read from a task's page shares the list's control of it while the list lives.
    QPointer<GoogleTaskCollectionStore> collection(&store_);
    // Captured as a plain pointer and not through `this`, because the lambda can outlive this
    // screen. The client itself must outlive every page that holds the lambda.
    GoogleCommunicationClient* client = &client_;
    // While the list's store lives, the control comes from it. If the list closes while a task
    // page stays open, `collection` turns null and a new control is created for the task instead.
    GoogleParentTaskStore::ControlFor controlFor = [collection, client](const NativeGoogleTask& task) {
        return collection ? collection->control(task) : NativeGoogleTaskControl::create(task, *client);
    };
    return new TaskDetailScreen(client_, store_.list().id, std::move(control), store_.token(), tokens_,
                                std::move(controlFor), std::move(device));
}

TaskListsScreen::TaskListsScreen(GoogleCommunicationClient& client, QString token,
                                 GoogleTaskListsStore::TokenSource tokens, QObject* parent)
    : MiniAppScreen(parent), client_(client), token_(token), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens))
{
}

void TaskListsScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

void TaskListsScreen::readAgain()
{
    store_.load(false);
}

void TaskListsScreen::more()
{
    store_.load(true);
}

TaskCollectionScreen* TaskListsScreen::openList(const NativeGoogleTaskList& list) const
{
    return new TaskCollectionScreen(client_, list, token_, tokens_);
}

} // namespace tessary
