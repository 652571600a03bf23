#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The live state of one Google task on screen and its one write, the status change. A change is
// never optimistic: the task changes only to the copy the backend returns, a failed change stays
// unconfirmed until a status check reads the task back. Main thread only; made with create() so
// that a running operation keeps the control alive after its page closed.
class NativeGoogleTaskControl : public ChangeNotifier, public std::enable_shared_from_this<NativeGoogleTaskControl> {
    Q_OBJECT
public:
    static std::shared_ptr<NativeGoogleTaskControl> create(NativeGoogleTask task, GoogleCommunicationClient& client);

    const NativeGoogleTask& task() const { return task_; }
    bool busy() const { return busy_; }
    bool uncertain() const { return uncertain_; }
    const std::optional<QString>& notice() const { return notice_; }
    qint64 revision() const { return revision_; }

    QCoro::Task<> toggleCompletion(QString listID, QString token);
    QCoro::Task<> checkStatus(QString listID, QString token);

    // A list reload: the fetched copy replaces the task only while no operation began since `recorded`.
    bool acceptFetched(const NativeGoogleTask& fetched, std::optional<qint64> recorded);

    // A point in the order in which controls are made and their operations accepted (main thread).
    // A load that takes one when it starts can tell, without a snapshot of every revision, which
    // controls were made or operated on since: the same answer the revision rule gives.
    static qint64 moment() { return s_moments; }
    bool changedSince(qint64 moment) const { return madeAt_ > moment || operatedAt_ > moment; }

private:
    NativeGoogleTaskControl(NativeGoogleTask task, GoogleCommunicationClient& client);

    NativeGoogleTask task_;
    GoogleCommunicationClient& client_;
    bool busy_ = false;
    bool uncertain_ = false;
    std::optional<QString> notice_;
    qint64 revision_ = 0;
    qint64 madeAt_;
    qint64 operatedAt_ = 0;
    static inline qint64 s_moments = 0;
};

// One control per task id for as long as a list is shown, shared by its rows and pages.
class NativeGoogleTaskControls {
public:
    explicit NativeGoogleTaskControls(GoogleCommunicationClient& client) : client_(client) { }

    // Told of every control made here, so a holder can follow its changes.
    void setOnCreated(std::function<void(const std::shared_ptr<NativeGoogleTaskControl>&)> onCreated)
    {
        onCreated_ = std::move(onCreated);
    }

    // The control of the task's id, made from `task` the first time the id is seen.
    std::shared_ptr<NativeGoogleTaskControl> control(const NativeGoogleTask& task);
    std::shared_ptr<NativeGoogleTaskControl> find(const QString& id) const { return controls_.value(id); }
    // Taken when a list load starts.
    QHash<QString, qint64> revisions() const;
    // Applies a fetched page under the revision rule; new ids get a control.
    void applyFetched(const std::vector<NativeGoogleTask>& tasks, const QHash<QString, qint64>& recorded);
    // The same rule for a load that started at `moment`, in time of the page's size.
    void applyFetchedSince(const std::vector<NativeGoogleTask>& tasks, qint64 moment);

private:
    std::shared_ptr<NativeGoogleTaskControl> make(const NativeGoogleTask& task);

    GoogleCommunicationClient& client_;
    QHash<QString, std::shared_ptr<NativeGoogleTaskControl>> controls_;
    std::function<void(const std::shared_ptr<NativeGoogleTaskControl>&)> onCreated_;
};

} // namespace tessary
