#pragma once

#include "Tessary/features/email/EmailServices.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/mailbox/AssistantEmailInboxModel.h"
#include "TessaryCore/mailbox/AssistantEmailReaderModel.h"
#include "TessaryCore/mailbox/AssistantEmailSettingsModel.h"
#include "TessaryCore/mailbox/AssistantUsernameModel.h"

#include <QObject>

namespace tessary {

// The "Email" screen's account: a new one makes the inbox afresh.
class EmailAccountScreen : public QObject {
    Q_OBJECT
public:
    explicit EmailAccountScreen(EmailServices services, QObject* parent = nullptr);

    const EmailServices& services() const { return services_; }

signals:
    void accountChanged();

private:
    EmailServices services_;
};

// The assistant's inbox: the mailbox checked for each account, then its threads; the senders of
// what is loaded named through the contacts. The inbox's view owns the screen.
class EmailInboxScreen : public QObject {
    Q_OBJECT
public:
    explicit EmailInboxScreen(EmailServices services, QObject* parent = nullptr);
    ~EmailInboxScreen() override;

    AssistantEmailInboxModel& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Refresh", "Try again", the refresh key, the return to the application and the inbox shown
    // again from a page over it.
    void readAgain();
    // The next page, once the end of the list is in view.
    void more();

private:
    // The reads that follow a key: the account's, and the names of the loaded senders.
    void follow();

    EmailServices services_;
    AssistantEmailInboxModel store_;
    KeyedTask appear_;
    KeyedTask names_;
};

// One thread of the mailbox, read for each account; its senders named through the contacts.
class EmailReaderScreen : public QObject {
    Q_OBJECT
public:
    EmailReaderScreen(EmailServices services, QString threadID, std::optional<QString> account,
                      QObject* parent = nullptr);
    ~EmailReaderScreen() override;

    AssistantEmailReaderModel& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Try again".
    void readAgain();

private:
    void follow();

    EmailServices services_;
    AssistantEmailReaderModel store_;
    KeyedTask load_;
    KeyedTask names_;
};

// The assistant's username, read for each account; `onSaved` runs once a save is through.
class EmailUsernameScreen : public QObject {
    Q_OBJECT
public:
    EmailUsernameScreen(EmailServices services, AssistantUsernameModel::Saved onSaved, QObject* parent = nullptr);
    ~EmailUsernameScreen() override;

    AssistantUsernameModel& store() { return store_; }

    // "Try again".
    void readAgain();

private:
    void follow();

    EmailServices services_;
    AssistantUsernameModel store_;
    KeyedTask load_;
};

// "Email & Calendar": the mailbox's state, read for each account.
class EmailSettingsScreen : public QObject {
    Q_OBJECT
public:
    explicit EmailSettingsScreen(EmailServices services, QObject* parent = nullptr);
    ~EmailSettingsScreen() override;

    AssistantEmailSettingsModel& store() { return store_; }
    const EmailServices& services() const { return services_; }

    // "Try again".
    void readAgain();
    // The username section's screen: a saved username reads the mailbox's state again.
    EmailUsernameScreen* openUsername();

private:
    void follow();

    EmailServices services_;
    AssistantEmailSettingsModel store_;
    KeyedTask load_;
};

} // namespace tessary
