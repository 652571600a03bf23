/*
 * Presents a chat store as the rows of a Qt list model and announces its changes to the views. The
 * store's signals work in two steps: rowsChanged collects named row edits, then storeChanged picks
 * the work by field, with message edits going through messagesChanged and apply. Row contents are
 * read live from the store, while the row count rests on what was announced. The cards come from
 * two anchor maps, which are rebuilt before the head because the cards under the empty key are
 * head rows.
 */
#include "Tessary/features/chat/ConversationTimelineRows.h"

#include "TessaryCore/conversation/ConversationDatePresentation.h"
#include "TessaryCore/conversation/ConversationTimeline.h"

#include <QHashFunctions>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace tessary {

namespace {

using Change = RowChange;
using Field = ConversationStore::Field;

// Compares local calendar days, not elapsed time: 23:30 and 00:30 are an hour apart but on
// different days.
bool sameDay(const QDateTime& a, const QDateTime& b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

} // namespace

// Keeps two numbers instead of a copy of the message, so comparing later needs no stored text.
ConversationTimelineRows::ShownMessage ConversationTimelineRows::ShownMessage::of(const ConversationMessage& m)
{
    return {m.revision.value, qHash(m.displayID())};
}

bool ConversationTimelineRows::ShownMessage::sameRow(const ConversationMessage& message) const
{
    // The digest is read only for a message that changed: the unchanged ones cost no text.
    return shows(message) || identity == qHash(message.displayID());
}

ConversationTimelineRows::ConversationTimelineRows(ConversationScreenStore& store, QObject* parent)
    : ListRows(parent), store_(store)
{
    const auto& messages = store_.messages();
    adoptRows(int(messages.size()));
    // A message's day header depends on the message before it.
    setRowsReadThePreviousRow(true);
    shown_.reserve(messages.size());
    revisions_.reserve(messages.size());
    ids_.reserve(messages.size());
    for (const ConversationMessage& message : messages) {
        shown_.push_back(ShownMessage::of(message));
        revisions_.push_back(nextRevision_++);
        ids_.push_back(qHash(message.id));
    }
    // Remembered from the start, so the first apply does not report history already present as a
    // change.
    if (!messages.empty())
        lastShown_ = messages.back();
    // The order matters: headRows counts the leading cards in the anchor maps, so the maps have to
    // be filled first.
    rebuildAnchors();
    // Filling the maps marked every message that has cards. No view has read the model yet, so the
    // marks are dropped instead of being announced later.
    markedFirst_ = markedLast_ = -1;
    headCount_ = headRows();
    working_ = store_.showsTyping();
    connect(&store_, &ConversationScreenStore::rowsChanged, this, &ConversationTimelineRows::rowsChanged);
    connect(&store_, &ConversationScreenStore::changed, this, &ConversationTimelineRows::storeChanged);
}

// Counts the head as the store and the anchor maps stand now. headCount_ holds the number last
// announced, and rebuildHead brings the two together.
int ConversationTimelineRows::headRows() const
{
    const auto leadingBrowsers = browserAnchors_.find(QString());
    const auto leadingCalls = callAnchors_.find(QString());
    return (store_.hasMoreBefore() ? 1 : 0) + int(store_.earlierDownloads().size())
           + (leadingBrowsers == browserAnchors_.end() ? 0 : int(leadingBrowsers->second.size()))
           + (leadingCalls == callAnchors_.end() ? 0 : int(leadingCalls->second.size()));
}

int ConversationTimelineRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return headCount_ + messageCount() + (working_ ? 1 : 0);
}

// Walks the head in its fixed order, taking each group's size off the position. With a load
// control, two downloads, one leading browser and one leading call, row 0 is the control, 1 and 2
// are downloads, 3 is the browser, 4 is the call, and messages start at row 5.
ConversationTimelineRows::Kind ConversationTimelineRows::kind(int row) const
{
    if (row >= headCount_)
        return row - headCount_ < messageCount() ? Kind::message : Kind::working;
    int at = row;
    if (store_.hasMoreBefore()) {
        if (at == 0)
            return Kind::loadControl;
        --at;
    }
    const int downloads = int(store_.earlierDownloads().size());
    if (at < downloads)
        return Kind::earlierDownload;
    at -= downloads;
    const auto browsers = browserAnchors_.find(QString());
    const int leadingBrowsers = browsers == browserAnchors_.end() ? 0 : int(browsers->second.size());
    return at < leadingBrowsers ? Kind::browser : Kind::call;
}

// Expects an index within rowCount(), since the containers are read without a bounds check. The
// pointers lead into the store and the anchor maps.
ConversationTimelineRows::Row ConversationTimelineRows::row(int index) const
{
    Row r;
    r.kind = kind(index);
    switch (r.kind) {
    case Kind::loadControl:
    case Kind::working: break;
    case Kind::message: {
        const ConversationMessage& message = store_.messages()[size_t(index - headCount_)];
        r.message = &message;
        if (const auto calls = callAnchors_.find(message.id); calls != callAnchors_.end()) {
            for (const auto& call : calls->second)
                r.calls.push_back(&call);
        }
        if (const auto browsers = browserAnchors_.find(message.id); browsers != browserAnchors_.end()) {
            for (const auto& browser : browsers->second)
                r.browsers.push_back(&browser);
        }
        break;
    }
    case Kind::earlierDownload:
    case Kind::browser:
    case Kind::call: {
        // The same walk as in kind(). In the example there, row 4 becomes 3 after the load
        // control, 1 after the two downloads and 0 after the one browser, which is the first
        // leading call.
        int at = index - (store_.hasMoreBefore() ? 1 : 0);
        const auto& downloads = store_.earlierDownloads();
        if (r.kind == Kind::earlierDownload) {
            r.file = &downloads[size_t(at)];
            break;
        }
        at -= int(downloads.size());
        const auto browsers = browserAnchors_.find(QString());
        const int leadingBrowsers = browsers == browserAnchors_.end() ? 0 : int(browsers->second.size());
        // kind() answers browser only when the position is below leadingBrowsers, so the iterator
        // is not the end here.
        if (r.kind == Kind::browser)
            r.browser = &browsers->second[size_t(at)];
        else
            r.call = &callAnchors_.at(QString())[size_t(at - leadingBrowsers)];
        break;
    }
    }
    return r;
}

QVariant ConversationTimelineRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const Row r = row(index.row());
    switch (r.kind) {
    case Kind::loadControl: return store_.isLoadingOlder() ? tr("Loading…") : tr("Load earlier messages");
    case Kind::earlierDownload: return r.file->filename;
    case Kind::browser: return tr("Browser");
    case Kind::call: return tr("Voice call");
    case Kind::message: return r.message->copyableText();
    case Kind::working: return tr("Working");
    }
    return {};
}

// Head rows pack the shared counter above the row number: counter 2 and row 3 give 2 * 65536 + 3 =
// 131075. One increment of headRevision_ therefore renews the number of every head row.
quint64 ConversationTimelineRows::revision(int row) const
{
    if (row >= headCount_ && row - headCount_ < messageCount())
        return revisions_[size_t(row - headCount_)];
    // Head rows change together; the working row never changes.
    return row < headCount_ ? (headRevision_ << 16) + quint64(row) : 0;
}

bool ConversationTimelineRows::hasDayHeader(int row) const
{
    // The current time only goes into the label; the tests that decide whether there is a header
    // do not use it.
    return dayHeader(row, QDateTime::currentDateTime()).has_value();
}

std::optional<QString> ConversationTimelineRows::dayHeader(int row, const QDateTime& now) const
{
    const int i = row - headCount_;
    if (i < 0 || i >= messageCount())
        return std::nullopt;
    const auto& messages = store_.messages();
    const auto time = messages[size_t(i)].timestamp();
    if (!time)
        return std::nullopt;
    if (i > 0) {
        // A previous message without a time cannot share the day, so this one gets a header, as
        // does the first message if it has a time.
        const auto previous = messages[size_t(i - 1)].timestamp();
        if (previous && sameDay(*previous, *time))
            return std::nullopt;
    }
    return ConversationDatePresentation::dayLabel(*time, now, QTimeZone::systemTimeZone());
}

bool ConversationTimelineRows::browserFinished(const ConversationBrowser& browser) const
{
    // Either source is enough: the store's set of finished turns, or what the browser itself reads
    // from the messages.
    return store_.finishedBrowserTurns().contains(browser.turnID) || browser.isFinished(store_.messages());
}

std::optional<QString> ConversationTimelineRows::lastDisplayID() const
{
    const auto& messages = store_.messages();
    return messages.empty() ? std::nullopt : std::optional<QString>(messages.back().displayID());
}

const ConversationMessage* ConversationTimelineRows::lastMessage() const
{
    const auto& messages = store_.messages();
    return messages.empty() ? nullptr : &messages.back();
}

void ConversationTimelineRows::storeChanged(ConversationStore::Field field)
{
    switch (field) {
    case Field::messages: messagesChanged(); break;
    case Field::voiceCalls:
    case Field::browsers:
    case Field::itemOrder:
        // Anchors first: the head's count depends on them, and rebuildHead also announces the
        // message rows that rebuildAnchors marked.
        rebuildAnchors();
        rebuildHead();
        break;
    case Field::finishedBrowserTurns:
        // Browser cards may now read as finished, the leading ones among them.
        rebuildHead();
        // Without messages the last row lies before the first, and touchRows does nothing.
        touchRows(headCount_, headCount_ + messageCount() - 1);
        break;
    case Field::hasMoreBefore:
    case Field::earlierDownloads:
    case Field::isLoadingOlder: rebuildHead(); break;
    default: break;
    }
    // Runs after every field, because typing is asked of the store and not tied to one field here.
    updateWorking();
}

void ConversationTimelineRows::rowsChanged(ConversationStore::Field field, RowChange change)
{
    // Only message edits are collected; the other fields are handled as a whole in storeChanged.
    if (field == Field::messages)
        announced_.push_back(change);
}

void ConversationTimelineRows::messagesChanged()
{
    const auto& now = store_.messages();
    std::vector<Change> changes;
    if (!announced_.empty()) {
        // Emptied before anything is applied, so the same edits are not taken a second time by the
        // next change.
        changes = std::exchange(announced_, {});
    } else if (!changedInPlace(changes)) {
        // changedInPlace may have collected some rows before it gave up; the assignment throws
        // that partial list away.
        changes = rowChanges(
            std::span<const ShownMessage>(shown_), std::span<const ConversationMessage>(now),
            [](const ShownMessage& shown, const ConversationMessage& m) { return shown.sameRow(m); }, 0,
            [](const ShownMessage& shown, const ConversationMessage& m) { return shown.shows(m); });
    }
    // What was shown follows the changes only: an edit nobody names is found by a later comparison.
    for (const Change& c : changes) {
        const auto from = now.begin() + c.first;
        switch (c.kind) {
        // Opens empty entries for the new rows, then falls through to fill them in the same way as
        // changed ones.
        case Change::Kind::inserted: shown_.insert(shown_.begin() + c.first, size_t(c.count), {}); [[fallthrough]];
        case Change::Kind::changed:
            std::transform(from, from + c.count, shown_.begin() + c.first, &ShownMessage::of);
            break;
        case Change::Kind::removed: shown_.erase(shown_.begin() + c.first, shown_.begin() + c.first + c.count); break;
        case Change::Kind::reset:
            shown_.resize(now.size());
            std::transform(now.begin(), now.end(), shown_.begin(), &ShownMessage::of);
            break;
        }
    }
    apply(changes);
}

bool ConversationTimelineRows::changedInPlace(std::vector<RowChange>& changes) const
{
    // The usual unnamed edit keeps every row where it was: one pass finds the rows that changed.
    const auto& now = store_.messages();
    if (now.size() != shown_.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i) {
        if (shown_[i].shows(now[i]))
            continue;
        // Another message now stands at this position, so rows moved and the full comparison has
        // to find out how.
        if (!shown_[i].sameRow(now[i]))
            return false;
        const auto row = qsizetype(i);
        // Joins neighbouring rows into one change: edits of rows 4 and 5 become one change at 4
        // with count 2, while 4 and 6 stay two changes.
        if (!changes.empty() && changes.back().first + changes.back().count == row)
            ++changes.back().count;
        else
            changes.push_back({Change::Kind::changed, row, 1});
    }
    return true;
}

void ConversationTimelineRows::apply(const std::vector<RowChange>& changes)
{
    // Comes first, so that revisions_ and the row count match the new messages before the anchors
    // are rebuilt and marked by position.
    applyRowChanges(changes, headCount_);
    bool idsChanged = !changes.empty();
    if (idsChanged && changes.size() == 1 && changes.front().kind == Change::Kind::changed) {
        // A streamed delta keeps the message's id: the anchors stay as they are.
        idsChanged = false;
        const auto& messages = store_.messages();
        for (qsizetype i = changes.front().first; i < changes.front().first + changes.front().count; ++i) {
            // Cards are anchored by message id, while rows are matched by display id. A draft that
            // takes on the backend's id keeps its row, yet its cards have to be looked up again.
            if (ids_[size_t(i)] != qHash(messages[size_t(i)].id)) {
                idsChanged = true;
                break;
            }
        }
    }
    if (idsChanged) {
        // The ids of the rows that came or changed; the others stay as they were.
        const auto& messages = store_.messages();
        ids_.resize(messages.size());
        for (const Change& c : changes) {
            // A removal gives an empty range, since no new row came with it; a reset covers all
            // messages.
            const qsizetype from = c.kind == Change::Kind::reset ? 0 : c.first;
            const qsizetype to = c.kind == Change::Kind::reset     ? qsizetype(messages.size())
                                 : c.kind == Change::Kind::removed ? c.first
                                                                   : c.first + c.count;
            for (qsizetype i = from; i < to && i < qsizetype(messages.size()); ++i)
                ids_[size_t(i)] = qHash(messages[size_t(i)].id);
        }
        rebuildAnchors();
        rebuildHead();
    }
    const ConversationMessage* last = lastMessage();
    const std::optional<ConversationMessage> after = last ? std::optional<ConversationMessage>(*last) : std::nullopt;
    if (after != lastShown_) {
        // The old value is moved out and the new one stored before the signal goes out, so a slot
        // that leads back into this model already finds the current message remembered.
        std::optional<ConversationMessage> before = std::move(lastShown_);
        lastShown_ = after;
        emit lastMessageChanged(before, after);
    }
}

// Works out both maps afresh and compares them with the old ones. Only messages whose cards differ
// get a new revision, and the marks span them for rebuildHead to announce.
void ConversationTimelineRows::rebuildAnchors()
{
    const auto& messages = store_.messages();
    auto calls = ConversationTimeline::anchors(store_.voiceCalls(), messages);
    auto browsers = ConversationBrowser::anchors(store_.browsers(), messages, store_.itemOrder());
    if (calls == callAnchors_ && browsers == browserAnchors_)
        return;
    // Rows whose cards changed are drawn again.
    QSet<QString> touched;
    // Two passes are needed: the first finds keys that went or whose list differs, the second
    // finds keys that are new.
    const auto collect = [&touched](const auto& before, const auto& after) {
        for (const auto& [key, list] : before) {
            const auto it = after.find(key);
            if (it == after.end() || it->second != list)
                touched.insert(key);
        }
        for (const auto& [key, list] : after) {
            if (!before.contains(key))
                touched.insert(key);
        }
    };
    collect(callAnchors_, calls);
    collect(browserAnchors_, browsers);
    callAnchors_ = std::move(calls);
    browserAnchors_ = std::move(browsers);
    // Bounded by both sizes, because the store can hold a different number of messages than the
    // rows followed so far.
    for (size_t i = 0; i < messages.size() && i < revisions_.size(); ++i) {
        if (!touched.contains(messages[i].id))
            continue;
        revisions_[i] = nextRevision_++;
        // The marks are one span from the lowest to the highest touched row. Rows 3 and 9 give 3
        // to 9, though only those two get a new revision.
        markedFirst_ = markedFirst_ < 0 ? qsizetype(i) : std::min(markedFirst_, qsizetype(i));
        markedLast_ = std::max(markedLast_, qsizetype(i));
    }
}

// Rows are added or taken at the very top, whichever head row really came or went; announcing the
// whole head as changed then corrects what each one shows. Going from 2 to 3 inserts row 0 and
// then announces rows 0 to 2.
void ConversationTimelineRows::rebuildHead()
{
    const int before = headCount_;
    const int after = headRows();
    if (after > before) {
        beginInsertRows({}, 0, after - before - 1);
        // Changed between the begin and end calls, as Qt expects of the row count.
        headCount_ = after;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, 0, before - after - 1);
        headCount_ = after;
        endRemoveRows();
    }
    ++headRevision_;
    if (headCount_ > 0)
        emit dataChanged(index(0), index(headCount_ - 1));
    if (markedFirst_ >= 0) {
        // Uses the new headCount_: with three head rows, marks 4 to 6 become rows 7 to 9. The end
        // is cut to the rows that exist.
        const int first = headCount_ + int(markedFirst_);
        const int last = headCount_ + int(std::min(markedLast_, qsizetype(messageCount()) - 1));
        // Cleared before the signal, so a nested call does not announce the same rows again.
        markedFirst_ = markedLast_ = -1;
        if (first <= last)
            emit dataChanged(index(first), index(last));
    }
}

void ConversationTimelineRows::updateWorking()
{
    const bool working = store_.showsTyping();
    if (working == working_)
        return;
    // The indicator sits right after the last message, so the same number serves for inserting and
    // for removing it.
    const int row = headCount_ + messageCount();
    if (working) {
        beginInsertRows({}, row, row);
        working_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        working_ = false;
        endRemoveRows();
    }
}

// Keeps revisions_ and ids_ the same length as the message rows. Positions here count messages and
// leave out the head.
void ConversationTimelineRows::followRowChange(const RowChange& c)
{
    switch (c.kind) {
    case Change::Kind::inserted:
        revisions_.insert(revisions_.begin() + c.first, size_t(c.count), 0);
        for (qsizetype i = c.first; i < c.first + c.count; ++i)
            revisions_[size_t(i)] = nextRevision_++;
        // Zeros hold the places until apply writes the real digests.
        ids_.insert(ids_.begin() + c.first, size_t(c.count), 0);
        break;
    case Change::Kind::removed:
        revisions_.erase(revisions_.begin() + c.first, revisions_.begin() + c.first + c.count);
        ids_.erase(ids_.begin() + c.first, ids_.begin() + c.first + c.count);
        break;
    case Change::Kind::reset:
        revisions_.clear();
        for (qsizetype i = 0; i < c.count; ++i)
            revisions_.push_back(nextRevision_++);
        ids_.assign(size_t(c.count), 0);
        break;
    // No row moved, so both lists keep their shape; announceChanged gives the new revisions.
    case Change::Kind::changed: break;
    }
}

void ConversationTimelineRows::announceChanged(int first, int last)
{
    // Takes model rows, head included, hence the subtraction. The numbers are renewed before the
    // base class announces the rows, so a view that asks for them then gets the new ones.
    for (int row = first; row <= last; ++row)
        revisions_[size_t(row - headCount_)] = nextRevision_++;
    ListRows::announceChanged(first, last);
}

void ConversationTimelineRows::touchRows(int first, int last)
{
    // Cut to the message rows: head rows and the working row have no entry in revisions_, and
    // announceChanged would index outside it.
    first = std::max(first, headCount_);
    last = std::min(last, headCount_ + messageCount() - 1);
    if (first <= last)
        announceChanged(first, last);
}

} // namespace tessary
