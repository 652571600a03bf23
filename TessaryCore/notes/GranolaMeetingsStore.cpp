/*
 * Loads one page of meetings behind a connection check and turns it into the row list a view
 * shows. An accepted answer replaces data_, prepare() rebuilds the sorted index with its
 * case-folded text, and showVisible() filters that index into the row numbers. A new search or
 * recent filter repeats only the filtering. Row numbers are indices into data_->meetings, so a
 * change of data_ has to be followed by prepare().
 */
#include "TessaryCore/notes/GranolaMeetingsStore.h"

#include "TessaryCore/connectors/ConnectedRead.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace tessary {

GranolaMeetingsStore::GranolaMeetingsStore(ConnectionsClient& connections, GranolaClient& granola,
                                           NotesTokenSource tokens, Clock& clock, QObject* parent)
    : RowsNotifier(parent), connections_(connections), granola_(granola), tokens_(std::move(tokens)), clock_(clock)
{
    read_.account(tokens_);
}

void GranolaMeetingsStore::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    foldedQuery_ = caseFolded(query);
    showVisible(false);
    emit changed();
}

void GranolaMeetingsStore::setRecent(bool recent)
{
    if (recent == recent_)
        return;
    recent_ = recent;
    showVisible(false);
    emit changed();
}

// Rows are compared as indices, which mean something only within one page: [0, 1] of the old page
// and [0, 1] of a new one are equal yet name different meetings. A changed page therefore passes
// true and resets the rows regardless.
void GranolaMeetingsStore::showVisible(bool replaced)
{
    std::vector<int> visible = visibleMeetings();
    // The rows are laid out again only when the meetings shown changed.
    if (!replaced && visible == visible_)
        return;
    visible_ = std::move(visible);
    emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(visible_.size())}});
}

void GranolaMeetingsStore::prepare()
{
    ++dataRevision_;
    // Emptied before the check for a page, since the old entries index meetings that are gone.
    sorted_.clear();
    if (!data_) {
        showVisible(true);
        return;
    }
    const auto& meetings = data_->meetings;
    sorted_.reserve(meetings.size());
    for (size_t i = 0; i < meetings.size(); ++i) {
        const NativeGranolaMeeting& m = meetings[i];
        QString text = m.title;
        text += u' ';
        for (size_t a = 0; a < m.attendees.size(); ++a) {
            if (a > 0)
                text += u' ';
            text += m.attendees[a];
        }
        sorted_.push_back({int(i), parseInternetDateTime(m.date), caseFolded(text)});
    }
    // Newest first; a date that does not read counts as the distant past; ties by id.
    std::stable_sort(sorted_.begin(), sorted_.end(), [&meetings](const Prepared& a, const Prepared& b) {
        if (a.date.has_value() != b.date.has_value())
            return a.date.has_value();
        // Here both have a date or neither has, so testing one side is enough before reading both.
        if (a.date && *a.date != *b.date)
            return *a.date > *b.date;
        return meetings[size_t(a.index)].id < meetings[size_t(b.index)].id;
    });
    showVisible(true);
}

std::vector<int> GranolaMeetingsStore::visibleMeetings() const
{
    std::vector<int> out;
    if (!data_)
        return out;
    out.reserve(sorted_.size());
    // 604800 seconds are 7 × 24 × 3600, an exact span and not calendar days. A meeting right on
    // the limit stays, and one dated later than now passes too.
    const QDateTime since = clock_.now().addSecs(-604800);
    for (const Prepared& p : sorted_) {
        if (!query_.isEmpty() && !containsCaseFolded(p.folded, foldedQuery_))
            continue;
        if (recent_ && (!p.date || *p.date < since))
            continue;
        out.push_back(p.index);
    }
    return out;
}

std::optional<MiniAppLoadVisit::Outcome> GranolaMeetingsStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    // The order decides: a running load reports nothing yet, an unusable connection outranks an
    // error, and an error beside an earlier page is only partial.
    if (loading())
        return std::nullopt;
    if (showsNotice())
        return O::accessRequired;
    if (error())
        return data_ ? O::partial : O::error;
    if (data_)
        return data_->meetings.empty() ? O::empty : O::ready;
    return std::nullopt;
}

QCoro::Task<> GranolaMeetingsStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    // A later load, another account or a cancelled task drops every answer of this one; the
    // meetings are asked for only while the connection is usable and the load still wanted.
    auto steps = [this, token = *token](StoreRead::Wanted wanted) {
        auto checking = connections_.serviceConnection(QStringLiteral("granola"), token);
        auto listing = [this, token] { return granola_.granolaMeetings(token); };
        return readBehindConnection<NativeGranolaPage>(this, std::move(checking), std::move(listing), wanted,
                                                       wanted.cancel());
    };
    auto apply = [this, &token](ConnectedRead<NativeGranolaPage>& read) {
        // Read before the next line moves the connection away.
        const bool usable = read.connection.isConnected();
        connection_ = std::move(read.connection);
        // Recorded for an unusable connection too, and before a failure is rethrown, so
        // keyedLoad() does not ask again for a token already answered.
        connectionOwner_ = token;
        if (!usable) {
            data_.reset();
            prepare();
        } else if (read.content) {
            data_ = std::move(*read.content);
            prepare();
        }
        if (read.failure)
            std::rethrow_exception(read.failure);
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        if (accessRevoked(failure)) {
            data_.reset();
            prepare();
            connection_ = ServiceConnection::withStatus(QStringLiteral("reconnect_required"));
        }
        return readerFailureMessage(failure, QStringLiteral("meetings"));
    };
    co_await read_.run(std::move(steps), std::move(cancel), std::move(apply), std::move(fail));
}

QCoro::Task<> GranolaMeetingsStore::keyedLoad(CancellationToken cancel)
{
    // Two empty optionals compare equal, so the first test keeps an absent owner from passing as a
    // match.
    if (connectionOwner_ && connectionOwner_ == tokens_())
        co_return;
    auto loading = load(std::move(cancel));
    co_await std::move(loading);
}

void GranolaMeetingsStore::resetForAccountChange()
{
    // First, so that an answer still on its way is dropped and cannot refill what is cleared
    // below.
    read_.reset();
    connectionOwner_.reset();
    data_.reset();
    prepare();
    connection_.reset();
    query_.clear();
    foldedQuery_.clear();
    showVisible(false);
    emit changed();
}

QStringList GranolaMeetingsStore::attendeeNames(const QString& entry)
{
    // The bracket pattern stops at the first closing bracket, so with two addresses in one entry
    // the name between them survives.
    static const QRegularExpression address(QStringLiteral("\\s*<[^>]*>"));
    static const QRegularExpression creator(QStringLiteral("\\s*\\(note creator\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString text = entry;
    text.remove(address);
    text.remove(creator);
    QStringList names;
    // Empty pieces are skipped before trimming, so a piece of only spaces still yields an empty
    // name; attendeeSummary() leaves those out.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts))
        names << piece.trimmed();
    return names;
}

QString GranolaMeetingsStore::attendeeSummary(const std::vector<QString>& attendees)
{
    QStringList names;
    for (const QString& entry : attendees)
        for (const QString& name : attendeeNames(entry))
            if (!name.isEmpty())
                names << name;
    if (names.isEmpty())
        return {};
    // Counts names, not entries, as one entry may hold several: Ann, Bo, Cy and Di give "Ann, Bo
    // +2", while Ann alone gives "Ann".
    QString summary = names.mid(0, 2).join(QStringLiteral(", "));
    if (names.size() > 2)
        summary += QStringLiteral(" +") + QString::number(names.size() - 2);
    return summary;
}

QString GranolaMeetingsStore::title(const NativeGranolaMeeting& meeting)
{
    return meeting.title.isEmpty() ? QStringLiteral("Untitled meeting") : meeting.title;
}

QString GranolaMeetingsStore::dateLine(const QString& date, const std::optional<QString>& label)
{
    return readerDateLabel(date, label.value_or(QStringLiteral("Date unavailable")));
}

} // namespace tessary
