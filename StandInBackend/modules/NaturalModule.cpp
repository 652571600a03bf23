/*
 * Plays a payment provider in memory, keeping a balance, proposals and confirmed movements per
 * user while older activity is computed from an index. Each request enters through receive, which
 * may park it for release, and then goes to answer, where a scripted failure comes before the gate
 * check and the gate before the route's own method. A payment runs through propose, which stores a
 * record under an approval id, and confirm, which settles that record once and puts a movement on
 * top of the activity list. What an account keeps is charged to the server's AccountRoom, so each
 * removal has to give back the amount that was charged.
 */
#include "StandInBackend/modules/NaturalModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/modules/ProviderGate.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace tessary::standin {

namespace {

const char* const naturalTypes[] = {"CARD_PAYMENT", "TRANSFER", "DEPOSIT", "CARD_REFUND", "PAYOUT", "REQUEST"};
const char* const naturalDescriptions[] = {"Lunch at the Ferry Building",
                                           "Rent share",
                                           "Farmers market",
                                           "Train tickets",
                                           "Coffee with Sam",
                                           "Book club dues",
                                           "Bike repair"};
const char* const naturalStatuses[] = {"COMPLETED",  "COMPLETED", "COMPLETED", "PENDING_CLAIM", "COMPLETED",
                                       "PROCESSING", "COMPLETED", "FAILED",    "COMPLETED",     "RETURNED",
                                       "COMPLETED",  "CREATED",   "COMPLETED", "IN_REVIEW"};

// Knows only the dollar wallet, the one wallet propose accepts; any other id gives a null string.
QString naturalWalletName(const QString& id)
{
    if (id == QLatin1StringView(NaturalModule::dollarWallet))
        return QStringLiteral("Everyday");
    return QString();
}

// Entry i of the history, newest first, five hours apart from the first of March 2026 back.
QJsonObject naturalHistoryEntry(int i)
{
    // Widened to 64 bits before multiplying, so the seconds cannot overflow. Entry 1 falls at
    // 07:00 on the first of March, entry 3 at 21:00 the day before.
    const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()).addSecs(-qint64(i) * 5 * 3600);
    const bool inbound = i % 3 == 1;
    // Each field cycles with its own period, so the combinations vary while an index always yields
    // the same entry. Entry 1 is an inbound TRANSFER of 150 + 7919 = 8069 minor units; amounts
    // stay between 150 and 48149.
    QJsonObject entry{{"transactionId", QStringLiteral("txn_%1").arg(100000 + i)},
                      {"amount", qint64(150 + (i * 7919) % 48000)},
                      {"currency", i % 17 == 8 ? "EUR" : "USD"},
                      {"status", QLatin1StringView(naturalStatuses[i % 14]).toString()},
                      {"createdAt", formatInternetDateTime(at)},
                      {"transactionType", QLatin1StringView(naturalTypes[i % 6]).toString()},
                      {"direction", inbound ? "INBOUND" : "OUTBOUND"}};
    // Every fourth entry lacks the description key, so readers meet entries without one.
    if (i % 4 != 3)
        entry.insert("description", QLatin1StringView(naturalDescriptions[i % 7]).toString());
    // A few entries carry an id the chat hand-off refuses.
    if (i % 97 == 42)
        entry.insert("transactionId", QString::number(500000 + i));
    return entry;
}

// Reads back the "act~" cursors that transactions writes: "act~50" gives 50. A wrong prefix, a
// malformed number or a negative one gives -1, which the caller turns into a 400.
int naturalCursorOffset(const QString& cursor)
{
    if (!cursor.startsWith(u"act~"))
        return -1;
    bool ok = false;
    const int offset = cursor.mid(4).toInt(&ok);
    return ok && offset >= 0 ? offset : -1;
}

// Needs digits, a point and exactly two decimals: "12.34" gives 1200 + 34 = 1234, but "1.5" would
// give 105. propose checks the form before calling this, and confirm reads only amounts that
// passed that check. Twelve digits before the point fit easily in 64 bits.
qint64 naturalCents(const QString& amount)
{
    const qsizetype point = amount.indexOf(u'.');
    return amount.left(point).toLongLong() * 100 + amount.mid(point + 1).toLongLong();
}

// Why the ledger moves nothing: the payment is more than the dollar wallet has.
const QString naturalTooLow = QStringLiteral("The wallet's available balance is too low.");

// Propose, confirm and status all answer through here with the whole stored record, so a client
// sees the same shape from each.
Response naturalProposalAnswer(const QJsonObject& record)
{
    return Response::json(record);
}

} // namespace

// All five routes are stream routes because the writer must outlive the call when a request is
// held, and because a confirmation may end with the connection closed instead of an answer.
void NaturalModule::install(StandInServer& server)
{
    server_ = &server;
    const QString base = QStringLiteral("/api/v1/connections/natural");
    const std::pair<Route, std::pair<const char*, QString>> routes[] = {
        {Route::wallets, {"GET", base + QStringLiteral("/reader/wallets")}},
        {Route::transactions, {"GET", base + QStringLiteral("/reader/transactions")}},
        {Route::propose, {"POST", base + QStringLiteral("/money/proposals")}},
        {Route::confirm, {"POST", base + QStringLiteral("/money/proposals/{id}/confirm")}},
        {Route::status, {"GET", base + QStringLiteral("/money/proposals/{id}")}},
    };
    for (const auto& [route, target] : routes) {
        // The route is copied into the handler, since the table it comes from is gone once install
        // returns. The module is captured by pointer and must outlive the handlers.
        server.streamRoute(target.first, target.second,
                           [this, route = route](const Request& request, std::shared_ptr<StreamWriter> writer) {
                               receive(route, request, std::move(writer));
                           });
    }
}

// Creates the account with its starting balance on first use. The reference is good only until
// another account is added, as the hash may move its entries when it grows, so callers use it
// within one request.
NaturalModule::Account& NaturalModule::account(const QUuid& user)
{
    return accounts_[user];
}

// Measures the compact JSON in bytes. The same record always measures the same, which lets a
// movement's charge be worked out again when it is removed.
qsizetype NaturalModule::heldBytes(const QJsonObject& record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact).size();
}

std::vector<QJsonObject> NaturalModule::movements(const QUuid& user) const
{
    return accounts_.value(user).movements;
}

// Reads the balance without creating an account; one that does not exist yet reports the starting
// balance.
qint64 NaturalModule::available(const QUuid& user) const
{
    return accounts_.contains(user) ? accounts_.value(user).available : startingBalance;
}

// Uses up the first hold set for this route and parks the request before any failure or gate
// check. Those run at release, so the answer reflects the state at that time. Holding the route
// twice parks its next two requests.
void NaturalModule::receive(Route route, const Request& request, std::shared_ptr<StreamWriter> writer)
{
    for (auto it = holds_.begin(); it != holds_.end(); ++it) {
        if (*it == route) {
            holds_.erase(it);
            held_.push_back({route, request, std::move(writer)});
            return;
        }
    }
    answer(route, request, *writer);
}

void NaturalModule::release()
{
    // The list is emptied before the answers go out, so a request held meanwhile waits for the
    // next release and does not disturb this loop. Calling answer directly keeps a remaining hold
    // from catching these again.
    std::vector<Held> held = std::exchange(held_, {});
    for (Held& h : held)
        answer(h.route, h.request, *h.writer);
}

void NaturalModule::answer(Route route, const Request& request, StreamWriter& writer)
{
    // Comes before the gate, so a scripted failure also reaches a user whom the gate would refuse.
    // Failures set for the same route are used in the order they were added, one per request.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->first == route) {
            const int status = it->second;
            failures_.erase(it);
            writer.respond(status == 401
                               ? Response::unauthenticated(request)
                               : Response::error(status, QStringLiteral("Natural is unavailable right now.")));
            return;
        }
    }
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("natural"));
    if (gate.refusal) {
        writer.respond(*gate.refusal);
        return;
    }
    // Read only after the refusal check, as this relies on the gate naming a user whenever it does
    // not refuse.
    const QUuid user = *gate.user;
    switch (route) {
    case Route::wallets: writer.respond(wallets(user)); return;
    case Route::transactions: writer.respond(transactions(user, request)); return;
    case Route::propose: writer.respond(propose(user, request)); return;
    case Route::confirm:
        // An empty result means the money was handled but the client must not hear of it, so the
        // connection is closed without an answer.
        if (const auto response = confirm(user, request))
            writer.respond(*response);
        else
            writer.abort();
        return;
    case Route::status: writer.respond(status(user, request)); return;
    }
}

// Only the dollar wallet follows the account. Its total is always 4500 cents above the available
// balance, 1254500 at the start, so the two figures can be told apart; the other two wallets are
// fixed.
Response NaturalModule::wallets(const QUuid& user)
{
    const Account& a = account(user);
    const QJsonArray list{
        QJsonObject{
            {"id", dollarWallet},
            {"name", "Everyday"},
            {"status", "active"},
            {"type", "wallet"},
            {"balance", QJsonObject{{"available", a.available}, {"total", a.available + 4500}, {"currency", "USD"}}}},
        QJsonObject{{"id", "wal_eur_travel"},
                    {"name", "Travel"},
                    {"status", "active"},
                    {"type", "wallet"},
                    {"balance", QJsonObject{{"available", 84000}, {"total", 84000}, {"currency", "EUR"}}}},
        QJsonObject{{"id", "wal_usd_vault"},
                    {"name", "Savings vault"},
                    {"status", "active"},
                    {"type", "vault"},
                    {"balance", QJsonObject{{"available", 500000}, {"total", 500000}, {"currency", "USD"}}}},
    };
    return Response::json(QJsonObject{{"wallets", list}, {"hasMore", false}});
}

// Treats the account's movements and the generated history as one list. With 3 movements, the
// first page shows those and history entries 0 to 46, and cursor "act~50" continues at history
// entry 47. The last page, at offset 2400, holds 3 entries and no cursor.
Response NaturalModule::transactions(const QUuid& user, const Request& request)
{
    const Account& a = account(user);
    int offset = 0;
    if (request.query.hasQueryItem(QStringLiteral("cursor"))) {
        offset = naturalCursorOffset(request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded));
        if (offset < 0)
            return Response::error(400, QStringLiteral("Unknown cursor"));
    }
    const int own = int(a.movements.size());
    const int total = own + historyCount;
    QJsonArray page;
    for (int i = offset; i < std::min(total, offset + pageSize); ++i)
        page.append(i < own ? a.movements[size_t(i)] : naturalHistoryEntry(i - own));
    QJsonObject out{{"transactions", page}, {"hasMore", offset + pageSize < total}};
    if (offset + pageSize < total)
        out.insert("nextCursor", QStringLiteral("act~%1").arg(offset + pageSize));
    return Response::json(out);
}

// Checks the request completely before it touches the account, so a 422 leaves no trace. A
// proposal does not reserve money: with 12500.00 available, two payments of 8000.00 both come back
// as REVIEW, and the second one confirmed ends as FAILED.
Response NaturalModule::propose(const QUuid& user, const Request& request)
{
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(422, QStringLiteral("A JSON object is required."));
    const auto text = [&](const char* key) { return body->value(QLatin1StringView(key)); };
    // Each field must be a JSON string; an amount sent as a number is refused like a missing one.
    for (const char* key : {"kind", "amount", "currency", "recipient", "wallet_id"})
        if (!text(key).isString())
            return Response::error(422, QStringLiteral("%1 is required.").arg(QLatin1StringView(key)));
    const QString kind = text("kind").toString();
    const QString amount = text("amount").toString();
    static const QRegularExpression canonical(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,12}\\.[0-9]{2}")));
    if (kind != u"send" && kind != u"request")
        return Response::error(422, QStringLiteral("Unknown kind."));
    // The pattern is tested first, so the conversion only sees text it can read. It lets "0.00"
    // through, which the second test refuses.
    if (!canonical.match(amount).hasMatch() || naturalCents(amount) <= 0)
        return Response::error(422, QStringLiteral("The amount is not valid."));
    if (text("currency").toString() != u"USD")
        return Response::error(422, QStringLiteral("Only USD movements are supported."));
    if (text("recipient").toString().trimmed().isEmpty())
        return Response::error(422, QStringLiteral("A recipient is required."));
    if (!fitsBound(text("recipient").toString(), maxRecipientCharacters))
        return Response::error(422, QStringLiteral("The recipient is too long."));
    const QString wallet = text("wallet_id").toString();
    if (wallet != QLatin1StringView(dollarWallet))
        return Response::error(422, QStringLiteral("That wallet cannot move US dollars."));
    Account& a = account(user);
    // Taken after the checks, so a request they refuse leaves the scripted id for the next
    // proposal.
    const QString id = nextApprovalID ? *std::exchange(nextApprovalID, std::nullopt)
                                      : QStringLiteral("nap_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // REVIEW is the one status that confirm acts on. The expiry is kept as text in the record and
    // compared only at confirmation, so the status route goes on showing REVIEW after the 15
    // minutes.
    QJsonObject record{{"approval_id", id},
                       {"kind", kind},
                       {"amount", amount},
                       {"currency", "USD"},
                       {"recipient", changedRecipient.value_or(text("recipient").toString())},
                       {"wallet_id", wallet},
                       {"wallet_name", naturalWalletName(wallet)},
                       {"expires_at", formatInternetDateTime(QDateTime::currentDateTimeUtc().addSecs(15 * 60))},
                       {"status", "REVIEW"}};
    if (quotedFee)
        record.insert("fees", *quotedFee);
    // Declined as it is prepared, with the reason: nothing is left to confirm.
    if (kind == u"send" && naturalCents(amount) > a.available) {
        record.insert("status", "DECLINED");
        record.insert("message", naturalTooLow);
    }
    // Held with room for what its confirmation adds to it.
    const qsizetype bytes = 2 * AccountRoom::itemBytes + heldBytes(record);
    // Room is claimed before the account changes, so a refusal leaves the earlier proposals as
    // they were, including one with the same id.
    if (auto refused = server_->room().hold(user, bytes, QStringLiteral("There is no room for more payments.")))
        return *refused;
    ++a.sequence;
    // A scripted id can name a proposal that already exists. The old one leaves both the hash and
    // the order list, so an id is listed once and its charge is given back once.
    if (const auto replaced = a.proposals.constFind(id); replaced != a.proposals.cend()) {
        server_->room().release(user, replaced->bytes);
        a.proposals.erase(replaced);
        a.proposed.erase(std::find(a.proposed.begin(), a.proposed.end(), id));
    }
    a.proposals.insert(id, Proposal{record, false, bytes});
    a.proposed.push_back(id);
    // Past 200 proposals the oldest goes, whatever its status, and confirming it later gives a
    // 404. Its bytes are read before the removal, while the entry is still there.
    if (qsizetype(a.proposed.size()) > maxProposals) {
        server_->room().release(user, a.proposals.value(a.proposed.front()).bytes);
        a.proposals.remove(a.proposed.front());
        a.proposed.pop_front();
    }
    return naturalProposalAnswer(record);
}

// Settles a proposal on the first confirmation and returns the stored record on later ones, so a
// client that lost the answer can ask again without paying twice. A declined proposal comes back
// unchanged.
std::optional<Response> NaturalModule::confirm(const QUuid& user, const Request& request)
{
    Account& a = account(user);
    const QString id = request.params.value(QStringLiteral("id"));
    const auto found = a.proposals.find(id);
    if (found == a.proposals.end())
        return Response::error(404, QStringLiteral("No such proposal."));
    Proposal& proposal = *found;
    // The flag is needed beside the status because confirmedStatus may hold any text, REVIEW
    // included, and the status alone would then let the money move again.
    if (!proposal.applied && proposal.record.value("status").toString() == u"REVIEW") {
        // Set before the outcome is known, so an expired or failed attempt is final too: raising
        // the balance afterwards does not revive it.
        proposal.applied = true;
        const auto expiry = parseInternetDateTime(proposal.record.value("expires_at").toString());
        const bool send = proposal.record.value("kind").toString() == u"send";
        const qint64 cents = naturalCents(proposal.record.value("amount").toString());
        if (expiry && *expiry <= QDateTime::currentDateTimeUtc()) {
            proposal.record.insert("status", "EXPIRED");
        } else if (send && cents > a.available) {
            // Another movement spent the money since this one was prepared: nothing moves.
            proposal.record.insert("status", "FAILED");
            proposal.record.insert("message", naturalTooLow);
        } else {
            const QString recipient = proposal.record.value("recipient").toString();
            // The scripted status changes only the proposal's record. The balance and the activity
            // entry below are still handled as for a normal confirmation.
            proposal.record.insert(
                "status", confirmedStatus.value_or(send ? QStringLiteral("COMPLETED") : QStringLiteral("OPEN")));
            proposal.record.insert("record_id", QStringLiteral("nrec_%1").arg(a.sequence));
            if (send)
                a.available -= cents;
            // Inserted at the front because transactions lists in this order and the trimming
            // below takes the oldest from the back.
            a.movements.insert(
                a.movements.begin(),
                QJsonObject{{"transactionId", QStringLiteral("txn_m%1").arg(a.sequence)},
                            {"amount", cents},
                            {"currency", "USD"},
                            {"status", send ? "COMPLETED" : "CREATED"},
                            {"createdAt", formatInternetDateTime(QDateTime::currentDateTimeUtc())},
                            {"transactionType", send ? "TRANSFER" : "REQUEST"},
                            {"direction", send ? "OUTBOUND" : "INBOUND"},
                            {"description",
                             (send ? QStringLiteral("Payment to ") : QStringLiteral("Request from ")) + recipient}});
            // The oldest movement makes way.
            if (qsizetype(a.movements.size()) > maxMovements) {
                // Uses the same formula as the charge below. Movements are not edited once
                // inserted, so the amount given back equals the amount taken.
                server_->room().release(user, AccountRoom::itemBytes + heldBytes(a.movements.back()));
                a.movements.pop_back();
            }
            // No refusal is handled here, since the money has already moved by this point.
            server_->room().addHeld(user, AccountRoom::itemBytes + heldBytes(a.movements.front()));
        }
        // Both scripts sit inside the first-time branch, so a repeated confirmation neither
        // triggers nor uses them up; one that ends as EXPIRED or FAILED does. If both are set,
        // this one goes first and the dropped connection waits for the next proposal settled.
        if (std::exchange(confirmFailsAfterApplying, false))
            return Response::error(500, QStringLiteral("The confirmation could not be reported."));
        if (std::exchange(dropAfterConfirm, false))
            return std::nullopt;
    }
    return naturalProposalAnswer(proposal.record);
}

// Reports the record as stored and settles nothing, so it shows the outcome even when the
// confirmation's own answer was lost.
Response NaturalModule::status(const QUuid& user, const Request& request)
{
    const Account& a = account(user);
    const QString id = request.params.value(QStringLiteral("id"));
    const auto found = a.proposals.constFind(id);
    if (found == a.proposals.cend())
        return Response::error(404, QStringLiteral("No such proposal."));
    return naturalProposalAnswer(found->record);
}

} // namespace tessary::standin
