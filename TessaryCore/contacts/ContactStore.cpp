/*
 * Runs one contact's page: it loads the contact, then its linked vault items, and handles deletion
 * and the hand-off to chat. Loads share a generation counter, while deletion goes through its own
 * StoreRead; both check the same account function. Changes to the shown state are announced with
 * changed().
 */
#include "TessaryCore/contacts/ContactStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/contacts/ContactChange.h"

namespace tessary {

using DetailStore = ContactStore;

DetailStore::ContactStore(ContactsClient& client, NativeContactSource source, QString id, QString token,
                          Actions actions, QObject* parent)
    : ChangeNotifier(parent), client_(client), source_(source), id_(std::move(id)), token_(std::move(token)),
      actions_(std::move(actions))
{
    changes_.account(account());
}

DetailStore::~ContactStore() = default;

QString DetailStore::loadKey() const
{
    return token_ + u':' + ContactSources::id(source_) + u':' + id_;
}

QString DetailStore::title() const
{
    // The id "me" gives the right title even before the contact has loaded.
    if (id_ == u"me" || (contact_ && contact_->isOwner))
        return QStringLiteral("Me");
    return QStringLiteral("Contact");
}

void DetailStore::start(CancellationToken cancel)
{
    contact_.reset();
    emit changed();
    load(std::move(cancel));
}

std::function<std::optional<QString>()> DetailStore::account() const
{
    // The callback is looked up at each call, and its empty result passes through as signed out.
    // Only when no callback was given does the page's own token stand in.
    return [this] { return actions_.currentToken ? actions_.currentToken() : std::optional<QString>(token_); };
}

QCoro::Task<> DetailStore::load(CancellationToken cancel)
{
    // Advance before building the guard, so that it holds the new generation and an earlier load's
    // answer no longer matches.
    loadID_.advance();
    auto guard = GenerationGuard(this, {&loadID_}).account(account()).cancelledBy(std::move(cancel));
    auto request = client_.contact(source_, id_, token_);
    auto answer = co_await guardedAwait(guard, std::move(request));
    // A dropped answer changes nothing, not even the error; a failed one passes this test and is
    // handled below.
    if (!answer)
        co_return;
    if (answer.failed()) {
        const std::exception_ptr failure = answer.failure();
        // Losing access clears the contact; after any other failure the one already shown stays
        // beside the error.
        if (contactsAccessLost(failure)) {
            contact_.reset();
            if (actions_.onAccessLost)
                actions_.onAccessLost(failure);
        }
        error_ = loadFailed;
        emit changed();
        co_return;
    }
    contact_ = std::move(*answer);
    error_.reset();
    emit changed();
    if (source_ != NativeContactSource::quibb)
        co_return;
    auto linked = client_.linkedVaultItems(contact_->id, token_);
    // The same guard covers this second wait, so a newer load also stops the linked items of an
    // older one.
    auto items = co_await guardedAwait(std::move(guard), std::move(linked));
    if (!items)
        co_return;
    // The page shows without the linked items when they cannot be read.
    vaultError_ = items.failed();
    linkedVault_ = items.failed() ? std::vector<NativeVaultItem>{} : std::move(*items);
    emit changed();
}

void DetailStore::saved(const NativeContact& contact)
{
    contact_ = contact;
    emit changed();
    if (actions_.onChanged)
        actions_.onChanged();
}

QCoro::Task<> DetailStore::deleteContact()
{
    if (!contact_ || busy_)
        co_return;
    // Set before the first suspension, so a second call made meanwhile returns at the check above.
    busy_ = true;
    emit changed();
    bool deleted = false;
    auto apply = [&deleted] { deleted = true; };
    auto failed = [this](const std::exception_ptr&) {
        error_ = deleteFailed;
        return std::optional<QString>();
    };
    // A deletion answered for another account leaves the page as it was, only not busy.
    auto deleting =
        changeContact(this, changes_, client_.deleteContact(*contact_, token_), std::move(apply), std::move(failed));
    auto done = co_await std::move(deleting);
    // Once the owner is gone no member may be touched, so this test comes first. The callbacks are
    // passed on only if apply ran, so a failed deletion does not dismiss the page from here.
    if (!done.ownerAlive() || (deleted && !tellChangeApplied(done, actions_.onChanged, actions_.dismiss)))
        co_return;
    busy_ = false;
    emit changed();
}

std::optional<QuibbHandoff> DetailStore::handoff() const
{
    if (!contact_)
        return std::nullopt;
    // A contact named "Ana" gives the question "Help me with Ana." and the title "Ana"; one
    // without a name uses the fallbacks of name().
    const QString name = contact_->name();
    QuibbHandoff out;
    out.question = QStringLiteral("Help me with ") + name + u'.';
    out.title = name;
    QuibbSourceReference reference;
    reference.source = ContactSources::referenceSource(source_);
    reference.id = contact_->id;
    out.source = reference;
    out.behavior = QuibbHandoff::Behavior::holdQuestion;
    return out;
}

} // namespace tessary
