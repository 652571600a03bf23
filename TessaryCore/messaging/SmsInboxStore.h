#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/PhaseTurns.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/contacts/ContactIdentity.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

class AssistantNumberClient;
class Clock;
class ContactIdentityClient;
class SMSClient;

// The SMS inbox: conversations paged from the server (one row per peer, the first copy kept),
// searched on the server after a pause in typing, the peers named through the contacts and the
// assistant's own number for the header. The page reads the list's key (token, query, retry counter
// and phase); the number is asked again when its own part of it (token and phase) moved, and the
// names follow the peers listed. Answers for another account, an older request or a previous search
// are dropped. Main thread only.
class SmsInboxStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr const char* failureText = "Could not load your SMS inbox.";
    static constexpr std::chrono::milliseconds searchPause{250};

    struct Services {
        SMSClient* sms = nullptr;
        AssistantNumberClient* numbers = nullptr;
        ContactIdentityClient* identities = nullptr;
        Clock* clock = nullptr;
        TokenSource tokens;
    };

    explicit SmsInboxStore(Services services, QObject* parent = nullptr);
    ~SmsInboxStore() override;

    const std::vector<NativeSMSThread>& threads() const { return threads_; }
    const std::vector<NativeContactIdentityResult>& identities() const { return identities_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    const QString& query() const { return query_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    int revision() const { return revision_; }
    const std::optional<QString>& lastLoadKey() const { return lastLoadKey_; }
    const std::optional<QString>& number() const { return number_; }
    bool copiedNumber() const { return copiedNumber_; }
    bool numberUnavailable() const { return numberUnavailable_; }
    bool numberLoaded() const { return numberLoaded_; }
    ScenePhase phase() const { return phase_.phase(); }

    QString numberKey() const;
    QString loadKey() const;
    QString identityKey() const;

    // Inputs of the screen. Each one may move the key the page reads.
    void setPhase(ScenePhase phase);
    void setQuery(const QString& query);
    void tokenChanged();
    // "Try again": a new retry counter, hence a new list key.
    void retryLoad();
    // Whether what is loaded answers `key` (a loadKey()), the number included.
    bool hasRead(const QString& key) const;
    // The read of the page's key: the number when its part of the key moved, the list unless it
    // answers the key already. `cancel` fires when the key moves again or the page hides.
    void read(CancellationToken cancel);

    QCoro::Task<> loadThreads(bool more, CancellationToken cancel = {});
    QCoro::Task<> reloadIfNeeded(CancellationToken cancel = {});
    QCoro::Task<> loadNumber(CancellationToken cancel = {});
    QCoro::Task<> resolveIdentities(CancellationToken cancel = {});
    QCoro::Task<> refresh();
    void resetForAccount();
    // The number was put on the clipboard.
    void numberCopied();
    // A conversation reported itself read.
    void markThreadRead(const QString& peer);

    // The name of the first look-up result for the peer, when it found a contact.
    std::optional<QString> matchedName(const QString& peer) const;
    static QString contactInitials(const QString& name);
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    QString emptyTitle() const;
    QString emptyMessage(const QString& assistantName) const;
    bool showsEmptyCard() const;
    bool showsSentinel() const { return cursor_ && !read_.error(); }
    bool showsSearch() const { return !threads_.empty() || !query_.isEmpty(); }
    static QString timeLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device = {});
    static QuibbHandoff sendTextHandoff();

private:
    QCoro::Task<> readNumber(CancellationToken cancel);
    // The names of the peers listed, looked up again when the peers or the account change.
    void followPeers();
    void clearList();

    Services services_;
    std::vector<NativeSMSThread> threads_;
    QSet<QString> peers_;
    std::vector<NativeContactIdentityResult> identities_;
    std::optional<QString> cursor_;
    QString query_;
    StoreRead read_{this};
    int revision_ = 0;
    std::optional<QString> lastLoadKey_;
    std::optional<QString> number_;
    bool copiedNumber_ = false;
    bool numberUnavailable_ = false;
    bool numberLoaded_ = false;
    PhaseTurns phase_;
    std::optional<QString> token_;
    // The number's part of the key last read to its end.
    std::optional<QString> numberReadKey_;
    // The names follow the peers once a page has read the inbox.
    bool followsPeers_ = false;
    KeyedTask identityTask_;
};

} // namespace tessary
