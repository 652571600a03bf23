/*
 * Holds the state behind the detail page of one connected service: what is granted, what is
 * ticked, and the progress of connecting or disconnecting. The connection itself lives in a shared
 * store and is read afresh by each query, while ticks, messages and the confirmation flag are kept
 * here. run and confirmDisconnect hand their work to runner_ together with refreshAfter, which
 * fetches the new status. Each operation carries an AccountGuard and tests it after waiting, so an
 * answer for an earlier account or a cancelled operation changes nothing here.
 */
#include "Tessary/features/connections/ConnectionDetailStore.h"

#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <algorithm>

namespace tessary {

namespace {

// A missing list counts as containing nothing.
bool contains(const std::optional<std::vector<QString>>& list, const QString& value)
{
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

} // namespace

// runner_ is built from the member services_, since the parameter has been moved from by then;
// services_ must therefore stay declared before runner_.
ConnectionDetailStore::ConnectionDetailStore(ConnectionService service, ConnectionPageServices services,
                                             bool reportsInitialLoad, QObject* parent)
    : ChangeNotifier(parent), service_(std::move(service)), services_(std::move(services)),
      reportsInitialLoad_(reportsInitialLoad), runner_(new BusyRunner(services_.token, this)),
      auth_(new NativeConnectionAuth(this))
{
    // A load leaves the page's failure shown while it runs; only an answer of its own replaces it.
    read_.account(services_.token).onFailure(QString::fromUtf8(loadFailedText)).keepErrorUntilAnswered();
    // Changes in the runner, the sign-in and the shared store are all passed on as this object's
    // changed, because the queries below derive their answers from them.
    QObject::connect(runner_, &BusyRunner::busyChanged, this, &ChangeNotifier::changed);
    QObject::connect(auth_, &NativeConnectionAuth::pendingChanged, this, &ChangeNotifier::changed);
    QObject::connect(services_.store, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

ConnectionDetailStore::~ConnectionDetailStore()
{
    // Before the runner and the sign-in go: a waiting operation wakes to a cancelled guard.
    runner_->cancel();
    auth_->cancel();
}

// Null until the shared store has a summary for the provider; the queries below treat that as
// unknown.
std::optional<ServiceConnection> ConnectionDetailStore::connection() const
{
    return store().summary(service_.provider);
}

// For Google the title names the provider as a whole, since disconnecting affects all its
// services, while serviceName gives the single service.
QString ConnectionDetailStore::title() const
{
    if (service_.provider == u"google") {
        const auto entry = store().presentationFor(QStringLiteral("google"));
        return entry ? entry->name : QStringLiteral("Google");
    }
    return store().presentedService(service_).name;
}

QString ConnectionDetailStore::serviceName() const
{
    return store().presentedService(service_).name;
}

std::vector<ConnectionService> ConnectionDetailStore::accessOptions() const
{
    std::vector<ConnectionService> out;
    if (service_.provider == u"google") {
        for (ConnectionService option : ConnectionService::google()) {
            // The catalogue's name replaces the built-in one; without an entry the built-in name
            // stays.
            if (const auto entry =
                    store().presentationFor(ConnectorPresentation::catalogID(option.id, option.provider)))
                option.name = entry->name;
            out.push_back(std::move(option));
        }
        return out;
    }
    // Reached for every provider but Google. The name is built from the id: "mail" becomes
    // "Outlook Mail".
    for (const QString& id : {QStringLiteral("mail"), QStringLiteral("calendar"), QStringLiteral("contacts")}) {
        out.push_back(ConnectionService{id, QStringLiteral("outlook"),
                                        QStringLiteral("Outlook ") + id.left(1).toUpper() + id.mid(1), QString(),
                                        QStringLiteral("outlook"), id});
    }
    return out;
}

bool ConnectionDetailStore::granted(const QString& capability) const
{
    const auto c = connection();
    return c && contains(c->capabilities, capability);
}

// Looks at what is granted and not at what is ticked, so it stays true after selectAll until the
// access has really been given. With no known connection nothing is granted, so it is true then as
// well.
bool ConnectionDetailStore::showsSelectAll() const
{
    const auto options = accessOptions();
    return std::any_of(options.begin(), options.end(), [this](const ConnectionService& o) { return !granted(o.id); });
}

QString ConnectionDetailStore::continueTitle() const
{
    return service_.provider == u"google" ? QStringLiteral("Continue with Google")
                                          : QStringLiteral("Continue with Outlook");
}

// Needs a known, disconnected connection, so nothing is offered while the status is unknown.
// Providers with access choices are left out.
bool ConnectionDetailStore::showsConnectAction() const
{
    const auto c = connection();
    return !hasAccessChoices() && c && isDisconnected(c->status);
}

bool ConnectionDetailStore::showsDisconnect() const
{
    const auto c = connection();
    return c && !isDisconnected(c->status) && !isUnavailable(c->status);
}

bool ConnectionDetailStore::showsPaymentAccess() const
{
    const auto c = connection();
    // payment_access is optional, and null does not equal false: an unknown value does not bring
    // up the prompt.
    return service_.provider == u"link" && c && isConnected(c->status) && c->payment_access == false;
}

bool ConnectionDetailStore::showsFinancialInsights() const
{
    const auto c = connection();
    return service_.provider == u"link" && c && c->financial_insights_available == true;
}

// Null means there is nothing to report yet: reporting is off, or neither a connection nor an
// error has arrived. A status other than connected outranks an error. A connected summary with an
// error gives partial, and an error without any summary gives error.
std::optional<MiniAppLoadVisit::Outcome> ConnectionDetailStore::visitOutcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (!reportsInitialLoad_)
        return std::nullopt;
    const auto c = connection();
    if (c && !isConnected(c->status))
        return O::accessRequired;
    if (c)
        return error() ? O::partial : O::ready;
    return error() ? std::optional<O>(O::error) : std::nullopt;
}

QString ConnectionDetailStore::confirmTitle() const
{
    return QStringLiteral("Disconnect %1?").arg(title());
}

QString ConnectionDetailStore::confirmMessage() const
{
    if (service_.provider == u"google")
        return QStringLiteral("Quibb will lose access to all connected Google services. Information already saved in "
                              "conversations or Google remains.");
    if (service_.provider == u"link")
        return QStringLiteral("This removes payment access and shared financial-data access. Submitted orders are not "
                              "canceled. Previously saved conversations remain.");
    return QStringLiteral("Quibb will lose access. Previously saved information remains.");
}

// The flag alone is not enough: the question shows only while the page is presented. Without a
// presented callback the page counts as presented.
bool ConnectionDetailStore::confirming() const
{
    return confirm_ && (!services_.presented || services_.presented());
}

void ConnectionDetailStore::toggle(const QString& capability)
{
    auto next = selected_;
    // erase returns how many entries it removed, so zero means the capability was not ticked and
    // is added instead.
    if (!next.erase(capability))
        next.insert(capability);
    assign(selected_, std::move(next));
}

// Adds to the current ticks and skips what is already granted.
void ConnectionDetailStore::selectAll()
{
    auto next = selected_;
    for (const ConnectionService& option : accessOptions()) {
        if (!granted(option.id))
            next.insert(option.id);
    }
    assign(selected_, std::move(next));
}

void ConnectionDetailStore::requestDisconnect()
{
    if (services_.presented && !services_.presented())
        return;
    assign(confirm_, true);
}

void ConnectionDetailStore::dismissConfirmation()
{
    assign(confirm_, false);
}

void ConnectionDetailStore::confirmDisconnect()
{
    // The question closes first, even if nothing is started because another operation is running
    // or no account is signed in.
    assign(confirm_, false);
    if (runner_->busy() || !services_.token())
        return;
    setError(std::nullopt);
    assign(message_, std::optional<QString>());
    runner_->run([this](AccountGuard guard) { return disconnect(std::move(guard)); },
                 [this](const std::exception_ptr&, const AccountGuard&) {
                     ConnectionDiagnostics::log(QStringLiteral("operation_failed"), diagnosticAttemptID_);
                     setError(QString::fromUtf8(operationFailedText));
                 },
                 [this](AccountGuard guard) { return refreshAfter(std::move(guard)); });
}

// A null paymentAccess means the caller made no choice about payments; connect then derives one
// from the current connection.
void ConnectionDetailStore::run(bool financialInsights, std::optional<bool> paymentAccess)
{
    if (runner_->busy() || !services_.token())
        return;
    setError(std::nullopt);
    assign(message_, std::optional<QString>());
    runner_->run([this, financialInsights, paymentAccess](
                     AccountGuard guard) { return connect(std::move(guard), financialInsights, paymentAccess); },
                 [this](const std::exception_ptr&, const AccountGuard&) {
                     ConnectionDiagnostics::log(QStringLiteral("operation_failed"), diagnosticAttemptID_);
                     setError(QString::fromUtf8(operationFailedText));
                 },
                 [this](AccountGuard guard) { return refreshAfter(std::move(guard)); });
}

QCoro::Task<> ConnectionDetailStore::connect(AccountGuard guard, bool financialInsights,
                                             std::optional<bool> paymentAccess)
{
    const auto c = connection();
    // Reconnecting asks again for what was held before, so that access is not lost. With "mail"
    // held and "calendar" ticked, the request carries calendar and mail.
    std::set<QString> ids = selected_;
    if (c && needsReconnect(c->status) && c->capabilities)
        ids.insert(c->capabilities->begin(), c->capabilities->end());
    const std::vector<QString> capabilities(ids.begin(), ids.end()); // a set keeps them in text order
    const std::optional<QUuid> attempt =
        service_.provider == u"link" ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    // Kept in a member so that the failure handler and refreshAfter log under the same attempt.
    // For providers other than link it starts out null.
    diagnosticAttemptID_ = attempt;
    const std::optional<bool> held = c ? c->payment_access : std::nullopt;
    bool insightsSent = financialInsights;
    bool paymentSent = false;
    // Asking for insights keeps the payment access already held, or false if unknown. An explicit
    // payment choice goes out without insights. With neither, the request follows what is held:
    // held false sends insights true and payment false, while held true or unknown sends insights
    // false and payment true.
    if (financialInsights)
        paymentSent = paymentAccess.value_or(held.value_or(false));
    else if (paymentAccess)
        paymentSent = *paymentAccess;
    else {
        insightsSent = held ? !*held : false;
        paymentSent = held.value_or(true);
    }
    const ConnectionAuthorization authorization =
        co_await store().client().authorize(service_, capabilities, insightsSent, paymentSent, guard.token(), attempt);
    // The account may have changed or the page closed during the request; stopping here keeps a
    // sign-in from opening for a page that is gone.
    if (!guard.holds() || (services_.presented && !services_.presented()))
        co_return;
    // An id returned by the service replaces the local one for all later log entries.
    if (authorization.attemptID)
        diagnosticAttemptID_ = authorization.attemptID;
    const QString status = co_await auth_->signIn(authorization.url, service_.provider, diagnosticAttemptID_);
    if (!guard.holds())
        co_return;
    ConnectionDiagnostics::log(QStringLiteral("browser_finished"), diagnosticAttemptID_, status);
    if (isConnected(status))
        assign(message_, std::optional<QString>(QStringLiteral("Connected.")));
    else if (status == u"canceled")
        assign(message_, std::optional<QString>(QStringLiteral("Sign-in canceled. You can try again.")));
    else
        assign(message_, std::optional<QString>(QStringLiteral("Could not connect. Please try again.")));
    // The ticks are cleared only on success. After a cancelled or failed sign-in they stay, so the
    // user can retry without choosing again.
    if (isConnected(status))
        assign(selected_, std::set<QString>{});
}

// Does not touch the local summary; the new status comes from the refresh that confirmDisconnect
// passes along.
QCoro::Task<> ConnectionDetailStore::disconnect(AccountGuard guard)
{
    co_await store().client().disconnect(service_, guard.token());
}

QCoro::Task<> ConnectionDetailStore::refreshAfter(AccountGuard guard)
{
    ConnectionDiagnostics::log(QStringLiteral("status_refresh_requested"), diagnosticAttemptID_);
    co_await store().refresh(guard.token(), diagnosticAttemptID_, guard.cancellation());
    // If the guard no longer holds, the id may already belong to a newer operation and must stay.
    if (guard.holds())
        diagnosticAttemptID_.reset();
}

QCoro::Task<> ConnectionDetailStore::loadConnection(CancellationToken cancel)
{
    const auto token = services_.token();
    if (!token)
        co_return;
    auto request = store().client().serviceConnection(service_.provider, *token);
    // The callback writes the answer into the shared store, whose changed signal then reaches this
    // page's listeners.
    const auto outcome = co_await read_.run(std::move(request), std::move(cancel), [this](ServiceConnection& loaded) {
        store().setSummary(service_.provider, loaded);
    });
    if (outcome == StoreRead::Outcome::stale)
        co_return;
    // Ticks the capability this page was opened for unless it is already granted. This has to
    // follow the load, because granted reads the summary that was just stored.
    if (service_.capability && !granted(*service_.capability)) {
        auto next = selected_;
        next.insert(*service_.capability);
        assign(selected_, std::move(next));
    }
}

void ConnectionDetailStore::cancelOperation()
{
    // Logged before cancelling, while the runner is still busy and the attempt id is still set.
    if (runner_->busy())
        ConnectionDiagnostics::log(QStringLiteral("operation_canceled"), diagnosticAttemptID_);
    runner_->cancel();
    auth_->cancel();
    // Ticks, error, message and question are all dropped, so the page starts empty when it is
    // shown again.
    assign(selected_, std::set<QString>{});
    setError(std::nullopt);
    assign(message_, std::optional<QString>());
    assign(confirm_, false);
    diagnosticAttemptID_.reset();
}

// Hiding the page ends whatever is running; showing it again starts nothing here.
void ConnectionDetailStore::presentedChanged(bool presented)
{
    if (!presented)
        cancelOperation();
}

} // namespace tessary
