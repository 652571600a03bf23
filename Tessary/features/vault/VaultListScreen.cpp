#include "Tessary/features/vault/VaultListScreen.h"

#include "Tessary/features/vault/ui/VaultPage.h"

namespace tessary {

VaultListScreen::VaultListScreen(VaultSession& session, QObject* parent)
    : QObject(parent), session_(session), store_(session.tokens(), rules_)
{
    connect(&session_, &VaultSession::tokenChanged, this, [this] {
        store_.reset();
        readKey_.reset();
        emit accountChanged();
        emit keyMoved();
    });
    connect(&session_, &VaultSession::phaseChanged, this, &VaultListScreen::keyMoved);
}

VaultPage* VaultListScreen::page(VaultSession& session, QWidget* parent)
{
    auto* screen = new VaultListScreen(session);
    auto* view = new VaultPage(*screen, parent);
    screen->setParent(view);
    return view;
}

void VaultListScreen::retry()
{
    ++revision_;
    emit keyMoved();
}

QString VaultListScreen::readKey() const
{
    return session_.tokenText() + u':' + QString::number(revision_) + u':' + scenePhaseName(session_.phase());
}

bool VaultListScreen::hasRead(const QString& key) const
{
    return readKey_ == key && !readToken_.isCancelled();
}

void VaultListScreen::read(bool again, CancellationToken cancel)
{
    // A keyed read waits for the window to be active; the refresh gesture reads whatever its state.
    if (!again && !session_.active())
        return;
    const auto token = session_.token();
    if (!token || !session_.services().client)
        return;
    if (!again) {
        readKey_ = readKey();
        readToken_ = cancel;
    }
    store_.load(*token, *session_.services().client, session_.services().cardsAllowed, std::move(cancel));
}

} // namespace tessary
