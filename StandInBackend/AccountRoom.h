#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace tessary::standin {

class StandInDatabase;

// The UTF-8 bytes `text` takes as it is kept.
qsizetype storedBytes(QStringView text);
// Whether `text` is at most `maxUnits` UTF-16 units long and, when `maxGraphemes` is above 0, at most
// that many user-perceived characters. The units are checked first, so a long text is never walked.
bool fitsBound(QStringView text, qsizetype maxUnits, qsizetype maxGraphemes = 0);

// 413 "The request body is too large." for a body past `maxBytes`: one that could hold nothing the route
// keeps, refused before it is read.
std::optional<Response> bodyTooLarge(const Request& request, qsizetype maxBytes);
// Far past any small request the application sends: an identifier, a few names and switches.
inline constexpr qsizetype smallBodyBytes = 16 * 1024;

// What each account keeps of what its clients sent, counted as it is kept: the texts it stored in the
// database and what the stand-in holds of it in memory. Accounts are free to make, so every account
// together has a room too. The stored part is counted in the database, in the same transaction as
// what it counts, so it is never counted unless it landed; what is held in memory is counted here and
// ends with the server.
class AccountRoom {
public:
    // One account's room, the room of every account together, and the part of them that may be held in
    // memory: an account's list answered from memory is never larger than what it may hold. Past them, 413.
    struct Limits {
        qsizetype account = 64 * 1024 * 1024;
        qsizetype total = 256 * 1024 * 1024;
        qsizetype heldAccount = 32 * 1024 * 1024;
        qsizetype held = 64 * 1024 * 1024;
    };
    // What each kept item is counted for beside its texts: its row, its ids and times.
    static constexpr qsizetype itemBytes = 128;

    // Tests make the room smaller.
    Limits limits;

    explicit AccountRoom(const StandInDatabase& database);

    // ---- stored, inside the caller's open transaction ----
    // Counts `bytes` more for the account, or, when they do not fit, counts nothing and answers 413
    // with `refusal`. Fewer (negative) always fit.
    [[nodiscard]] std::optional<Response> take(const QUuid& user, qsizetype bytes, const QString& refusal) const;
    // Counts `bytes` more (fewer when negative) whether or not they fit: what the stand-in itself must
    // write, or a change checked with fits() before.
    void count(const QUuid& user, qsizetype bytes) const;
    bool fits(const QUuid& user, qsizetype bytes) const;
    // Counts, once, what an earlier run stored of one kind: `sums` is a query answering rows of
    // (user id, bytes).
    void recount(const QString& kind, const QString& sums) const;

    // ---- held in memory ----
    // Counts `bytes` more held for the account, or, when they do not fit, counts nothing and answers
    // 413 with `refusal`.
    [[nodiscard]] std::optional<Response> hold(const QUuid& user, qsizetype bytes, const QString& refusal);
    bool canHold(const QUuid& user, qsizetype bytes) const;
    // Counts `bytes` more held whether or not they fit: what the stand-in itself must keep.
    void addHeld(const QUuid& user, qsizetype bytes) { release(user, -bytes); }
    void release(const QUuid& user, qsizetype bytes);

    // What the account keeps, stored and held, and what every account keeps together.
    qsizetype used(const QUuid& user) const;
    qsizetype total() const;
    qsizetype held() const { return heldTotal_; }

private:
    qsizetype stored(const QString& key) const;
    void add(const QString& key, qsizetype bytes) const;

    const StandInDatabase& database_;
    QHash<QUuid, qsizetype> held_;
    qsizetype heldTotal_ = 0;
};

} // namespace tessary::standin
