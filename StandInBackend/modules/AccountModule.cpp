/*
 * Signs users in with one-time codes and keeps their accounts and sessions. A code is issued by
 * /auth/send-code and held in memory; /auth/verify checks it, finds or creates the account and
 * returns a new session token. Pending codes sit in codes_, with expiring_ as an index by expiry,
 * and the two must change together. Accounts and sessions live in the database, which is reached
 * through server_, so install() has to run before anything else that touches them. Writes of
 * several rows share one transaction, and codes are dropped only after it commits.
 */
#include "StandInBackend/modules/AccountModule.h"

#include "StandInBackend/AccountRoom.h"

#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace tessary::standin {
namespace {

QString identifierKey(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    return email ? QStringLiteral("email:") + email->toLower() : QStringLiteral("phone:") + phone.value_or(QString());
}

// An address of nothing but spaces counts as not given.
bool hasText(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

// Decodes a request body into a record, or answers 422 naming the failing key.
template <typename T>
std::optional<T> decodeBody(const Request& request, Response& failure)
{
    // The size is checked before parsing, so an oversized body is never decoded. The caller's
    // failure is filled exactly when nothing is returned.
    if (auto refused = bodyTooLarge(request, smallBodyBytes)) {
        failure = *refused;
        return std::nullopt;
    }
    try {
        return json::decode<T>(request.body);
    } catch (const json::DecodeError& e) {
        failure = Response::error(422, e.describe());
        return std::nullopt;
    }
}

// Why an address cannot have a code: one longer than any address can be.
std::optional<Response> addressRefusal(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    if (email
        && !(fitsBound(*email, AccountModule::maxEmailBytes) && storedBytes(*email) <= AccountModule::maxEmailBytes))
        return Response::error(422, QStringLiteral("The email address is too long."));
    if (phone && !fitsBound(*phone, AccountModule::maxPhoneCharacters))
        return Response::error(422, QStringLiteral("The phone number is too long."));
    return std::nullopt;
}

// SQL NULL means the account has no such address; an empty text would still count as a value.
std::optional<QString> optionalText(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

void AccountModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("POST", QStringLiteral("/auth/send-code"), [this](const Request& r) { return sendCode(r); });
    server.route("POST", QStringLiteral("/auth/verify"), [this](const Request& r) { return verify(r); });
    server.route("GET", QStringLiteral("/auth/profile"), [this](const Request& r) { return profile(r); });
    server.route("PATCH", QStringLiteral("/auth/profile"), [this](const Request& r) { return patchProfile(r); });
    server.route("DELETE", QStringLiteral("/me"), [this](const Request& r) { return deleteAccount(r); });
}

StandInDatabase& AccountModule::db() const
{
    return server_->database();
}

// Sessions are stored under a key derived from the token, so the lookup derives the same key. A
// hit proves the session, not that its account still exists, which is why the handlers below also
// call account().
std::optional<QUuid> AccountModule::userForToken(const QString& token) const
{
    QSqlQuery q = db().run(QStringLiteral("SELECT user_id FROM sessions WHERE token_key = ?"),
                           {StandInDatabase::tokenKey(token)});
    if (!q.next())
        return std::nullopt;
    return parseUuid(q.value(0).toString());
}

std::optional<AccountModule::Account> AccountModule::account(const QUuid& id) const
{
    QSqlQuery q =
        db().run(QStringLiteral("SELECT email, phone, access_allowed, notifications_enabled, previews_enabled "
                                "FROM accounts WHERE id = ?"),
                 {uuidLower(id)});
    if (!q.next())
        return std::nullopt;
    // The columns are taken by position and must stay in the order of the SELECT.
    return Account{id,
                   optionalText(q.value(0)),
                   optionalText(q.value(1)),
                   q.value(2).toBool(),
                   q.value(3).toBool(),
                   q.value(4).toBool()};
}

// Opens a session for a phone without a code, creating the account if needed. commit() gives a
// value when it fails, and the caller then gets an empty token.
QString AccountModule::signIn(const QString& phone)
{
    StandInTransaction transaction(db());
    const QString token = newSession(accountFor(std::nullopt, phone));
    return transaction.commit() ? QString() : token;
}

// The hooks run only when a row was really deleted, so a second call with the same token, or one
// whose write failed, tells nobody.
void AccountModule::invalidateSession(const QString& token)
{
    int ended = 0;
    if (db().write(QStringLiteral("DELETE FROM sessions WHERE token_key = ?"), {StandInDatabase::tokenKey(token)},
                   &ended)
        || ended < 1)
        return;
    for (const auto& hook : invalidationHooks_)
        hook(token);
}

void AccountModule::onSessionInvalidated(std::function<void(const QString&)> hook)
{
    invalidationHooks_.push_back(std::move(hook));
}

void AccountModule::onCodeIssued(std::function<void(const QString&, const QString&)> hook)
{
    codeHooks_.push_back(std::move(hook));
}

// Removes a pending code from both tables; an unknown key changes nothing.
void AccountModule::forget(const QString& key)
{
    const auto it = codes_.constFind(key);
    if (it == codes_.cend())
        return;
    // Codes issued at the same instant share an expiry, so the entry is picked by its key among
    // the equal ones. Erasing invalidates the iterator, hence the break at once.
    for (auto [at, end] = expiring_.equal_range(it->expires); at != end; ++at) {
        if (at->second == key) {
            expiring_.erase(at);
            break;
        }
    }
    // Comes last because the search above reads the expiry through this iterator.
    codes_.erase(it);
}

// The index is sorted by expiry, so the walk stops at the first code still good. A code expiring
// exactly now is kept, in step with codeMatches, which still accepts it.
void AccountModule::dropExpiredCodes()
{
    const QDateTime now = clock();
    while (!expiring_.empty() && expiring_.begin()->first < now) {
        codes_.remove(expiring_.begin()->second);
        expiring_.erase(expiring_.begin());
    }
}

// Gives an address a new code in place of its old one, or nothing when too many are pending.
// Expired codes go first so that they don't use up the limit.
std::optional<QString> AccountModule::issueCode(const std::optional<QString>& email,
                                                const std::optional<QString>& phone)
{
    dropExpiredCodes();
    const QString key = identifierKey(email, phone);
    // An address that already has a code may get another even at the limit, since replacing it
    // doesn't make the table grow.
    if (!codes_.contains(key) && codes_.size() >= pendingCodeLimit)
        return std::nullopt;
    forget(key);
    // bounded() gives 0 to 999999 and the padding keeps six digits: 42 becomes "000042".
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    const QDateTime expires = clock().addSecs(codeLifetimeSeconds);
    codes_.insert(key, PendingCode{code, expires});
    expiring_.emplace(expires, key);
    // The code is already stored when the hooks hear of it, so it can be used right away.
    for (const auto& hook : codeHooks_)
        hook(email ? *email : phone.value_or(QString()), code);
    return code;
}

// Only looks and leaves the code in place; callers use dropCode once their own write has gone
// through.
bool AccountModule::codeMatches(const std::optional<QString>& email, const std::optional<QString>& phone,
                                const QString& code) const
{
    const auto it = codes_.constFind(identifierKey(email, phone));
    return it != codes_.constEnd() && it->code == code && it->expires >= clock();
}

void AccountModule::dropCode(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    forget(identifierKey(email, phone));
}

// Looks by email when one is given and by phone otherwise, never by both. Emails are matched on
// their lowered copy.
std::optional<QUuid> AccountModule::accountWith(const std::optional<QString>& email,
                                                const std::optional<QString>& phone) const
{
    QSqlQuery q =
        email ? db().run(QStringLiteral("SELECT id FROM accounts WHERE email_key = ?"), {email->toLower()})
              : db().run(QStringLiteral("SELECT id FROM accounts WHERE phone = ?"), {phone.value_or(QString())});
    if (!q.next())
        return std::nullopt;
    return parseUuid(q.value(0).toString());
}

// Finds the account or creates it. Callers hold a transaction around this and newSession, so an
// account and its first session are written together.
QUuid AccountModule::accountFor(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    if (const auto existing = accountWith(email, phone))
        return *existing;
    const QUuid id = QUuid::createUuid();
    // The email is kept as typed for display and lowered in email_key for lookups. Notifications
    // and previews start switched on, and access is granted unless new accounts are waitlisted.
    db().run(QStringLiteral("INSERT INTO accounts (id, email, email_key, phone, access_allowed, notifications_enabled, "
                            "previews_enabled) VALUES (?, ?, ?, ?, ?, 1, 1)"),
             {uuidLower(id), textOrNull(email),
              textOrNull(email ? std::optional<QString>(email->toLower()) : std::nullopt), textOrNull(phone),
              !waitlistNewAccounts});
    return id;
}

QString AccountModule::newSession(const QUuid& user)
{
    QByteArray raw(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 words; as hex they make a token of 64
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    const QString token = QString::fromLatin1(raw.toHex());
    // Only the derived key is stored, so the returned token can't be read back from the database
    // later.
    db().run(QStringLiteral("INSERT INTO sessions (token_key, user_id) VALUES (?, ?)"),
             {StandInDatabase::tokenKey(token), uuidLower(user)});
    return token;
}

Response AccountModule::sendCode(const Request& request)
{
    Response failure;
    const auto body = decodeBody<AuthSendCodeRequest>(request, failure);
    if (!body)
        return failure;
    // Equal answers mean that both addresses have text or neither has.
    if (hasText(body->email) == hasText(body->phone))
        return Response::error(400, QStringLiteral("Provide exactly one of phone or email."));
    if (auto refused = addressRefusal(body->email, body->phone))
        return *refused;
    const auto code = issueCode(body->email, body->phone);
    if (!code) {
        Response busy = Response::error(429, QStringLiteral("Too many sign-in codes are waiting. Try again later."));
        // The earliest expiry is when the next place frees up. secsTo drops fractions, so 400 ms
        // left would give 0; the client is told at least 1 second.
        const qint64 wait = clock().secsTo(expiring_.begin()->first);
        busy.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(std::max<qint64>(1, wait))));
        return busy;
    }
    return Response::json(json::encode(AuthSendCodeResponse{true, codeLifetimeSeconds, *code}));
}

Response AccountModule::verify(const Request& request)
{
    Response failure;
    const auto body = decodeBody<AuthVerifyRequest>(request, failure);
    if (!body)
        return failure;
    if (hasText(body->email) == hasText(body->phone))
        return Response::error(400, QStringLiteral("Provide exactly one of phone or email."));
    if (auto refused = addressRefusal(body->email, body->phone))
        return *refused;
    // A wrong, an expired and a never issued code all get the same answer.
    if (!codeMatches(body->email, body->phone, body->code))
        return Response::error(400, QStringLiteral("Invalid or expired code."));
    // The code stays good until the account and its session are written, so a failed write can be retried.
    StandInTransaction transaction(db());
    const QUuid user = accountFor(body->email, body->phone);
    const QString token = newSession(user);
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    // From here the code can't be used for a second sign-in.
    dropCode(body->email, body->phone);
    return Response::json(json::encode(AuthVerifyResponse{token, user}));
}

Response AccountModule::profile(const Request& request)
{
    const auto user = server_->authenticate(request);
    // The session and the account are two separate checks: a token whose account row is gone is
    // answered like an unknown one.
    const auto a = user ? account(*user) : std::nullopt;
    if (!a)
        return Response::unauthenticated(request);
    ProfileResponse p;
    p.access_allowed = a->accessAllowed;
    p.email = a->email;
    p.phone = a->phone;
    p.quibb_notifications_enabled = a->notificationsEnabled;
    p.quibb_notification_previews_enabled = a->notificationPreviewsEnabled;
    return Response::json(json::encode(p));
}

// Changes just the fields present in the patch. A new email or phone needs a code issued to that
// same address, so the user has to ask for one through /auth/send-code first.
Response AccountModule::patchProfile(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user || !account(*user))
        return Response::unauthenticated(request);
    Response failure;
    const auto patch = decodeBody<ProfilePatchRequest>(request, failure);
    if (!patch)
        return failure;

    // Check everything before changing anything, so a refused patch changes nothing.
    if (auto refused = addressRefusal(patch->email, patch->phone))
        return *refused;
    // Finding the user's own account is no conflict, so an email can be changed in letter case
    // alone.
    auto takenByOther = [&](const std::optional<QString>& email, const std::optional<QString>& phone) {
        const auto owner = accountWith(email, phone);
        return owner && *owner != *user;
    };
    // Email and phone are tested in separate calls because accountWith ignores the phone when an
    // email is given.
    if (patch->email && takenByOther(patch->email, std::nullopt))
        return Response::error(409, QStringLiteral("That email is already in use."));
    if (patch->phone && takenByOther(std::nullopt, patch->phone))
        return Response::error(409, QStringLiteral("That phone number is already in use."));
    // A patch that leaves the code out is refused like one with a wrong code.
    if (patch->email && !codeMatches(patch->email, std::nullopt, patch->email_code.value_or(QString())))
        return Response::error(400, QStringLiteral("Invalid or expired code."));
    if (patch->phone && !codeMatches(std::nullopt, patch->phone, patch->phone_code.value_or(QString())))
        return Response::error(400, QStringLiteral("Invalid or expired code."));

    const QString id = uuidLower(*user);
    StandInTransaction transaction(db());
    // Both columns change together: lookups read email_key, so an old value there would keep the
    // former address signing in to this account.
    if (patch->email)
        db().run(QStringLiteral("UPDATE accounts SET email = ?, email_key = ? WHERE id = ?"),
                 {*patch->email, patch->email->toLower(), id});
    if (patch->phone)
        db().run(QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"), {*patch->phone, id});
    if (patch->quibb_notifications_enabled)
        db().run(QStringLiteral("UPDATE accounts SET notifications_enabled = ? WHERE id = ?"),
                 {*patch->quibb_notifications_enabled, id});
    if (patch->quibb_notification_previews_enabled)
        db().run(QStringLiteral("UPDATE accounts SET previews_enabled = ? WHERE id = ?"),
                 {*patch->quibb_notification_previews_enabled, id});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    // Codes are used up only after the commit, so a patch that failed to save can be sent again
    // with the same ones.
    if (patch->email)
        dropCode(patch->email, std::nullopt);
    if (patch->phone)
        dropCode(std::nullopt, patch->phone);
    // Reads the row again, so the answer shows what was stored.
    return profile(request);
}

Response AccountModule::deleteAccount(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user || !account(*user))
        return Response::unauthenticated(request);
    const QString id = uuidLower(*user);
    // Every session of the account ends. Only tokens are kept hashed, so the other modules hear of the one
    // that asked; the others find their session gone at their next request.
    StandInTransaction transaction(db());
    // The account and its sessions go in one transaction, so a failure can't leave one without the
    // other.
    db().run(QStringLiteral("DELETE FROM accounts WHERE id = ?"), {id});
    db().run(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {id});
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    // The hooks are called directly because invalidateSession runs them only when it deletes a
    // session row, and that row is already gone.
    if (const auto token = request.bearerToken())
        for (const auto& hook : invalidationHooks_)
            hook(*token);
    return Response::json(json::encode(DeleteAccountResponse{true, true}));
}

} // namespace tessary::standin
