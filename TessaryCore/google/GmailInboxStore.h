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

    const QString& filter() const { return filter_; }
    const QString& input() const { return input_; }
    const QString& query() const { return query_; }
    QString key() const { return filter_ + QLatin1Char('|') + query_; }
    // The Gmail query sent: the search when there is one, else the filter.
    QString sentQuery() const { return query_.isEmpty() ? filter_ : query_; }
    bool loading() const { return read_.busy(); }
    bool error() const { return read_.error().has_value(); }
    bool loadedForKey() const { return result_ && loadedKey_ == key(); }
    bool partial() const { return loadedForKey() && result_->partial; }
    const std::vector<NativeGmailMessage>& messages() const;
    const QSet<QString>& consumedPages() const { return consumedPages_; }

    void setFilter(const QString& filter);
    void setInput(const QString& input);
    void submitSearch();

    // The load task of the key: loads the first page unless the key's result is held.
    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});
    QCoro::Task<> load(bool more, CancellationToken cancel = {});

    bool showsSkeleton() const { return loading() && !loadedForKey(); }
    // The token the next-page row asks for; none when there is no next page or a load runs.
    std::optional<QString> sentinelToken() const;
    bool showsEmpty() const { return loadedForKey() && messages().empty() && !result_->partial && !loading(); }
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

    GoogleCommunicationClient& client_;
    QString token_;
    TokenSource tokens_;
    QString filter_ = inboxFilter;
    QString input_;
    QString query_;
    std::optional<NativeGmailSearch> result_;
    QSet<QString> threads_; // thread ids of result_, so a page merges in time of its own size
    QString loadedKey_;
    StoreRead read_{this};
    qsizetype shownRows_ = 0; // rows of messages() as last named
    QSet<QString> consumedPages_;
};

} // namespace tessary
