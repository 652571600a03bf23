#include "Tessary/features/google/GmailScreens.h"

namespace tessary {

GmailInboxScreen::GmailInboxScreen(GoogleCommunicationClient& client, QString token, QString account,
                                   NativeGmailInboxModel::TokenSource tokens, QObject* parent)
    : QObject(parent), client_(client), token_(token), account_(std::move(account)), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens))
{
}

void GmailInboxScreen::more()
{
    store_.load(true);
}

void GmailInboxScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

} // namespace tessary
