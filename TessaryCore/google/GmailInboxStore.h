#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The Gmail inbox: mailbox filter, submitted search, one row per conversation, token paging that
// never follows a token twice, and a guard that applies only the newest answer for the unchanged
// session and key. The rows it shows (messages()) are named as they change: a page appends its own,
// a new listing or a new key replaces them all. Main thread only.
class GmailInboxStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    enum class Notice { none, failure, partial };

    static inline const QString inboxFilter = QStringLiteral("in:inbox");
    static inline const QString unreadFilter = QStringLiteral("in:inbox is:unread");
    static inline const QString attachmentsFilter = QStringLiteral("has:attachment");

    GmailInboxStore(GoogleCommunicationClient& client, QString token, TokenSource tokens, QObject* parent = nullptr);

    const QString& filter() const { return m_filter; }
    const QString& input() const { return m_input; }
    const QString& query() const { return m_query; }
    QString key() const { return m_filter + QLatin1Char('|') + m_query; }
    // The Gmail query sent: the search when there is one, else the filter.
    QString sentQuery() const { return m_query.isEmpty() ? m_filter : m_query; }
    bool loading() const { return m_read.busy(); }
    bool error() const { return m_read.error().has_value(); }
    bool loadedForKey() const { return m_result && m_loadedKey == key(); }
    bool partial() const { return loadedForKey() && m_result->partial; }
    const std::vector<NativeGmailMessage>& messages() const;
    const QSet<QString>& consumedPages() const { return m_consumedPages; }

    void setFilter(const QString& filter);
    void setInput(const QString& input);
    void submitSearch();

    // The load task of the key: loads the first page unless the key's result is held.
    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});
    QCoro::Task<> load(bool more, CancellationToken cancel = {});

    bool showsSkeleton() const { return loading() && !loadedForKey(); }
    // The token the next-page row asks for; none when there is no next page or a load runs.
    std::optional<QString> sentinelToken() const;
    bool showsEmpty() const { return loadedForKey() && messages().empty() && !m_result->partial && !loading(); }
    QString emptyTitle() const;
    QString noticeTitle(Notice notice) const;
    QString noticeMessage(Notice notice) const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    // Existing rows then new ones, the first message of each conversation, those without one dropped.
    static std::vector<NativeGmailMessage> merge(std::vector<NativeGmailMessage> existing,
                                                 std::vector<NativeGmailMessage> incoming);

private:
    static void mergeInto(std::vector<NativeGmailMessage>& kept, QSet<QString>& threads,
                          std::vector<NativeGmailMessage>&& incoming);
    bool sessionHolds() const;
    // Names the change of messages(): the rows from `appendedFrom` on were added, else all replaced.
    void announceRows(std::optional<qsizetype> appendedFrom = std::nullopt);

    GoogleCommunicationClient& m_client;
    QString m_token;
    TokenSource m_tokens;
    QString m_filter = inboxFilter;
    QString m_input;
    QString m_query;
    std::optional<NativeGmailSearch> m_result;
    QSet<QString> m_threads; // thread ids of m_result, so a page merges in time of its own size
    QString m_loadedKey;
    StoreRead m_read{this};
    qsizetype m_shownRows = 0; // rows of messages() as last named
    QSet<QString> m_consumedPages;
};

} // namespace tessary
