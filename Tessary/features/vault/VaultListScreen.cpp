/*
 * Runs the vault's requests for the account signed in and keeps answers meant for another account
 * from being used. The list is read by key: a change of account, revision or phase gives a new
 * key, read() notes it and loads the store, and the store's change signal marks it answered.
 * Reveals, presets and saves carry a check that compares the token they began with, while card
 * checks and deletions wait behind a generation guard.
 */
#include "Tessary/features/vault/VaultListScreen.h"

#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

// The store is built from the rules, so the rules have to stay declared before it in the class.
VaultListScreen::VaultListScreen(VaultSession& session) : MiniAppScreenOf(session), store_(session.tokens(), rules_)
{
    connect(&session, &VaultSession::phaseChanged, this, &VaultListScreen::runKeyed);
    connect(&store_, &VaultItemsStore::changed, this, [this] {
        // A change counts as the answer only when a keyed read was noted, loading is over and that
        // read was not cancelled. Changes sent while still loading are passed over.
        if (readKey_ && !store_.loading() && !readToken_.isCancelled())
            answered_ = true;
    });
}

void VaultListScreen::accountReset()
{
    // The key is cleared first, so a change the store signals while resetting is not taken for an
    // answer.
    readKey_.reset();
    store_.reset();
}

NativeVaultView* VaultListScreen::page(VaultSession& session, QWidget* parent)
{
    return pageOf<NativeVaultView>(new VaultListScreen(session), parent);
}

void VaultListScreen::retry()
{
    // The number is part of the key: going from 0 to 1 makes a key that differs even though
    // account and phase are the same, so the list is read again.
    ++revision_;
    runKeyed();
}

QString VaultListScreen::readKey() const
{
    return session().tokenText() + u':' + QString::number(revision_) + u':' + scenePhaseName(session().phase());
}

std::unique_ptr<NativeVaultSecret> VaultListScreen::secret() const
{
    // The holder keeps a reference to the session, which must therefore outlive it.
    return std::make_unique<NativeVaultSecret>(
        [&session = this->session()](const QString& value) { session.copySecret(value); });
}

void VaultListScreen::reveal(NativeVaultSecret& secret, const QString& itemID, const QString& fieldID, bool copy) const
{
    const auto token = session().token();
    if (!token || !session().active() || !session().services().client)
        return;
    VaultSession& session = this->session();
    const QString asked = *token;
    // The check holds only while the same account is signed in and the window is active, so it
    // turns false on leaving the window as well as on switching accounts.
    secret.load(itemID, fieldID, asked, copy, *session.services().client,
                [&session, asked] { return session.token() == asked && session.active(); });
}

std::unique_ptr<VaultEditorStore> VaultListScreen::editor(std::optional<NativeVaultItem> existing,
                                                          NativeVaultTemplate templ) const
{
    return std::make_unique<VaultEditorStore>(std::move(existing), templ);
}

void VaultListScreen::readPreset(VaultEditorStore& editor) const
{
    if (!session().services().client)
        return;
    const auto token = session().token();
    VaultSession& session = this->session();
    // The token may be none here and is passed on as it is; the check then holds for as long as
    // nobody signs in.
    editor.loadPreset(token, *session.services().client, [&session, token] { return session.token() == token; });
}

void VaultListScreen::save(VaultEditorStore& editor) const
{
    if (!session().services().client)
        return;
    const auto token = session().token();
    VaultSession& session = this->session();
    // Unlike a reveal, this check ignores the phase, so a save under way still counts when the
    // user switches to another window.
    editor.save(token, *session.services().client, [&session, token] { return session.token() == token; });
}

std::unique_ptr<VaultContactsRead> VaultListScreen::contacts() const
{
    return std::make_unique<VaultContactsRead>(session());
}

// The store is given a way to ask for the token, not a copy, so it follows a change of account. A
// clock among the services replaces the system's.
VaultContactsRead::VaultContactsRead(VaultSession& session)
    : session_(session), store_(
                             session.services().savedContacts, [&session] { return session.token(); },
                             session.services().clock ? *session.services().clock : Clock::system())
{
}

// The search text is part of the key, so typing from "a" to "an" asks for a new read.
QString VaultContactsRead::readKey() const
{
    return session_.tokenText() + u':' + store_.query();
}

// The flag is ignored: a repeated read and a keyed one do the same.
void VaultContactsRead::read(bool, CancellationToken cancel)
{
    store_.load(true, std::move(cancel));
}

bool VaultListScreen::canCheckCards() const
{
    return session().active() && session().token() && session().services().cardsAllowed;
}

void VaultListScreen::checkCards(const QObject* owner, const Generation& check,
                                 std::function<void(bool allowed)> answered) const
{
    const auto token = session().token();
    if (!canCheckCards())
        return;
    // The lambda captures nothing and takes all it needs as parameters. Those live in the
    // coroutine until it ends, whereas captures would vanish with this temporary lambda at the
    // first wait. The returned task is dropped, and the coroutine runs on by itself.
    [](const QObject* owner, const Generation& check, VaultSession& session, QString asked,
       std::function<void(bool)> answered) -> QCoro::Task<> {
        auto guard = GenerationGuard(owner, {&check}).account(session.tokens());
        auto pending = session.services().cardsAllowed(asked);
        auto answer = co_await guardedAwait(std::move(guard), std::move(pending));
        // The owner lives on a page of the session's vault: its answer finds the session there.
        if (!answer || answer.failed())
            co_return;
        // The session is updated before the callback runs, so the callback already finds the new
        // capability there.
        session.setCardCapability(*answer);
        answered(*answer);
    }(owner, check, session(), *token, std::move(answered));
}

void VaultListScreen::deleteItem(const QObject* owner, const QString& id,
                                 std::function<void(std::optional<bool> deleted)> answered) const
{
    const auto token = session().token();
    // This also ensures that the token and the client, both dereferenced below, are present. The
    // window need not be active.
    if (!canChange())
        return;
    [](const QObject* owner, VaultClient& client, MiniAppSession::Tokens tokens, QString id, QString asked,
       std::function<void(std::optional<bool>)> answered) -> QCoro::Task<> {
        auto guard = GenerationGuard(owner, {}).account(std::move(tokens));
        auto pending = client.deleteVaultItem(id, asked);
        auto answer = co_await guardedAwait(std::move(guard), std::move(pending));
        if (!answer.ownerAlive())
            co_return;
        // Three answers are possible: true when the deletion succeeded, false when the request
        // failed, and none when the guard turned the answer away although the owner is still
        // there.
        answered(answer ? std::optional<bool>(!answer.failed()) : std::nullopt);
    }(owner, *session().services().client, session().tokens(), id, *token, std::move(answered));
}

// True for a key that was answered or whose read has not been cancelled. A read cancelled before
// its answer gives false, so the same key is read again.
bool VaultListScreen::hasRead(const QString& key) const
{
    return readKey_ == key && (answered_ || !readToken_.isCancelled());
}

void VaultListScreen::read(bool again, CancellationToken cancel)
{
    // The key is noted even when nothing is read (the window in the background), so that the key
    // of the window back in use differs from it and reads the vault again.
    if (!again) {
        // The three change together and before the load, so that an old answer cannot count for
        // the new key. The token is copied because the load below takes the original. A refresh
        // leaves them alone, and the keyed read's record stands.
        readKey_ = readKey();
        readToken_ = cancel;
        answered_ = false;
    }
    // A keyed read waits for the window to be active; the refresh gesture reads whatever its state.
    if (!again && !session().active())
        return;
    const auto token = session().token();
    if (!token || !session().services().client)
        return;
    store_.load(*token, *session().services().client, session().services().cardsAllowed, std::move(cancel));
}

} // namespace tessary
