#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/scheduled/ScheduledClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The schedules screen: the active schedules of the current chat, or every schedule in the all
// variant. Results are kept only for the token that asked and a task that was not cancelled; a load
// that has run five seconds shows the slow notice. Main thread only.
class ScheduledListStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr std::chrono::milliseconds slowAfter{5000};
    static constexpr const char* failureText = "Couldn’t load schedules. Try again.";

    ScheduledListStore(ScheduledClient& client, bool allChats, TokenSource tokens, Clock& clock,
                       QObject* parent = nullptr);
    ~ScheduledListStore() override;

    bool allChats() const { return allChats_; }
    const std::vector<NativeSchedule>& items() const { return items_; }
    bool loaded() const { return loaded_; }
    bool loading() const { return read_.busy(); }
    bool slow() const { return slow_; }
    const std::optional<QString>& error() const { return read_.error(); }
    qint64 revision() const { return revision_; }
    // What the load task is keyed by: the token and the revision.
    QString loadKey() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // Another account: nothing of the last one stays.
    void tokenChanged();
    // A detail confirmed a change: the key moves on and the list reloads.
    void changedInDetail();

    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    bool showsEmpty() const { return !error() && items_.empty() && loaded_; }

    QString title() const;
    QString loadingTitle() const;
    QString slowText() const;

private:
    // The slow notice follows the read: a new wait while loading, none otherwise.
    void followLoading(bool loading);
    QCoro::Task<> watchSlow(CancellationToken cancel);

    ScheduledClient& client_;
    bool allChats_;
    TokenSource tokens_;
    Clock& clock_;
    std::vector<NativeSchedule> items_;
    bool loaded_ = false;
    bool slow_ = false;
    qint64 revision_ = 0;
    CancellationToken slowWatch_;
    StoreRead read_{this};
};

} // namespace tessary
