#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The assistant's mailbox and calendar settings: the "agentmail" connection's state and the three
// changes (enable, disable, delete the inbox), each confirmed first, one at a time. Every finished
// change raises `revision`, by which the username section starts afresh. Main thread only.
class AssistantEmailSettingsStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    enum class Badge { none, enabled, reconnect, disabled, notActivated };

    struct MenuItem {
        QString title;
        QString symbol;
        QString action;
        bool destructive = false;
    };

    static constexpr const char* loadFailedText = "Could not load email. Please try again.";
    static constexpr const char* changeFailedText = "Could not update email. Please try again.";

    AssistantEmailSettingsStore(AssistantEmailClient& client, TokenSource tokens, QObject* parent = nullptr);

    const std::optional<ServiceConnection>& summary() const { return summary_; }
    bool busy() const { return busy_; }
    // A failed load's or a failed change's words, whichever came last.
    const std::optional<QString>& error() const { return error_; }
    const QString& address() const { return address_; }
    qint64 revision() const { return revision_; }

    // Reads the state; the failure shown stays through it, and after its answer, unless `clearingError`.
    QCoro::Task<> load(bool clearingError, CancellationToken cancel = {});
    // The address the confirmation is about, or none when it may not be asked now.
    std::optional<QString> confirm(const QString& action);
    QCoro::Task<> perform(QString action);

    // What the summary shows.
    bool showsUnavailable() const { return summary_ && summary_->status == u"unavailable"; }
    bool showsSummary() const { return summary_ && !showsUnavailable(); }
    bool showsLoading() const { return !summary_ && !error(); }
    std::optional<QString> summaryAddress() const;
    Badge badge() const;
    static QString badgeText(Badge badge);
    QString footer(const QString& assistantName) const;
    bool showsEnable() const { return showsSummary() && !summary_->isConnected(); }
    QString enableTitle() const;
    bool enableEnabled() const { return summary_ && (summary_->account || summary_->proposed_address); }
    bool showsAccountActions() const { return showsSummary() && summary_->account.has_value(); }
    bool showsLinks() const { return showsAccountActions() && summary_->isConnected(); }
    std::vector<MenuItem> menu() const;

    // The confirmation dialog of an action.
    QString dialogTitle(const QString& action) const;
    QString dialogMessage(const QString& action) const;
    QString dialogConfirm(const QString& action) const;

private:
    AssistantEmailClient& client_;
    TokenSource tokens_;
    std::optional<ServiceConnection> summary_;
    // A change runs.
    bool busy_ = false;
    StoreRead read_{this};
    // Only a load that clears it, a change beginning or a new failure replaces what shows.
    std::optional<QString> error_;
    QString address_;
    qint64 revision_ = 0;
};

} // namespace tessary
