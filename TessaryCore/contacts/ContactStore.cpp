#include "TessaryCore/contacts/ContactStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

using DetailStore = ContactStore;

DetailStore::ContactStore(ContactsClient& client, NativeContactSource source, QString id, QString token,
                          Actions actions, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_source(source), m_id(std::move(id)), m_token(std::move(token)),
      m_actions(std::move(actions))
{
}

DetailStore::~ContactStore() = default;

QString DetailStore::loadKey() const
{
    return m_token + u':' + ContactSources::id(m_source) + u':' + m_id;
}

QString DetailStore::title() const
{
    if (m_id == u"me" || (m_contact && m_contact->isOwner))
        return QStringLiteral("Me");
    return QStringLiteral("Contact");
}

void DetailStore::start(CancellationToken cancel)
{
    m_contact.reset();
    emit changed();
    load(std::move(cancel));
}

std::function<std::optional<QString>()> DetailStore::account() const
{
    return [this] { return m_actions.currentToken ? m_actions.currentToken() : std::optional<QString>(m_token); };
}

QCoro::Task<> DetailStore::load(CancellationToken cancel)
{
    m_loadID.advance();
    auto guard = GenerationGuard(this, {&m_loadID}).account(account()).cancelledBy(std::move(cancel));
    auto request = m_client.contact(m_source, m_id, m_token);
    auto answer = co_await guardedAwait(guard, std::move(request));
    if (!answer)
        co_return;
    if (answer.failed()) {
        const std::exception_ptr failure = answer.failure();
        if (contactsAccessLost(failure)) {
            m_contact.reset();
            if (m_actions.onAccessLost)
                m_actions.onAccessLost(failure);
        }
        m_error = loadFailed;
        emit changed();
        co_return;
    }
    m_contact = std::move(*answer);
    m_error.reset();
    emit changed();
    if (m_source != NativeContactSource::quibb)
        co_return;
    auto linked = m_client.linkedVaultItems(m_contact->id, m_token);
    auto items = co_await guardedAwait(std::move(guard), std::move(linked));
    if (!items)
        co_return;
    // The page shows without the linked items when they cannot be read.
    m_vaultError = items.failed();
    m_linkedVault = items.failed() ? std::vector<NativeVaultItem>{} : std::move(*items);
    emit changed();
}

void DetailStore::saved(const NativeContact& contact)
{
    m_contact = contact;
    emit changed();
    if (m_actions.onChanged)
        m_actions.onChanged();
}

QCoro::Task<> DetailStore::deleteContact()
{
    if (!m_contact || m_busy)
        co_return;
    m_busy = true;
    emit changed();
    const NativeContact copy = *m_contact;
    auto guard = GenerationGuard(this, {}).account(account());
    auto request = m_client.deleteContact(copy, m_token);
    auto deleted = co_await guardedAwait(guard, std::move(request));
    if (!deleted.ownerAlive())
        co_return;
    // The client cancels a deletion that cannot apply to the contact, sending nothing: a failure.
    const bool refused = deleted.stale() && guard.isCurrent();
    if (!deleted && !refused) {
        m_busy = false;
        emit changed();
        co_return;
    }
    if (!deleted.failed() && !refused) {
        if (m_actions.onChanged)
            m_actions.onChanged();
        // Either action may close the page, and this with it.
        if (!deleted.ownerAlive())
            co_return;
        if (m_actions.dismiss)
            m_actions.dismiss();
    } else {
        m_error = deleteFailed;
    }
    if (!deleted.ownerAlive())
        co_return;
    m_busy = false;
    emit changed();
}

std::optional<QuibbHandoff> DetailStore::handoff() const
{
    if (!m_contact)
        return std::nullopt;
    const QString name = m_contact->name();
    QuibbHandoff out;
    out.question = QStringLiteral("Help me with ") + name + u'.';
    out.title = name;
    QuibbSourceReference reference;
    reference.source = ContactSources::referenceSource(m_source);
    reference.id = m_contact->id;
    out.source = reference;
    out.behavior = QuibbHandoff::Behavior::holdQuestion;
    return out;
}

} // namespace tessary
