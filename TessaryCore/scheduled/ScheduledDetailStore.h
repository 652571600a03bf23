#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/scheduled/ScheduledClient.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// One schedule on screen and its changes: pause, resume and delete. A change is never optimistic:
// the schedule becomes the copy the backend returns, a deletion closes the screen, and a change
// whose request failed stays unconfirmed, blocking further changes until a status check succeeds.
// A change in flight runs to its end even after the screen went (made with create(), it keeps
// itself alive while it runs). Main thread only.
class ScheduledDetailStore : public ChangeNotifier, public std::enable_shared_from_this<ScheduledDetailStore> {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    enum class State { idle, changing, unconfirmed, checking, checkFailed };

    struct MenuItem {
        QString title;
        QString symbol;
        bool destructive = false;
    };

    static constexpr const char* unconfirmedText = "Refresh to check before trying again.";
    static constexpr const char* checkFailedText = "Couldn’t check status. Try again.";

    static std::shared_ptr<ScheduledDetailStore> create(NativeSchedule initial, ScheduledClient& client,
                                                        TokenSource tokens, std::function<void()> onChange);

    const NativeSchedule& job() const { return updated_ ? *updated_ : initial_; }
    bool busy() const { return busy_; }
    bool uncertain() const { return uncertain_; }
    const std::optional<QString>& error() const { return read_.error(); }
    State state() const;

    // "Resume", "Pause" (current schedules by their status) and "Delete", in that order.
    std::vector<MenuItem> menu() const;
    bool actionsEnabled() const { return !busy_ && !uncertain_; }
    bool showsChange() const { return job().current_chat; }
    QString instructionsText() const;
    QuibbHandoff askHandoff() const { return job().handoff(std::nullopt); }

    QCoro::Task<> pauseOrResume();
    // "pause", "resume" or "delete".
    QCoro::Task<> perform(QString action);
    // The read-back after an unconfirmed change, asked for by the user.
    QCoro::Task<> refreshStatus();

signals:
    // A deletion was confirmed: the screen closes.
    void closeRequested();

private:
    ScheduledDetailStore(NativeSchedule initial, ScheduledClient& client, TokenSource tokens,
                         std::function<void()> onChange);
    // A confirmed deletion: the list reads again and the screen closes.
    void closeDeleted();

    NativeSchedule initial_;
    std::optional<NativeSchedule> updated_;
    ScheduledClient& client_;
    TokenSource tokens_;
    std::function<void()> onChange_;
    bool busy_ = false;
    bool uncertain_ = false;
    // The unconfirmed change is a deletion.
    bool deleting_ = false;
    StoreRead read_{this};
};

} // namespace tessary
