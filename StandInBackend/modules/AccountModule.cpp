#include "StandInBackend/modules/AccountModule.h"

#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace tessary::standin {
namespace {

QString identifierKey(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    return email ? QStringLiteral("email:") + email->toLower() : QStringLiteral("phone:") + phone.value_or(QString());
}

bool hasText(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

// Decodes a request body into a record, or answers 422 naming the failing key.
template <typename T>
std::optional<T> decodeBody(const Request& request, Response& failure)
{
    try {
        return json::decode<T>(request.body);
    } catch (const json::DecodeError& e) {
        failure = Response::error(422, e.describe());
        return std::nullopt;
    }
}

Response unauthenticated()
{
    return Response::error(401, QStringLiteral("Not authenticated"));
}

} // namespace

void AccountModule::install(StandInServer& server)
{
    m_server = &server;
    server.route("POST", QStringLiteral("/auth/send-code"), [this](const Request& r) { return sendCode(r); });
    server.route("POST", QStringLiteral("/auth/verify"), [this](const Request& r) { return verify(r); });
    server.route("GET", QStringLiteral("/auth/profile"), [this](const Request& r) { return profile(r); });
    server.route("PATCH", QStringLiteral("/auth/profile"), [this](const Request& r) { return patchProfile(r); });
    server.route("DELETE", QStringLiteral("/me"), [this](const Request& r) { return deleteAccount(r); });
}

std::optional<QUuid> AccountModule::userForToken(const QString& token) const
{
    const auto it = m_sessions.constFind(token);
    if (it == m_sessions.constEnd())
        return std::nullopt;
    return *it;
}

const AccountModule::Account* AccountModule::account(const QUuid& id) const
{
    const auto it = m_accounts.constFind(id);
    return it == m_accounts.constEnd() ? nullptr : &*it;
}

AccountModule::Account* AccountModule::account(const QUuid& id)
{
    const auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &*it;
}

QString AccountModule::signIn(const QString& phone)
{
    return newSession(accountFor(std::nullopt, phone));
}

void AccountModule::invalidateSession(const QString& token)
{
    if (!m_sessions.remove(token))
        return;
    for (const auto& hook : m_invalidationHooks)
        hook(token);
}

void AccountModule::onSessionInvalidated(std::function<void(const QString&)> hook)
{
    m_invalidationHooks.push_back(std::move(hook));
}

QString AccountModule::issueCode(const QString& identifier)
{
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    m_codes.insert(identifier, PendingCode{code, QDateTime::currentDateTimeUtc().addSecs(codeLifetimeSeconds)});
    return code;
}

bool AccountModule::consumeCode(const QString& identifier, const QString& code)
{
    const auto it = m_codes.constFind(identifier);
    if (it == m_codes.constEnd() || it->code != code || it->expires < QDateTime::currentDateTimeUtc())
        return false;
    m_codes.erase(it);
    return true;
}

QUuid AccountModule::accountFor(const std::optional<QString>& email, const std::optional<QString>& phone)
{
    for (const Account& a : std::as_const(m_accounts)) {
        if ((email && a.email && a.email->compare(*email, Qt::CaseInsensitive) == 0) || (phone && a.phone == phone))
            return a.id;
    }
    Account a;
    a.id = QUuid::createUuid();
    a.email = email;
    a.phone = phone;
    a.accessAllowed = !waitlistNewAccounts;
    m_accounts.insert(a.id, a);
    return a.id;
}

QString AccountModule::newSession(const QUuid& user)
{
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    const QString token = QString::fromLatin1(raw.toHex());
    m_sessions.insert(token, user);
    return token;
}

Response AccountModule::sendCode(const Request& request)
{
    Response failure;
    const auto body = decodeBody<AuthSendCodeRequest>(request, failure);
    if (!body)
        return failure;
    if (hasText(body->email) == hasText(body->phone))
        return Response::error(400, QStringLiteral("Provide exactly one of phone or email."));
    const QString code = issueCode(identifierKey(body->email, body->phone));
    return Response::json(json::encode(AuthSendCodeResponse{true, codeLifetimeSeconds, code}));
}

Response AccountModule::verify(const Request& request)
{
    Response failure;
    const auto body = decodeBody<AuthVerifyRequest>(request, failure);
    if (!body)
        return failure;
    if (hasText(body->email) == hasText(body->phone))
        return Response::error(400, QStringLiteral("Provide exactly one of phone or email."));
    if (!consumeCode(identifierKey(body->email, body->phone), body->code))
        return Response::error(400, QStringLiteral("Invalid or expired code."));
    const QUuid user = accountFor(body->email, body->phone);
    return Response::json(json::encode(AuthVerifyResponse{newSession(user), user}));
}

Response AccountModule::profile(const Request& request)
{
    const auto user = m_server->authenticate(request);
    const Account* a = user ? account(*user) : nullptr;
    if (!a)
        return unauthenticated();
    ProfileResponse p;
    p.access_allowed = a->accessAllowed;
    p.email = a->email;
    p.phone = a->phone;
    p.quibb_notifications_enabled = a->notificationsEnabled;
    p.quibb_notification_previews_enabled = a->notificationPreviewsEnabled;
    return Response::json(json::encode(p));
}

Response AccountModule::patchProfile(const Request& request)
{
    const auto user = m_server->authenticate(request);
    Account* a = user ? account(*user) : nullptr;
    if (!a)
        return unauthenticated();
    Response failure;
    const auto patch = decodeBody<ProfilePatchRequest>(request, failure);
    if (!patch)
        return failure;

    // Check everything before changing anything, so a refused patch changes nothing.
    auto takenByOther = [&](const std::optional<QString>& email, const std::optional<QString>& phone) {
        for (const Account& other : std::as_const(m_accounts)) {
            if (other.id == a->id)
                continue;
            if ((email && other.email && other.email->compare(*email, Qt::CaseInsensitive) == 0) || (phone && other.phone == phone))
                return true;
        }
        return false;
    };
    if (patch->email && takenByOther(patch->email, std::nullopt))
        return Response::error(409, QStringLiteral("That email is already in use."));
    if (patch->phone && takenByOther(std::nullopt, patch->phone))
        return Response::error(409, QStringLiteral("That phone number is already in use."));
    if (patch->email && !consumeCode(identifierKey(patch->email, std::nullopt), patch->email_code.value_or(QString())))
        return Response::error(400, QStringLiteral("Invalid or expired code."));
    if (patch->phone && !consumeCode(identifierKey(std::nullopt, patch->phone), patch->phone_code.value_or(QString())))
        return Response::error(400, QStringLiteral("Invalid or expired code."));

    if (patch->email)
        a->email = patch->email;
    if (patch->phone)
        a->phone = patch->phone;
    if (patch->quibb_notifications_enabled)
        a->notificationsEnabled = *patch->quibb_notifications_enabled;
    if (patch->quibb_notification_previews_enabled)
        a->notificationPreviewsEnabled = *patch->quibb_notification_previews_enabled;
    return profile(request);
}

Response AccountModule::deleteAccount(const Request& request)
{
    const auto user = m_server->authenticate(request);
    if (!user || !account(*user))
        return unauthenticated();
    m_accounts.remove(*user);
    const QStringList tokens = m_sessions.keys(*user);
    for (const QString& token : tokens)
        invalidateSession(token);
    return Response::json(json::encode(DeleteAccountResponse{true, true}));
}

} // namespace tessary::standin
