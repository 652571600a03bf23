/*
 * Adapts the Gmail stores to the page framework: reads, retries and requests for more become
 * load() on the store, with true asking for further messages. The inbox screen also makes thread
 * screens from its own client, token and account.
 */
#include "Tessary/features/google/GmailScreens.h"

namespace tessary {

GmailThreadScreen::GmailThreadScreen(GoogleCommunicationClient& client, QString id, QString token, QString account,
                                     GmailThreadStore::TokenSource tokens, QObject* parent)
    : MiniAppScreen(parent), store_(client, std::move(id), std::move(token), std::move(account), std::move(tokens))
{
}

void GmailThreadScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

void GmailThreadScreen::readAgain()
{
    store_.load(false);
}

void GmailThreadScreen::readOlder()
{
    store_.load(true);
}

void GmailThreadScreen::readRest(const NativeGmailMessage& message)
{
    store_.loadRest(message);
}

// token and tokens are copied before store_ takes them by move, which holds only while store_ is
// declared after token_ and tokens_.
GmailInboxScreen::GmailInboxScreen(GoogleCommunicationClient& client, QString token, QString account,
                                   GmailInboxStore::TokenSource tokens, QObject* parent)
    : MiniAppScreen(parent), client_(client), token_(token), account_(std::move(account)), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens))
{
}

void GmailInboxScreen::more()
{
    store_.load(true);
}

// The new screen has no parent, so the caller must own it.
GmailThreadScreen* GmailInboxScreen::openThread(const QString& id) const
{
    return new GmailThreadScreen(client_, id, token_, account_, tokens_);
}

void GmailInboxScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

} // namespace tessary
