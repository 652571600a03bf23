#include "Tessary/features/email/EmailScreens.h"

#include "Tessary/state/AppState.h"

#include <QDir>
#include <QPointer>

namespace tessary {

namespace {

// Calls `apply` on `receiver` each time the signed-in account changes.
void onAccount(const EmailServices& services, QObject* receiver, std::function<void()> apply)
{
    if (services.appState)
        QObject::connect(services.appState, &AppState::didChange, receiver,
                         [apply = std::move(apply)](AppState::Field field) {
                             if (field == AppState::Field::token)
                                 apply();
                         });
}

// The key of a read that follows the account; none signed in is a key of its own.
QString accountKey(const EmailServices& services)
{
    return services.tokens().value_or(QStringLiteral("\u0001none"));
}

} // namespace

QString EmailServices::assistantName() const
{
    return appState ? appState->assistantPreferences().name : AssistantPreferences{}.name;
}

EmailAccountScreen::EmailAccountScreen(EmailServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    onAccount(services_, this, [this] { emit accountChanged(); });
}

EmailInboxScreen::EmailInboxScreen(EmailServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(*services_.client, services_.tokens)
{
    // A new answer may bring senders to name.
    connect(&store_, &ChangeNotifier::changed, this, &EmailInboxScreen::follow);
    onAccount(services_, this, [this] { follow(); });
    follow();
}

EmailInboxScreen::~EmailInboxScreen()
{
    appear_.stop();
    names_.stop();
}

void EmailInboxScreen::readAgain()
{
    store_.load(false);
}

void EmailInboxScreen::more()
{
    store_.load(true);
}

void EmailInboxScreen::follow()
{
    if (appear_.moveTo(accountKey(services_)))
        store_.appear(appear_.token());
    if (names_.moveTo(store_.identitiesKey()))
        store_.loadIdentities(names_.token());
}

EmailReaderScreen::EmailReaderScreen(EmailServices services, QString threadID, std::optional<QString> account,
                                     QObject* parent)
    : QObject(parent), services_(std::move(services)),
      store_(*services_.client, std::move(threadID), std::move(account), services_.tokens,
             services_.stagingFolder ? services_.stagingFolder()
                                     : QDir::temp().filePath(QStringLiteral("email-reader")))
{
    connect(&store_, &ChangeNotifier::changed, this, &EmailReaderScreen::follow);
    onAccount(services_, this, [this] {
        store_.tokenChanged();
        follow();
    });
    follow();
}

EmailReaderScreen::~EmailReaderScreen()
{
    load_.stop();
    names_.stop();
}

void EmailReaderScreen::readAgain()
{
    store_.load();
}

void EmailReaderScreen::follow()
{
    if (load_.moveTo(accountKey(services_)))
        store_.load(load_.token());
    if (names_.moveTo(store_.identitiesKey()))
        store_.loadIdentities(names_.token());
}

EmailUsernameScreen::EmailUsernameScreen(EmailServices services, AssistantUsernameModel::Saved onSaved, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(*services_.client, services_.tokens, std::move(onSaved))
{
    onAccount(services_, this, [this] { follow(); });
    follow();
}

EmailUsernameScreen::~EmailUsernameScreen()
{
    load_.stop();
}

void EmailUsernameScreen::readAgain()
{
    store_.load();
}

void EmailUsernameScreen::follow()
{
    if (load_.moveTo(services_.tokens().value_or(QString())))
        store_.load(load_.token());
}

EmailSettingsScreen::EmailSettingsScreen(EmailServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), store_(*services_.client, services_.tokens)
{
    onAccount(services_, this, [this] { follow(); });
    follow();
}

EmailSettingsScreen::~EmailSettingsScreen()
{
    load_.stop();
}

void EmailSettingsScreen::readAgain()
{
    store_.load(true);
}

EmailUsernameScreen* EmailSettingsScreen::openUsername()
{
    QPointer<AssistantEmailSettingsModel> settings(&store_);
    return new EmailUsernameScreen(services_, [settings]() -> QCoro::Task<> {
        if (settings)
            co_await settings->load(true);
    });
}

void EmailSettingsScreen::follow()
{
    if (load_.moveTo(accountKey(services_)))
        store_.load(true, load_.token());
}

} // namespace tessary
