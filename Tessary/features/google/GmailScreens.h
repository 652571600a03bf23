#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/google/GmailInboxStore.h"
#include "TessaryCore/google/GmailThreadStore.h"

#include <QObject>

namespace tessary {

// One conversation as its page reads it: read when the page first shows, earlier messages and the
// rest of a long body on request. The page owns the screen.
class GmailThreadScreen : public MiniAppScreen {
    Q_OBJECT
public:
    GmailThreadScreen(GoogleCommunicationClient& client, QString id, QString token, QString account,
                      GmailThreadStore::TokenSource tokens, QObject* parent = nullptr);

    GmailThreadStore& store() { return store_; }

    // "Try again" and "Load earlier messages".
    void readAgain();
    void readOlder();
    // "Read rest of message" under `message`.
    void readRest(const NativeGmailMessage& message);

    QString readKey() const override { return store_.id(); }
    bool hasRead(const QString& key) const override { return key == store_.id() && store_.thread().has_value(); }
    void read(bool again, CancellationToken cancel) override;

private:
    GmailThreadStore store_;
};

// The inbox as its page reads it: the mailbox filter and search shown, page by page, and the
// account a conversation opens for. The page owns the screen.
class GmailInboxScreen : public MiniAppScreen {
    Q_OBJECT
public:
    GmailInboxScreen(GoogleCommunicationClient& client, QString token, QString account,
                     GmailInboxStore::TokenSource tokens, QObject* parent = nullptr);

    GmailInboxStore& store() { return store_; }
    GoogleCommunicationClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const QString& account() const { return account_; }
    const GmailInboxStore::TokenSource& tokens() const { return tokens_; }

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
    GmailInboxStore::TokenSource tokens_;
    GmailInboxStore store_;
};

} // namespace tessary
