#include "Tessary/features/connections/ConnectionDetailStore.h"

#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <algorithm>

namespace tessary {

namespace {

bool contains(const std::optional<std::vector<QString>>& list, const QString& value)
{
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

} // namespace

ConnectionDetailStore::ConnectionDetailStore(ConnectionService service, ConnectionPageServices services,
                                             bool reportsInitialLoad, QObject* parent)
    : ChangeNotifier(parent), m_service(std::move(service)), m_services(std::move(services)),
      m_reportsInitialLoad(reportsInitialLoad), m_runner(new BusyRunner(m_services.token, this)),
      m_auth(new NativeConnectionAuth(this))
{
    m_read.account(m_services.token).onFailure(QString::fromUtf8(loadFailedText));
    QObject::connect(m_runner, &BusyRunner::busyChanged, this, &ChangeNotifier::changed);
    QObject::connect(m_auth, &NativeConnectionAuth::pendingChanged, this, &ChangeNotifier::changed);
    QObject::connect(m_services.store, &ChangeNotifier::changed, this, &ChangeNotifier::changed);
}

ConnectionDetailStore::~ConnectionDetailStore()
{
    // Before the runner and the sign-in go: a waiting operation wakes to a cancelled guard.
    m_runner->cancel();
    m_auth->cancel();
}

std::optional<ServiceConnection> ConnectionDetailStore::connection() const
{
    return store().summary(m_service.provider);
}

QString ConnectionDetailStore::title() const
{
    if (m_service.provider == u"google") {
        const auto entry = store().presentationFor(QStringLiteral("google"));
        return entry ? entry->name : QStringLiteral("Google");
    }
    return store().presentedService(m_service).name;
}

QString ConnectionDetailStore::serviceName() const
{
    return store().presentedService(m_service).name;
}

std::vector<ConnectionService> ConnectionDetailStore::accessOptions() const
{
    std::vector<ConnectionService> out;
    if (m_service.provider == u"google") {
        for (ConnectionService option : ConnectionService::google()) {
            if (const auto entry =
                    store().presentationFor(ConnectorPresentation::catalogID(option.id, option.provider)))
                option.name = entry->name;
            out.push_back(std::move(option));
        }
        return out;
    }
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

bool ConnectionDetailStore::showsSelectAll() const
{
    const auto options = accessOptions();
    return std::any_of(options.begin(), options.end(), [this](const ConnectionService& o) { return !granted(o.id); });
}

QString ConnectionDetailStore::continueTitle() const
{
    return m_service.provider == u"google" ? QStringLiteral("Continue with Google")
                                           : QStringLiteral("Continue with Outlook");
}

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
    return m_service.provider == u"link" && c && isConnected(c->status) && c->payment_access == false;
}

bool ConnectionDetailStore::showsFinancialInsights() const
{
    const auto c = connection();
    return m_service.provider == u"link" && c && c->financial_insights_available == true;
}

std::optional<MiniAppLoadVisit::Outcome> ConnectionDetailStore::visitOutcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (!m_reportsInitialLoad)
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
    if (m_service.provider == u"google")
        return QStringLiteral("Quibb will lose access to all connected Google services. Information already saved in "
                              "conversations or Google remains.");
    if (m_service.provider == u"link")
        return QStringLiteral("This removes payment access and shared financial-data access. Submitted orders are not "
                              "canceled. Previously saved conversations remain.");
    return QStringLiteral("Quibb will lose access. Previously saved information remains.");
}

bool ConnectionDetailStore::confirming() const
{
    return m_confirm && (!m_services.presented || m_services.presented());
}

void ConnectionDetailStore::toggle(const QString& capability)
{
    auto next = m_selected;
    if (!next.erase(capability))
        next.insert(capability);
    assign(m_selected, std::move(next));
}

void ConnectionDetailStore::selectAll()
{
    auto next = m_selected;
    for (const ConnectionService& option : accessOptions()) {
        if (!granted(option.id))
            next.insert(option.id);
    }
    assign(m_selected, std::move(next));
}

void ConnectionDetailStore::requestDisconnect()
{
    if (m_services.presented && !m_services.presented())
        return;
    assign(m_confirm, true);
}

void ConnectionDetailStore::dismissConfirmation()
{
    assign(m_confirm, false);
}

void ConnectionDetailStore::confirmDisconnect()
{
    assign(m_confirm, false);
    if (m_runner->busy() || !m_services.token())
        return;
    setError(std::nullopt);
    assign(m_message, std::optional<QString>());
    m_runner->run([this](AccountGuard guard) { return disconnect(std::move(guard)); },
                  [this](const std::exception_ptr&, const AccountGuard&) {
                      ConnectionDiagnostics::log(QStringLiteral("operation_failed"), m_diagnosticAttemptID);
                      setError(QString::fromUtf8(operationFailedText));
                  },
                  [this](AccountGuard guard) { return refreshAfter(std::move(guard)); });
}

void ConnectionDetailStore::run(bool financialInsights, std::optional<bool> paymentAccess)
{
    if (m_runner->busy() || !m_services.token())
        return;
    setError(std::nullopt);
    assign(m_message, std::optional<QString>());
    m_runner->run([this, financialInsights, paymentAccess](
                      AccountGuard guard) { return connect(std::move(guard), financialInsights, paymentAccess); },
                  [this](const std::exception_ptr&, const AccountGuard&) {
                      ConnectionDiagnostics::log(QStringLiteral("operation_failed"), m_diagnosticAttemptID);
                      setError(QString::fromUtf8(operationFailedText));
                  },
                  [this](AccountGuard guard) { return refreshAfter(std::move(guard)); });
}

QCoro::Task<> ConnectionDetailStore::connect(AccountGuard guard, bool financialInsights,
                                             std::optional<bool> paymentAccess)
{
    const auto c = connection();
    std::set<QString> ids = m_selected;
    if (c && needsReconnect(c->status) && c->capabilities)
        ids.insert(c->capabilities->begin(), c->capabilities->end());
    const std::vector<QString> capabilities(ids.begin(), ids.end()); // a set keeps them in text order
    const std::optional<QUuid> attempt =
        m_service.provider == u"link" ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    m_diagnosticAttemptID = attempt;
    const std::optional<bool> held = c ? c->payment_access : std::nullopt;
    bool insightsSent = financialInsights;
    bool paymentSent = false;
    if (financialInsights)
        paymentSent = paymentAccess.value_or(held.value_or(false));
    else if (paymentAccess)
        paymentSent = *paymentAccess;
    else {
        insightsSent = held ? !*held : false;
        paymentSent = held.value_or(true);
    }
    const ConnectionAuthorization authorization =
        co_await store().client().authorize(m_service, capabilities, insightsSent, paymentSent, guard.token(), attempt);
    if (!guard.holds() || (m_services.presented && !m_services.presented()))
        co_return;
    if (authorization.attemptID)
        m_diagnosticAttemptID = authorization.attemptID;
    const QString status = co_await m_auth->signIn(authorization.url, m_service.provider, m_diagnosticAttemptID);
    if (!guard.holds())
        co_return;
    ConnectionDiagnostics::log(QStringLiteral("browser_finished"), m_diagnosticAttemptID, status);
    if (isConnected(status))
        assign(m_message, std::optional<QString>(QStringLiteral("Connected.")));
    else if (status == u"canceled")
        assign(m_message, std::optional<QString>(QStringLiteral("Sign-in canceled. You can try again.")));
    else
        assign(m_message, std::optional<QString>(QStringLiteral("Could not connect. Please try again.")));
    if (isConnected(status))
        assign(m_selected, std::set<QString>{});
}

QCoro::Task<> ConnectionDetailStore::disconnect(AccountGuard guard)
{
    co_await store().client().disconnect(m_service, guard.token());
}

QCoro::Task<> ConnectionDetailStore::refreshAfter(AccountGuard guard)
{
    ConnectionDiagnostics::log(QStringLiteral("status_refresh_requested"), m_diagnosticAttemptID);
    co_await store().refresh(guard.token(), m_diagnosticAttemptID, guard.cancellation());
    if (guard.holds())
        m_diagnosticAttemptID.reset();
}

QCoro::Task<> ConnectionDetailStore::loadConnection(CancellationToken cancel)
{
    const auto token = m_services.token();
    if (!token)
        co_return;
    auto request = store().client().serviceConnection(m_service.provider, *token);
    const auto outcome = co_await m_read.run(std::move(request), std::move(cancel), [this](ServiceConnection& loaded) {
        store().setSummary(m_service.provider, loaded);
    });
    if (outcome == StoreRead::Outcome::stale)
        co_return;
    if (m_service.capability && !granted(*m_service.capability)) {
        auto next = m_selected;
        next.insert(*m_service.capability);
        assign(m_selected, std::move(next));
    }
}

void ConnectionDetailStore::cancelOperation()
{
    if (m_runner->busy())
        ConnectionDiagnostics::log(QStringLiteral("operation_canceled"), m_diagnosticAttemptID);
    m_runner->cancel();
    m_auth->cancel();
    assign(m_selected, std::set<QString>{});
    setError(std::nullopt);
    assign(m_message, std::optional<QString>());
    assign(m_confirm, false);
    m_diagnosticAttemptID.reset();
}

void ConnectionDetailStore::presentedChanged(bool presented)
{
    if (!presented)
        cancelOperation();
}

} // namespace tessary
