#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/google/NativeGmailInboxModel.h"
#include "TessaryCore/google/NativeGmailThreadModel.h"

#include <QObject>

namespace tessary {

// One conversation as its page reads it: read once when the screen is made, earlier messages and the
// rest of a long body on request. The page owns the screen.
class GmailThreadScreen : public QObject {
    Q_OBJECT
public:
    GmailThreadScreen(GoogleCommunicationClient& client, QString id, QString token, QString account,
                      NativeGmailThreadModel::TokenSource tokens, QObject* parent = nullptr);

    NativeGmailThreadModel& store() { return store_; }

    // "Try again" and "Load earlier messages".
    void readAgain();
    void readOlder();
    // "Read rest of message" under `message`.
    void readRest(const NativeGmailMessage& message);

private:
    NativeGmailThreadModel store_;
};

// The inbox as its page reads it: the mailbox filter and search shown, page by page, and the
// account a conversation opens for. The page owns the screen.
class GmailInboxScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    GmailInboxScreen(GoogleCommunicationClient& client, QString token, QString account,
                     NativeGmailInboxModel::TokenSource tokens, QObject* parent = nullptr);

    NativeGmailInboxModel& store() { return store_; }
    GoogleCommunicationClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const QString& account() const { return account_; }
    const NativeGmailInboxModel::TokenSource& tokens() const { return tokens_; }

    // The next page, once the end of the list is in view.
    void more();
    // The conversation behind a row, for its page to own.
    GmailThreadScreen* openThread(const QString& id) const;

    QString readKey() const override { return store_.key(); }
    bool hasRead(const QString& key) const override { return store_.loadedForKey() && key == store_.key(); }
    void read(bool again, CancellationToken cancel) override;

private:
    GoogleCommunicationClient& client_;
    QString token_;
    QString account_;
    NativeGmailInboxModel::TokenSource tokens_;
    NativeGmailInboxModel store_;
};

} // namespace tessary
