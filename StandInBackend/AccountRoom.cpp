/*
 * Keeps running byte counts of what accounts store and hold, and refuses growth past the limits.
 * Stored bytes live in the account_room table, one row for an account and one for all together;
 * held bytes live in held_ and heldTotal_. fits() adds both parts, so what is held in memory also
 * lessens what may be stored. take() and hold() check before they count, while count() and
 * release() change the figures unconditionally.
 */
#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/StandInDatabase.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/UuidText.h"

#include <QSqlQuery>

#include <vector>

namespace tessary::standin {

namespace {

// The row that counts every account together; no account id is ever this.
const QString everyAccount = QStringLiteral("all");

} // namespace

// Measures without converting: "a", U+00E9, U+20AC and one surrogate pair take 1 + 2 + 3 + 4 = 10
// bytes. A surrogate without its partner counts 3, the size of the replacement character.
qsizetype storedBytes(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

bool fitsBound(QStringView text, qsizetype maxUnits, qsizetype maxGraphemes)
{
    if (text.size() > maxUnits)
        return false;
    return maxGraphemes <= 0 || graphemePrefix(text, maxGraphemes).whole;
}

std::optional<Response> bodyTooLarge(const Request& request, qsizetype maxBytes)
{
    if (request.body.size() > maxBytes)
        return Response::error(413, QStringLiteral("The request body is too large."));
    return std::nullopt;
}

AccountRoom::AccountRoom(const StandInDatabase& database) : database_(database)
{
    // The primary key is what the ON CONFLICT clause in add() relies on to keep one row for each
    // key.
    database_.run(QStringLiteral("CREATE TABLE IF NOT EXISTS account_room (user_id TEXT PRIMARY KEY,"
                                 " bytes INTEGER NOT NULL)"));
    // The kinds whose earlier rows have been counted.
    database_.run(QStringLiteral("CREATE TABLE IF NOT EXISTS account_room_counted (kind TEXT PRIMARY KEY)"));
}

qsizetype AccountRoom::stored(const QString& key) const
{
    QSqlQuery q = database_.run(QStringLiteral("SELECT bytes FROM account_room WHERE user_id = ?"), {key});
    return q.next() ? qsizetype(q.value(0).toLongLong()) : 0;
}

void AccountRoom::add(const QString& key, qsizetype bytes) const
{
    // The first amount makes the row and later ones are added to it: 500, then 128, gives 628. A
    // negative amount lowers it.
    database_.run(QStringLiteral("INSERT INTO account_room (user_id, bytes) VALUES (?, ?)"
                                 " ON CONFLICT(user_id) DO UPDATE SET bytes = bytes + excluded.bytes"),
                  {key, qint64(bytes)});
}

qsizetype AccountRoom::used(const QUuid& user) const
{
    return stored(uuidLower(user)) + held_.value(user);
}

qsizetype AccountRoom::total() const
{
    return stored(everyAccount) + heldTotal_;
}

bool AccountRoom::fits(const QUuid& user, qsizetype bytes) const
{
    // Shrinking passes even when count() has already taken the account past its limit. With the
    // default of 67108864 bytes, an account using 67108800 can add 64 but not 65.
    return bytes <= 0 || (used(user) + bytes <= limits.account && total() + bytes <= limits.total);
}

std::optional<Response> AccountRoom::take(const QUuid& user, qsizetype bytes, const QString& refusal) const
{
    if (!fits(user, bytes))
        return Response::error(413, refusal);
    count(user, bytes);
    return std::nullopt;
}

void AccountRoom::count(const QUuid& user, qsizetype bytes) const
{
    if (bytes == 0)
        return;
    // Both rows must move by the same amount, or the common row no longer equals the sum of the
    // accounts.
    add(uuidLower(user), bytes);
    add(everyAccount, bytes);
}

void AccountRoom::recount(const QString& kind, const QString& sums) const
{
    QSqlQuery done = database_.run(QStringLiteral("SELECT 1 FROM account_room_counted WHERE kind = ?"), {kind});
    if (done.next())
        return;
    done.finish();
    // The rows are gathered and the query finished before the first write, so no read is open
    // while add() changes the table.
    std::vector<std::pair<QString, qint64>> found;
    QSqlQuery q = database_.run(sums);
    while (q.next())
        found.emplace_back(q.value(0).toString(), q.value(1).toLongLong());
    q.finish();
    StandInTransaction transaction(database_);
    for (const auto& [key, bytes] : found) {
        add(key, bytes);
        add(everyAccount, bytes);
    }
    // Written in the same transaction as the sums: if it does not land, neither do they, and a
    // later call counts the kind anew without doubling it.
    database_.run(QStringLiteral("INSERT INTO account_room_counted (kind) VALUES (?)"), {kind});
    if (transaction.commit())
        qWarning("[StandIn] what an earlier run kept is counted once it can be written");
}

bool AccountRoom::canHold(const QUuid& user, qsizetype bytes) const
{
    // Held bytes must fit three ways: the general room, the account's held part and the common
    // held part. With 40 MiB stored, an account can hold at most 24 MiB, though heldAccount alone
    // would allow 32.
    return bytes <= 0
           || (fits(user, bytes) && held_.value(user) + bytes <= limits.heldAccount
               && heldTotal_ + bytes <= limits.held);
}

std::optional<Response> AccountRoom::hold(const QUuid& user, qsizetype bytes, const QString& refusal)
{
    if (!canHold(user, bytes))
        return Response::error(413, refusal);
    // Releasing a negative amount adds it, so one function keeps held_ and heldTotal_ in step.
    release(user, -bytes);
    return std::nullopt;
}

void AccountRoom::release(const QUuid& user, qsizetype bytes)
{
    if (bytes == 0)
        return;
    // Nothing is clamped at 0, so callers must give back the amounts they held. An account that
    // reaches 0 loses its entry, and value() then answers 0 for it.
    const qsizetype left = held_.value(user) - bytes;
    if (left == 0)
        held_.remove(user);
    else
        held_.insert(user, left);
    heldTotal_ -= bytes;
}

} // namespace tessary::standin
