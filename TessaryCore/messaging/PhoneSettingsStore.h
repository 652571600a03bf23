#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

class AssistantNumberClient;
class Clock;
class NativeSMSNumberStore;

// The "Phone number" section of the assistant's settings: its own copy of the number, loaded for
// the session, and the three confirmed changes (activate, disable, release). After each change the
// section and then the shared number store read the number again; what shows afterwards always
// comes from those reads. Main thread only.
class PhoneSettingsStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* loadFailedText = "Could not load your number.";
    static constexpr const char* updateFailedText = "Could not confirm the update. Refresh status before trying again.";

    struct Services {
        AssistantNumberClient* numbers = nullptr;
        // The app-wide store, read again after every change.
        NativeSMSNumberStore* shared = nullptr;
        Clock* clock = nullptr;
        std::function<std::optional<QString>()> tokens;
        std::function<ScenePhase()> phase;
    };

    struct Confirmation {
        QString title;
        QString confirm;
        bool destructive = false;
        QString message;
    };

    explicit PhoneSettingsStore(Services services, QObject* parent = nullptr);
    ~PhoneSettingsStore() override;

    const std::optional<AssistantNumber>& summary() const { return summary_; }
    const std::optional<QString>& summaryAccount() const { return summaryAccount_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& action() const { return action_; }
    const QString& releaseNumber() const { return releaseNumber_; }
    // A loaded number that is unavailable and absent hides the section for good.
    bool hidden() const;
    bool hasNumber() const { return summary_ && summary_->number; }
    bool readinessEnabled() const { return summary_ && summary_->smsReadiness == QLatin1String("enabled"); }
    bool showsRefreshTexting() const;
    // "Disable number" for a connected number or a pending disable, else "Enable number".
    bool togglesToDisable() const;
    std::optional<QString> pendingLine() const;
    Confirmation confirmation() const;

    // The section came on screen, or the session token changed: it starts again from nothing.
    void start();
    void stop();
    void tokenChanged();
    // The scene phase changed; the poll reads it when it wakes.
    void phaseChanged() { }

    QCoro::Task<> load(CancellationToken cancel = {});
    // "Refresh status": the shown failure goes first.
    QCoro::Task<> refreshStatus();
    void askToggle();
    void askRelease();
    void dismissConfirmation();
    // The confirm button of the open confirmation.
    void confirm();
    QCoro::Task<> perform(QString action);

private:
    void runKeyed();
    QCoro::Task<> sessionTask(CancellationToken cancel);

    Services services_;
    std::optional<AssistantNumber> summary_;
    std::optional<QString> summaryAccount_;
    // A change runs.
    bool busy_ = false;
    // Shown until a refresh or a change clears it, through the reads between (the poll's too).
    std::optional<QString> error_;
    StoreRead read_{this};
    std::optional<QString> action_;
    QString releaseNumber_;
    bool started_ = false;
    KeyedTask session_;
    KeyedTask poll_;
};

} // namespace tessary
