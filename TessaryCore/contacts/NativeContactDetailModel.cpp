/*
 * Fetches one contact by source, id and token, then its linked vault items when the source is
 * quibb, and lets the caller save it, delete it or turn it into a question. appear starts the load
 * through m_keyed; disappear and the destructor stop it. After an await, the model and the account
 * are checked again before a field is written. Effects outside the model go through the callbacks
 * in m_actions, which are tested for presence before they are called.
 */
#include "TessaryCore/contacts/NativeContactDetailModel.h"

#include <QPointer>

namespace tessary {

using DetailModel = NativeContactDetailModel;

DetailModel::NativeContactDetailModel(ContactsClient& client, NativeContactSource source, QString id, QString token,
                                      Actions actions, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_source(source), m_id(std::move(id)), m_token(std::move(token)),
      m_actions(std::move(actions))
{
}

DetailModel::~NativeContactDetailModel()
{
    m_keyed.stop();
}

QString DetailModel::loadKey() const
{
    // The token is part of the key, so the same contact under another token counts as a new one:
    // token T, source google and id 42 give "T:google:42".
    return m_token + u':' + NativeContactSources::id(m_source) + u':' + m_id;
}

QString DetailModel::title() const
{
    if (m_id == u"me" || (m_contact && m_contact->isOwner))
        return QStringLiteral("Me");
    return QStringLiteral("Contact");
}

void DetailModel::appear()
{
    // A false answer from moveTo leaves the shown contact alone. Otherwise the earlier contact is
    // dropped and announced before the new load starts, so it does not stand under the new key.
    if (!m_keyed.moveTo(loadKey()))
        return;
    m_contact.reset();
    emit changed();
    load(m_keyed.token());
}

void DetailModel::disappear()
{
    m_keyed.stop();
}

bool DetailModel::sameAccount() const
{
    // With no currentToken callback the account counts as unchanged. An empty optional from the
    // callback differs from m_token, so it makes pending answers stale.
    return !m_actions.currentToken || m_actions.currentToken() == std::optional<QString>(m_token);
}

QCoro::Task<> DetailModel::load(CancellationToken cancel)
{
    const qint64 own = m_loadID.advance();
    const GenerationGuard guard(this, {&m_loadID});
    // Asked again after each await: a newer load, a cancellation or an account switch voids the
    // answer, and nothing is written then.
    const auto stale = [&] { return !guard.isCurrent() || cancel.isCancelled() || !sameAccount(); };
    std::optional<NativeContact> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_client.contact(m_source, m_id, m_token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (stale())
        co_return;
    if (failure) {
        // Lost access also drops the contact on display; other failures keep it and only set the
        // error.
        if (contactsAccessLost(failure)) {
            m_contact.reset();
            if (m_actions.onAccessLost)
                m_actions.onAccessLost(failure);
        }
        m_error = loadFailed;
        emit changed();
        co_return;
    }
    m_contact = std::move(answer);
    m_error.reset();
    emit changed();
    if (m_source != NativeContactSource::quibb)
        co_return;
    std::optional<std::vector<NativeVaultItem>> items;
    try {
        items = co_await m_client.linkedVaultItems(m_contact->id, m_token);
    } catch (...) {
    }
    if (stale() || !m_loadID.isCurrent(own))
        co_return;
    // A failed lookup and an empty answer both leave an empty list; m_vaultError tells them apart.
    // The contact stays loaded either way.
    m_vaultError = !items;
    m_linkedVault = items ? std::move(*items) : std::vector<NativeVaultItem>{};
    emit changed();
}

void DetailModel::saved(const NativeContact& contact)
{
    m_contact = contact;
    emit changed();
    if (m_actions.onChanged)
        m_actions.onChanged();
}

QCoro::Task<> DetailModel::deleteContact()
{
    if (!m_contact || m_busy)
        co_return;
    m_busy = true;
    emit changed();
    // The request gets its own copy because a load or saved() can replace m_contact while the
    // deletion is awaited.
    const NativeContact copy = *m_contact;
    QPointer<DetailModel> self(this);
    bool deleted = false;
    try {
        co_await m_client.deleteContact(copy, m_token);
        deleted = true;
    } catch (...) {
    }
    // self belongs to the coroutine, so it can still be tested once the model is gone. No member
    // may be touched before this test.
    if (!self)
        co_return;
    if (!sameAccount()) {
        m_busy = false;
        emit changed();
        co_return;
    }
    if (deleted) {
        if (m_actions.onChanged)
            m_actions.onChanged();
        if (m_actions.dismiss)
            m_actions.dismiss();
    } else {
        m_error = deleteFailed;
    }
    // dismiss may destroy the model, hence a second test before m_busy is written.
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

std::optional<QuibbHandoff> DetailModel::handoff() const
{
    if (!m_contact)
        return std::nullopt;
    const QString name = m_contact->name();
    QuibbHandoff out;
    out.question = QStringLiteral("Help me with ") + name + u'.';
    out.title = name;
    QuibbSourceReference reference;
    reference.source = NativeContactSources::referenceSource(m_source);
    reference.id = m_contact->id;
    out.source = reference;
    out.behavior = QuibbHandoff::Behavior::holdQuestion;
    return out;
}

} // namespace tessary
