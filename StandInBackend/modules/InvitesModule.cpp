/*
 * Keeps invitations as database rows and works out what an account has left by counting them, so
 * the module itself holds no tally that could drift. Both routes settle who is asking first. A
 * POST then goes through body checks, phone normalisation and the refusals that cost nothing, and
 * only after those takes room and writes the row inside one transaction. install() must run before
 * the rest, since it sets the server pointer and creates the table they read.
 */
#include "StandInBackend/modules/InvitesModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace tessary::standin {

namespace {

// "+" and 8 to 15 digits, or ten digits read as a US number; anything else is no number.
std::optional<QString> normalisedPhone(const QString& text)
{
    // Anchoring makes the whole text match, so a valid number with extra characters around it is
    // refused rather than cut down.
    static const QRegularExpression international(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+[0-9]{8,15}")));
    static const QRegularExpression us(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10}")));
    QString compact = text;
    // Only spaces, parentheses, hyphens and dots are dropped; a letter stays in and fails both
    // patterns. "(415) 555-0123" becomes "4155550123" and is returned as "+14155550123", while
    // "14155550123", eleven digits without a plus, gives nullopt.
    compact.remove(QRegularExpression(QStringLiteral("[ ()\\-.]")));
    if (international.match(compact).hasMatch())
        return compact;
    if (us.match(compact).hasMatch())
        return QStringLiteral("+1") + compact;
    return std::nullopt;
}

} // namespace

void InvitesModule::install(StandInServer& server)
{
    server_ = &server;
    server.database().run(QStringLiteral("CREATE TABLE IF NOT EXISTS invites ("
                                         " id TEXT PRIMARY KEY, user_id TEXT NOT NULL, phone TEXT NOT NULL, name TEXT,"
                                         " created_at TEXT NOT NULL)"));
    // The sum per row has to agree with what invite() takes for one. The casts to BLOB make
    // length() count bytes instead of characters, and COALESCE keeps a NULL name from turning the
    // row's whole term into NULL, which SUM would skip.
    server.room().recount(QStringLiteral("invites"),
                          QStringLiteral("SELECT user_id, SUM(%1 + length(CAST(phone AS BLOB))"
                                         " + COALESCE(length(CAST(name AS BLOB)), 0)) FROM invites GROUP BY user_id")
                              .arg(AccountRoom::itemBytes));
    server.route("GET", QStringLiteral("/api/v1/invites"), [this](const Request& r) { return list(r); });
    server.route("POST", QStringLiteral("/api/v1/invites"), [this](const Request& r) { return invite(r); });
}

int InvitesModule::available(const QUuid& user) const
{
    QSqlQuery q =
        server_->database().run(QStringLiteral("SELECT COUNT(*) FROM invites WHERE user_id = ?"), {uuidLower(user)});
    // With an allowance of 5 and three rows this gives 2; more rows than the allowance give 0,
    // never a negative number.
    return q.next() ? std::max(0, allowance - q.value(0).toInt()) : allowance;
}

Response InvitesModule::list(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    QJsonArray items;
    // Newest first by insertion order, so rows with the same created_at still have a definite
    // order.
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT id, phone, name, created_at FROM invites WHERE user_id = ? ORDER BY rowid DESC"),
        {uuidLower(*user)});
    while (q.next()) {
        QJsonObject item{
            {"id", q.value(0).toString()}, {"phone", q.value(1).toString()}, {"created_at", q.value(3).toString()}};
        // A missing name is sent as an explicit null, so the key is present in each item.
        item.insert(u"name", q.value(2).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(q.value(2).toString()));
        items.append(item);
    }
    return Response::json(
        QJsonObject{{"available", available(*user)}, {"testflight_url", installationLink}, {"items", items}});
}

Response InvitesModule::invite(const Request& request)
{
    const auto user = server_->authenticate(request);
    // The account itself is needed below for its own phone number; a user without one is answered
    // as unauthenticated.
    const auto inviter = user ? server_->accounts().account(*user) : std::nullopt;
    if (!inviter)
        return Response::unauthenticated(request);
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body || !body->value(u"phone").isString()
        || (body->contains(u"name") && !body->value(u"name").isString() && !body->value(u"name").isNull()))
        return Response::error(422, QStringLiteral("Phone is required; name must be text."));
    const auto phone = normalisedPhone(body->value(u"phone").toString());
    if (!phone)
        return Response::error(422, QStringLiteral("Enter a valid phone number."));
    // An absent or null name reads as an empty string here, and one of blanks only is trimmed to
    // the same, so all three are stored alike. The limit of 80 applies after trimming.
    const QString name = body->value(u"name").toString().trimmed();
    if (name.size() > 80)
        return Response::error(422, QStringLiteral("The name is too long."));
    // The comparison uses the normalised number, so spacing or brackets in the request make no
    // difference.
    if (inviter->phone == phone)
        return Response::error(409, QStringLiteral("This number cannot be invited."));
    const QJsonObject sent{
        {"status", "invited"}, {"notification", "sent"}, {"phone", *phone}, {"testflight_url", installationLink}};
    // Someone who already has an account needs no invitation, and it costs none.
    if (server_->accounts().accountWithPhone(*phone)) {
        QJsonObject approved = sent;
        approved.insert(u"status", QStringLiteral("already_approved"));
        return Response::json(approved);
    }
    // Checked after the lookup above, so an account with nothing left still learns that a number
    // already has an account.
    if (available(*user) == 0)
        return Response::error(409, QStringLiteral("No invites available."));
    // Room is taken before the insert, so a refusal returns with no row written and nothing
    // committed.
    StandInTransaction transaction(server_->database());
    if (auto refused = server_->room().take(*user, AccountRoom::itemBytes + storedBytes(*phone) + storedBytes(name),
                                            QStringLiteral("There is no room for more invites.")))
        return *refused;
    // An empty name is bound as a null of text type, which list() later recognises with isNull().
    server_->database().run(
        QStringLiteral("INSERT INTO invites (id, user_id, phone, name, created_at) VALUES (?, ?, ?, ?, ?)"),
        {uuidLower(QUuid::createUuid()), uuidLower(*user), *phone,
         name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name),
         formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds)});
    // Success is answered only once the commit has gone through.
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    return Response::json(sent);
}

} // namespace tessary::standin
