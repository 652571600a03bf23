#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>
#include <vector>

namespace tessary {

// The Granola meetings screen: the connection check, the meetings the backend returns, and their
// search and "Last 7 days" filter on the device. The order and the searched text of each meeting
// are worked out once per loaded page, so a keystroke costs one pass over the meetings.
class GranolaMeetingsStore : public RowsNotifier {
    Q_OBJECT
public:
    GranolaMeetingsStore(ConnectionsClient& connections, GranolaClient& granola, NotesTokenSource tokens, Clock& clock,
                         QObject* parent = nullptr);

    const std::optional<ServiceConnection>& connection() const { return connection_; }
    // The token whose connection was answered last.
    const std::optional<QString>& connectionOwner() const { return connectionOwner_; }
    const std::optional<NativeGranolaPage>& data() const { return data_; }
    const QString& query() const { return query_; }
    bool recent() const { return recent_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    // A connection is known and is not usable: the notice stands in for the meetings.
    bool showsNotice() const { return connection_ && !connection_->isConnected(); }
    // Raised whenever `data` is replaced.
    qint64 dataRevision() const { return dataRevision_; }

    void setQuery(const QString& query);
    void setRecent(bool recent);

    // The indices into the page's meetings that pass the search and the filter, newest first; the
    // seven days end now, asked afresh.
    std::vector<int> visibleMeetings() const;
    // The meetings shown, as the rows have them: a new page, search or filter resets the rows when
    // it changes what is shown.
    const std::vector<int>& visible() const { return visible_; }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The load that follows the token: none when this token's connection was answered already.
    QCoro::Task<> keyedLoad(CancellationToken cancel);
    void resetForAccountChange();

    // The names of one attendee entry: addresses and the note-creator mark gone, split at commas.
    static QStringList attendeeNames(const QString& entry);
    // The first two names, then " +" and how many more.
    static QString attendeeSummary(const std::vector<QString>& attendees);
    // "Untitled meeting" for an empty title.
    static QString title(const NativeGranolaMeeting& meeting);
    // The abbreviated date, else the backend's label, else "Date unavailable".
    static QString dateLine(const QString& date, const std::optional<QString>& label);

private:
    struct Prepared {
        int index;
        std::optional<QDateTime> date;
        QString folded; // title, a space and the attendee entries, case-folded
    };
    void prepare();
    // Takes the meetings shown now; `replaced` when the page behind them is another.
    void showVisible(bool replaced);

    ConnectionsClient& connections_;
    GranolaClient& granola_;
    NotesTokenSource tokens_;
    Clock& clock_;
    std::optional<ServiceConnection> connection_;
    std::optional<QString> connectionOwner_; // the token the connection was answered for
    std::optional<NativeGranolaPage> data_;
    QString query_;
    QString foldedQuery_;
    bool recent_ = false;
    std::vector<Prepared> sorted_;
    std::vector<int> visible_;
    qint64 dataRevision_ = 0;
    StoreRead read_{this};
};

} // namespace tessary
