/*
 * Turns text into key press and release messages sent to the desktop portal over D-Bus. type()
 * first awaits ensureSession(), which reuses the session in session_ or runs CreateSession,
 * SelectDevices and Start in that order, each through request(). The portal's answers reach the
 * onResponse slot, which passes them on as the answered signal that request() awaits. An empty
 * session_ means there is no session, and both close() and onClosed() bring it back to that state.
 */
#include "QuibbDictation/insertion/RemoteDesktopKeyboard.h"

#include "TessaryCore/base/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <qcoro/qcorosignal.h>

namespace tessary {

namespace {

const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// A bit in the portal's device mask, used both to ask for the keyboard and to test what is offered
// or granted.
constexpr uint keyboardDevice = 1;
constexpr uint persistUntilRevoked = 2;
// Bounds the blocking call in available(), which holds up the calling thread while it waits.
constexpr int propertyTimeoutMS = 500;

// The keyboard alone, kept until the user revokes it, with the token of the last approval.
QVariantMap deviceOptions(const QString& restoreToken)
{
    QVariantMap options{{QStringLiteral("types"), keyboardDevice},
                        {QStringLiteral("persist_mode"), persistUntilRevoked}};
    // Before the first approval there is no token, so the key is left out rather than sent empty.
    if (!restoreToken.isEmpty())
        options.insert(QStringLiteral("restore_token"), restoreToken);
    return options;
}

} // namespace

RemoteDesktopKeyboard::RemoteDesktopKeyboard(QDBusConnection bus, QSettings* settings)
    : bus_(std::move(bus)), settings_(settings)
{
}

RemoteDesktopKeyboard::~RemoteDesktopKeyboard()
{
    close();
}

// Reads the portal's device mask on the first call and keeps the result in available_ for the
// object's life, a failed read included. A mask of 3 gives 3 & 1 = 1, so true; a mask of 2 gives
// 0, so false.
bool RemoteDesktopKeyboard::available()
{
    if (!available_) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << remoteDesktop << QStringLiteral("AvailableDeviceTypes");
        const QDBusMessage reply = bus_.call(get, QDBus::Block, propertyTimeoutMS);
        // An error, a timeout or an empty reply counts as no devices. The property arrives wrapped
        // in a D-Bus variant, which has to be opened before the number can be read.
        const uint types = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                               ? reply.arguments().first().value<QDBusVariant>().variant().toUInt()
                               : 0;
        available_ = (types & keyboardDevice) != 0;
    }
    return *available_;
}

// For example, é (0xe9) is returned unchanged, € (0x20ac) becomes 0x010020ac and 😀 (0x1f600)
// becomes 0x0101f600. Newline and tab are handled first because they stand for keys, not printable
// characters.
quint32 RemoteDesktopKeyboard::keysym(char32_t codePoint)
{
    switch (codePoint) {
    case U'\n': return 0xff0d; // Return
    case U'\t': return 0xff09; // Tab
    default: break;
    }
    // Latin-1 characters are their own key symbols; every other character has one of Unicode's.
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff))
        return codePoint;
    return 0x01000000u | codePoint;
}

void RemoteDesktopKeyboard::onResponse(uint response, const QVariantMap& results)
{
    Q_EMIT answered(response, results);
}

void RemoteDesktopKeyboard::onClosed()
{
    // The desktop ended the session (the user revoked it): the next text asks for a new one.
    bus_.disconnect(DesktopPortal::service, session_, DesktopPortal::sessionInterface, QStringLiteral("Closed"), this,
                    SLOT(onClosed()));
    session_.clear();
}

QCoro::Task<std::optional<QVariantMap>> RemoteDesktopKeyboard::request(const QString& method, QList<QVariant> arguments,
                                                                       QVariantMap options)
{
    // The counter gives each request its own token, tessary_typing_1 first, and with it an object
    // path that can be worked out before the call is made.
    const QString token = QStringLiteral("tessary_typing_%1").arg(++requests_);
    const QString path = DesktopPortal::requestPath(bus_.baseService(), token);
    // Listen before asking: the answer may come before the call returns.
    bus_.connect(DesktopPortal::service, path, DesktopPortal::requestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(uint, QVariantMap)));
    // The portal names the request's object after this token, so it must be the one `path` was
    // built from; otherwise the answer would go to a path nobody listens on.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call =
        QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, remoteDesktop, method);
    arguments << options;
    call.setArguments(arguments);
    bus_.asyncCall(call);
    const auto answer = co_await qCoro(this, &RemoteDesktopKeyboard::answered, answerWithin);
    bus_.disconnect(DesktopPortal::service, path, DesktopPortal::requestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
    // A wait longer than answerWithin and a non-zero response, such as the user's refusal, both
    // become nullopt.
    if (!answer || std::get<0>(*answer) != 0)
        co_return std::nullopt;
    co_return std::get<1>(*answer);
}

QCoro::Task<bool> RemoteDesktopKeyboard::ensureSession()
{
    if (!session_.isEmpty())
        co_return true;
    if (!available())
        co_return false;
    // (GCC takes no string literal macros inside a co_await's operands, nor in brace lists of a coroutine.)
    const QString createSession = QStringLiteral("CreateSession");
    QVariantMap sessionOptions;
    sessionOptions.insert(QStringLiteral("session_handle_token"), QStringLiteral("tessary_typing"));
    const auto created = co_await request(createSession, QList<QVariant>(), sessionOptions);
    if (!created)
        co_return false;
    const QString session = created->value(QStringLiteral("session_handle")).toString();
    if (session.isEmpty())
        co_return false;
    const QVariant handle = QVariant::fromValue(QDBusObjectPath(session));
    const QVariantMap devices =
        deviceOptions(settings_ ? settings_->value(QLatin1String(restoreTokenKey)).toString() : QString());
    const QString selectDevices = QStringLiteral("SelectDevices");
    const QString start = QStringLiteral("Start");
    QList<QVariant> onSession;
    onSession << handle;
    const auto selected = co_await request(selectDevices, onSession, devices);
    std::optional<QVariantMap> started;
    // request() adds the options to its own copy of the list, so onSession still holds just the
    // handle here. Start then receives handle, parent window and options, in that order.
    onSession << QString(); // no parent window
    if (selected)
        started = co_await request(start, onSession, QVariantMap());
    // Start can succeed without granting the keyboard, so the granted mask is tested as well.
    // session_ is filled in here only to give close() a path to end; close() empties it again.
    if (!started || (started->value(QStringLiteral("devices")).toUInt() & keyboardDevice) == 0) {
        session_ = session;
        close();
        co_return false;
    }
    // A token is good once: the next session asks with the one this answer brought.
    if (settings_ && started->contains(QStringLiteral("restore_token")))
        settings_->setValue(QLatin1String(restoreTokenKey), started->value(QStringLiteral("restore_token")).toString());
    session_ = session;
    bus_.connect(DesktopPortal::service, session_, DesktopPortal::sessionInterface, QStringLiteral("Closed"), this,
                 SLOT(onClosed()));
    co_return true;
}

// Returns true once every key message has been handed to the bus, without waiting for replies, so
// it does not confirm that the text appeared. Empty text still opens a session and then sends
// nothing.
QCoro::Task<bool> RemoteDesktopKeyboard::type(QString text)
{
    QPointer<RemoteDesktopKeyboard> self(this);
    if (!co_await ensureSession() || !self)
        co_return false;
    const QVariant handle = QVariant::fromValue(QDBusObjectPath(session_));
    // UTF-32 gives one code point per character, so a surrogate pair yields a single key symbol
    // instead of two halves.
    for (const char32_t codePoint : text.toStdU32String()) {
        // 1 presses and 0 releases, so "Hi" sends four messages: H down, H up, i down, i up.
        for (const uint state : {1u, 0u}) {
            QDBusMessage key = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
                                                              remoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
            // The C++ types set the D-Bus signature: the key symbol must go as a signed int and
            // the state as an unsigned one to match the portal's method.
            key << handle << QVariantMap{} << int(keysym(codePoint)) << state;
            // In order, each one sent without waiting: the bus keeps them in sequence.
            if (!bus_.send(key))
                co_return false;
        }
    }
    co_return true;
}

// Can be called repeatedly, since it does nothing once session_ is empty. It stops listening for
// Closed before asking for the close, so ending the session here does not also run onClosed().
void RemoteDesktopKeyboard::close()
{
    if (session_.isEmpty())
        return;
    bus_.disconnect(DesktopPortal::service, session_, DesktopPortal::sessionInterface, QStringLiteral("Closed"), this,
                    SLOT(onClosed()));
    bus_.send(QDBusMessage::createMethodCall(DesktopPortal::service, session_, DesktopPortal::sessionInterface,
                                             QStringLiteral("Close")));
    session_.clear();
}

} // namespace tessary
