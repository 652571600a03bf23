#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/mailbox/AssistantEmailClient.h"

#include <QCoroTask>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The assistant's inbox: the "agentmail" connection checked before every page, threads paged
// endlessly (each thread once, paging ending on an empty page, a page of threads already listed or a
// repeated token), senders named through the contacts, and a search over the loaded threads. Only
// the newest load for the unchanged account applies anything. The threads it shows (filteredThreads())
// are named as they change: a page appends its own, a new listing or search replaces them all, and
// new names for the senders change every row. Main thread only.
class AssistantEmailInboxStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    enum class Content { none, mailbox, unavailable, setup };

    static constexpr const char* failureText = "Could not load email. Check your connection and try again.";

    AssistantEmailInboxStore(AssistantEmailClient& client, TokenSource tokens, QObject* parent = nullptr);

    const QString& query() const { return query_; }
    const std::vector<AssistantEmailThread>& threads() const { return threads_; }
    const std::vector<NativeContactIdentityResult>& identities() const { return identities_; }
    const std::optional<ServiceConnection>& connection() const { return connection_; }
    const std::optional<QString>& next() const { return next_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // Moves on whenever the loaded threads change: the key of the sender look-up.
    qint64 threadsRevision() const { return threadsRevision_; }
    QString identitiesKey() const;

    void setQuery(const QString& query);

    // The screen came on, or the token changed: a new account starts afresh with its first page.
    QCoro::Task<> appear(CancellationToken cancel = {});
    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    void resetForAccount(const std::optional<QString>& token);
    QCoro::Task<> loadIdentities(CancellationToken cancel = {});

    std::vector<const AssistantEmailThread*> filteredThreads() const;
    QString senderLabel(const AssistantEmailThread& thread) const;
    static QString dateLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device);

    Content content() const;
    bool showsSearch() const { return content() == Content::mailbox && !threads_.empty(); }
    bool showsSpacer() const { return next_ && !error() && query_.isEmpty(); }
    bool showsInboxReady() const { return !loading() && threads_.empty() && !error(); }
    bool showsNoMatch() const { return !loading() && !threads_.empty() && filteredThreads().empty(); }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    // Names the change of filteredThreads(): the rows from `appendedFrom` on came, else all were replaced.
    void announceRows(std::optional<qsizetype> appendedFrom = std::nullopt);
    // A page of threads joins the list (`more`) or replaces it.
    void applyPage(AssistantEmailPage& page, bool more, const std::optional<QString>& pageToken);

    AssistantEmailClient& client_;
    TokenSource tokens_;
    QString query_;
    std::vector<AssistantEmailThread> threads_;
    QSet<QString> threadIDs_;
    qint64 threadsRevision_ = 0;
    std::vector<NativeContactIdentityResult> identities_;
    std::optional<QString> loadedAccount_;
    std::optional<ServiceConnection> connection_;
    std::optional<QString> next_;
    StoreRead read_{this};
    qsizetype shownRows_ = 0; // rows of filteredThreads() as last named
};

} // namespace tessary
