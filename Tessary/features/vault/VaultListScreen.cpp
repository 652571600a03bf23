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

std::unique_ptr<NativeVaultSecret> VaultListScreen::secret() const
{
    return std::make_unique<NativeVaultSecret>(
        [&session = session_](const QString& value) { session.copySecret(value); });
}

void VaultListScreen::reveal(NativeVaultSecret& secret, const QString& itemID, const QString& fieldID, bool copy) const
{
    const auto token = session_.token();
    if (!token || !session_.active() || !session_.services().client)
        return;
    VaultSession& session = session_;
    const QString asked = *token;
    secret.load(itemID, fieldID, asked, copy, *session_.services().client,
                [&session, asked] { return session.token() == asked && session.active(); });
}

std::unique_ptr<VaultEditorStore> VaultListScreen::editor(std::optional<NativeVaultItem> existing,
                                                          NativeVaultTemplate templ) const
{
    return std::make_unique<VaultEditorStore>(std::move(existing), templ);
}

void VaultListScreen::readPreset(VaultEditorStore& editor) const
{
    if (!session_.services().client)
        return;
    const auto token = session_.token();
    VaultSession& session = session_;
    editor.loadPreset(token, *session_.services().client, [&session, token] { return session.token() == token; });
}

void VaultListScreen::save(VaultEditorStore& editor) const
{
    if (!session_.services().client)
        return;
    const auto token = session_.token();
    VaultSession& session = session_;
    editor.save(token, *session_.services().client, [&session, token] { return session.token() == token; });
}

std::unique_ptr<VaultContactPickerStore> VaultListScreen::contacts() const
{
    VaultSession& session = session_;
    return std::make_unique<VaultContactPickerStore>(
        session.services().savedContacts, [&session] { return session.token(); },
        session.services().clock ? *session.services().clock : Clock::system());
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
