/*
 * Drives the screen for one custom MCP server: adding it, signing in or saving a credential, and
 * disconnecting. Actions go through run(), which admits one piece of work at a time and turns its
 * exceptions into the error text. Each piece of work calls the store's client, checks its account
 * guard after the wait, and only then updates the store and the screen's fields. The getters
 * derive the screen from activeID_ and the store's record for it, so an action changes the view by
 * changing those.
 */
#include "Tessary/features/connections/NativeCustomMCPModel.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "TessaryCore/net/CodedError.h"

namespace tessary {

namespace {

// The failure as the screen shows it: the backend's error text, else the error's own description.
QString describe(const std::exception_ptr& error)
{
    // The two specific types are caught ahead of std::exception so that their own wording is used.
    // Anything else yields an empty text, which run() still stores as an error.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        // The backend's own sentence, not its answer's body.
        return APIErrorMessage::text(e.errorDescription());
    } catch (const CodedError& e) {
        return e.value().localizedDescription;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

} // namespace

// The runner takes its token source from services_, not from the moved-from parameter, so
// services_ must be declared ahead of runner_ in the class.
NativeCustomMCPModel::NativeCustomMCPModel(std::optional<QUuid> activeID, bool startSignIn,
                                           CustomMCPScreenServices services, QObject* parent)
    : ChangeNotifier(parent), activeID_(activeID), startSignIn_(startSignIn), services_(std::move(services)),
      runner_(new BusyRunner(services_.token, this)), auth_(new NativeConnectionAuth(this))
{
    if (services_.presented)
        runner_->setCanStart(services_.presented);
    // Busy state, the browser wait and the store all feed this one signal, so a view listening to
    // the model needs no other connection.
    QObject::connect(runner_, &BusyRunner::busyChanged, this, &ChangeNotifier::changed);
    QObject::connect(auth_, &NativeConnectionAuth::pendingChanged, this, &ChangeNotifier::changed);
    QObject::connect(services_.store, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

NativeCustomMCPModel::~NativeCustomMCPModel()
{
    // Cancelling the browser wait doesn't resume signInWork() here: its "canceled" answer is
    // delivered on a later event loop turn.
    runner_->cancel();
    auth_->cancel();
}

NativeCustomMCPModel::Content NativeCustomMCPModel::content() const
{
    const NativeCustomMCPStore& s = store();
    // The order of these tests matters. Loading shows only while there are no connections, so a
    // reload doesn't blank the screen, and a store error hides even a known connection.
    if (s.loading() && s.connections().empty())
        return Content::loading;
    if (s.error())
        return Content::storeError;
    if (!s.available())
        return Content::unavailable;
    if (connection())
        return Content::connection;
    // An identifier without a record means the connection wasn't found; no identifier at all means
    // the user is adding one.
    return activeID_ ? Content::notFound : Content::add;
}

bool NativeCustomMCPModel::credentialPath() const
{
    const auto c = connection();
    // The credential form appears by the user's choice, or because the server offers no sign-in.
    return credentialsVisible_ || (c && !c->offersSignIn());
}

NativeCustomMCPModel::Middle NativeCustomMCPModel::middle() const
{
    const auto c = connection();
    // Connected and disconnected are settled by status alone; any other status leaves the choice
    // to credentialPath(). title() and subtitle() follow the same order, so a change here belongs
    // there too.
    if (c && isConnected(c->status))
        return Middle::tools;
    if (c && isDisconnected(c->status))
        return Middle::reconnect;
    return credentialPath() ? Middle::credentialForm : Middle::signInChoices;
}

QString NativeCustomMCPModel::title() const
{
    const auto c = connection();
    if (!c)
        return QStringLiteral("Your tools.\nMeet Quibb.");
    if (isConnected(c->status))
        return QStringLiteral("You’re connected.");
    if (isDisconnected(c->status))
        return QStringLiteral("See you again?");
    return credentialPath() ? QStringLiteral("The key to your tools.") : QStringLiteral("Make it official.");
}

QString NativeCustomMCPModel::subtitle() const
{
    const auto c = connection();
    if (!c)
        return QStringLiteral("Bring the tools you love into the conversation.");
    if (isConnected(c->status))
        return QStringLiteral("A few more things Quibb can help with.");
    if (isDisconnected(c->status))
        return QStringLiteral("Reconnect whenever you’re ready.");
    return credentialPath() ? QStringLiteral("Add your credential to finish connecting.")
                            : QStringLiteral("Sign in to connect ") + c->name + QStringLiteral(" with Quibb.");
}

QString NativeCustomMCPModel::navigationTitle() const
{
    const auto c = connection();
    return c ? c->name : QStringLiteral("Custom MCP");
}

bool NativeCustomMCPModel::canConnectServer() const
{
    return !busy() && !url_.trimmed().isEmpty();
}

bool NativeCustomMCPModel::canSubmitCredential() const
{
    return !busy() && !secret_.trimmed().isEmpty();
}

QStringList NativeCustomMCPModel::toolChips() const
{
    QStringList out;
    const auto c = connection();
    if (!c || !c->tools)
        return out;
    for (const CustomMCPTool& tool : *c->tools) {
        // The limit of six chips pairs with the 7 and 6 in moreTools(), so these numbers must
        // change together. Six tools give six chips and no extra line; nine give six chips and
        // "And 3 more".
        if (out.size() == 6)
            break;
        out << tool.label();
    }
    return out;
}

std::optional<QString> NativeCustomMCPModel::moreTools() const
{
    const auto c = connection();
    if (!c || !c->tools || c->tools->size() < 7)
        return std::nullopt;
    return QStringLiteral("And %1 more").arg(c->tools->size() - 6);
}

void NativeCustomMCPModel::setAPIKey(bool apiKey)
{
    // Choosing the current kind again keeps the typed secret. A real switch clears it, so a value
    // typed for one header isn't sent under another.
    if (apiKey == apiKey_)
        return;
    assign(apiKey_, apiKey);
    assign(secret_, QString());
}

void NativeCustomMCPModel::useCredentials()
{
    assign(credentialsVisible_, true);
}

void NativeCustomMCPModel::signInInstead()
{
    // This undoes only the user's choice: for a server that offers no sign-in, credentialPath()
    // stays true.
    assign(credentialsVisible_, false);
    assign(secret_, QString());
}

bool NativeCustomMCPModel::run(BusyRunner::Work work)
{
    // Work is refused while other work runs, while the screen isn't presented, or without a token.
    // The old error and notice are cleared only past this check, so a refused call leaves them
    // showing.
    if (busy() || (services_.presented && !services_.presented()) || !services_.token())
        return false;
    assign(error_, std::optional<QString>());
    assign(notice_, std::optional<QString>());
    return runner_->run(std::move(work), [this](const std::exception_ptr& error, const AccountGuard&) {
        assign(error_, std::optional<QString>(describe(error)));
    });
}

void NativeCustomMCPModel::submitAddress()
{
    if (!url_.trimmed().isEmpty())
        connect(std::nullopt);
}

void NativeCustomMCPModel::connect(const std::optional<CustomMCPConnection>& existing)
{
    // An existing connection is sent again with its stored address and name; otherwise the trimmed
    // fields are used. Both are copied up front, so typing during the request doesn't alter it.
    const QString address = existing ? existing->url : url_.trimmed();
    const QString label = existing ? existing->name : name_.trimmed();
    run([this, address, label](AccountGuard guard) -> QCoro::Task<> {
        const CustomMCPConnection record = co_await store().client().create(address, label, guard.token());
        if (!guard.holds())
            co_return;
        // The screen adopts the new record's identifier only if the store accepts the record;
        // otherwise it stays as it was, secret included.
        if (store().upsert(record, guard.token(), guard.cancellation())) {
            assign(activeID_, std::optional<QUuid>(record.id));
            assign(secret_, QString());
        }
    });
}

void NativeCustomMCPModel::signIn()
{
    if (!activeID_)
        return;
    // The identifier is copied because activeID_ can change while the work waits, for instance in
    // tokenChanged().
    const QUuid id = *activeID_;
    run([this, id](AccountGuard guard) { return signInWork(std::move(guard), id); });
}

QCoro::Task<> NativeCustomMCPModel::signInWork(AccountGuard guard, QUuid id)
{
    const QUrl launch = co_await store().client().authorize(id, guard.token());
    // No browser opens for a page the user no longer sees.
    if (!guard.holds() || (services_.presented && !services_.presented()))
        co_return;
    // The connection's identifier goes along so that the callback is checked against this
    // connection. A callback that fails the check throws, and run() shows the error.
    const QString status = co_await auth_->signIn(launch, QStringLiteral("custom-mcp"), std::nullopt, id);
    // The wait can end because this object was destroyed, so the guard is checked before any
    // member is touched.
    if (!guard.holds())
        co_return;
    // The store is refreshed whatever the answer was, even "canceled", so the record below
    // reflects the server's view.
    co_await store().refresh(guard.token(), guard.cancellation());
    if (!guard.holds())
        co_return;
    if (status == u"canceled") {
        assign(notice_, std::optional<QString>(QString::fromUtf8(canceledNotice)));
        co_return;
    }
    const auto refreshed = store().connection(id);
    // Success needs both the callback and the refreshed record to say connected. A "connected"
    // callback with a record that is missing or still disconnected ends in the failure text.
    if (isConnected(status) && refreshed && isConnected(refreshed->status))
        co_return;
    assign(error_, std::optional<QString>(QString::fromUtf8(signInFailedText)));
}

void NativeCustomMCPModel::submitCredential()
{
    if (!activeID_)
        return;
    const QUuid id = *activeID_;
    // The credential leaves the screen's state before anything is sent.
    const QString credential = std::exchange(secret_, QString());
    // The exchange bypasses assign(), so the change is announced by hand.
    emit changed();
    const QString headerName = apiKey_ ? header_ : QStringLiteral("Authorization");
    run([this, id, headerName, credential](AccountGuard guard) -> QCoro::Task<> {
        const CustomMCPConnection record =
            co_await store().client().saveCredential(id, headerName, credential, guard.token());
        if (!guard.holds())
            co_return;
        // A request can succeed and still return a record that isn't connected; that counts as a
        // refused credential, since no exception reports it.
        if (store().upsert(record, guard.token(), guard.cancellation()) && !isConnected(record.status))
            assign(error_, std::optional<QString>(QString::fromUtf8(credentialRefusedText)));
    });
}

void NativeCustomMCPModel::disconnect()
{
    if (!activeID_)
        return;
    const QUuid id = *activeID_;
    run([this, id](AccountGuard guard) -> QCoro::Task<> {
        const CustomMCPConnection record = co_await store().client().remove(id, guard.token());
        if (!guard.holds())
            co_return;
        // The returned record replaces the stored one and activeID_ is kept, so the screen stays
        // on this connection and can offer to reconnect it.
        store().upsert(record, guard.token(), guard.cancellation());
        assign(secret_, QString());
        assign(notice_, std::optional<QString>(QString::fromUtf8(disconnectedNotice)));
    });
}

void NativeCustomMCPModel::openChat()
{
    if (services_.handleIncomingURL)
        services_.handleIncomingURL(QUrl(QStringLiteral("tessaryhq://chat")));
}

void NativeCustomMCPModel::retryLoad()
{
    store().refresh(services_.token());
}

void NativeCustomMCPModel::cancelWork()
{
    runner_->cancel();
    auth_->cancel();
    // A half-typed secret goes as well, so cancelled work leaves no credential in the screen's
    // state.
    assign(secret_, QString());
}

void NativeCustomMCPModel::tokenChanged()
{
    // Running work is stopped before the identifier is dropped, because the connection belonged to
    // the previous token's account.
    cancelWork();
    assign(activeID_, std::optional<QUuid>());
}

QCoro::Task<> NativeCustomMCPModel::autoSignIn(CancellationToken cancel)
{
    auto refreshing = store().refresh(services_.token(), cancel);
    auto refreshed = co_await guardedAwait(this, std::move(refreshing), cancel);
    // A wait that gave no result or a failed one stops here, so sign-in starts only after a
    // completed refresh.
    if (!refreshed || refreshed.failed())
        co_return;
    if (startSignIn_ && !autoSignInConsumed_ && connection()) {
        // The flag is set before the call, so automatic sign-in is tried at most once per model,
        // even if run() refuses it. A missing connection doesn't use up the attempt.
        autoSignInConsumed_ = true;
        signIn();
    }
}

} // namespace tessary
