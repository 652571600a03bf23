/*
 * Answers the Link money, purchase, payment-method and balance requests from fixed tables,
 * computed transactions and a little state per account. `install` binds the API routes to
 * `receive`, which either parks a request until `release` or passes it to `answer`; that takes a
 * scripted failure first, then the connection check, and lets `respond` build the body. The
 * browser pages skip this path and go straight to `page`. Both sides meet in `accounts_`: a choice
 * on the approval page shows in the purchase list, and a requested set-up shows in later balance
 * reads. `install` has to run first, since `answer` and `balance` use the server it stores.
 */
#include "StandInBackend/modules/LinkModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/ProviderGate.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/money/NativeWalletModels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <map>

namespace tessary::standin {

namespace {

// Paired by position with `linkCategories`: one index picks both for a transaction, so the two
// arrays must keep the same length and order. The indexes are taken modulo 10, so a change of
// length means changing those places too.
const char* const linkMerchants[] = {"Corner Grocer", "Transit Card",  "Blue Bottle Cafe", "City Power",
                                     "Streamly",      "Pharmacy Plus", "Hardware Depot",   "Book Nook",
                                     "Thai Garden",   "Gym Monthly"};
const char* const linkCategories[] = {"food_and_drink", "transportation", "food_and_drink",   "rent_and_utilities",
                                      "entertainment",  "medical",        "home_improvement", "general_merchandise",
                                      "food_and_drink", "personal_care"};
// The position is the purchase number used in ids, links and decisions, and the length sets how
// many purchases exist. Positions 0 and 1 are the ones given an approval link, so the statuses
// that wait for the user must stay in front. There are more statuses than merchants, so purchase
// 10 is again at "Corner Grocer".
const char* const linkStatuses[] = {"pending_approval", "requires_action",  "created", "approved", "submitted",
                                    "succeeded",        "failed",           "denied",  "expired",  "canceled",
                                    "creating",         "creation_unknown", "rejected"};

// One shared account, the same for every user. `amount` is sent as "amount" and `current` as
// "current_amount"; `kind` also decides how many transactions a day gets, and `currency` is
// compared with the lower-case code of the request.
struct LinkAccountSeed {
    const char* id;
    const char* name;
    const char* last4;
    const char* kind;
    const char* currency;
    qint64 amount;
    qint64 current;
};

const LinkAccountSeed linkSeeds[] = {
    {"acc_checking", "Everyday Checking", "4021", "cash", "usd", 482350, 495010},
    {"acc_savings", "High Yield Savings", "7780", "cash", "usd", 1250000, 1250000},
    {"acc_card", "Rewards Card", "1188", "credit", "usd", 84233, 79010},
    {"acc_euro", "Euro Account", "3310", "cash", "eur", 214500, 214500},
};

// Scrambles a number so that neighbouring inputs give unrelated results, with no stored random
// state. Each step can be reversed, so different inputs give different outputs; the unsigned
// multiplications wrap on purpose. The same month can therefore be generated again and match what
// was sent before.
std::uint32_t linkMix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Escapes the title but inserts `body` as markup, so callers must escape the text they put in it.
// Both values go through one `arg` call, which keeps a percent sign and digit inside the body from
// being taken for a placeholder.
Response linkPage(const QString& title, const QString& body)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    r.body = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                            "<h1>%1</h1>%2<p>This is the local stand-in's Link page.</p></body></html>")
                 .arg(title.toHtmlEscaped(), body)
                 .toUtf8();
    return r;
}

// Pads the cents to two digits: 1299 gives "$12.99" and 1205 gives "$12.05". Expects zero or more,
// since the remainder of a negative amount would carry its own sign; `setup` refuses negative
// amounts and purchase prices start at 1299.
QString linkDollars(qint64 cents)
{
    return QStringLiteral("$%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The transactions of one account in one month through `through`, oldest first.
void linkTransactions(const LinkAccountSeed& seed, const QDate& first, const QDate& through, QJsonArray& out)
{
    // The start value depends on the month and the account id, so accounts differ within a month
    // and months differ within an account. `year * 12 + month` gives each month its own number.
    const std::uint32_t base =
        linkMix(std::uint32_t(first.year() * 12 + first.month()) ^ linkMix(qHash(QLatin1StringView(seed.id))));
    const int perDay = QLatin1StringView(seed.kind) == u"credit" ? 3 : 2;
    for (QDate d = first; d <= through; d = d.addDays(1)) {
        for (int k = 0; k < perDay; ++k) {
            // Stepping by 7 per day leaves room for the two or three values of `k`, so no two
            // transactions of a month share an input: day 1 uses 7 to 9, day 2 uses 14 to 16.
            const std::uint32_t r = linkMix(base + std::uint32_t(d.day() * 7 + k));
            const int pick = int(r % 10);
            // Money out is negative, here from -300 to -9299. The cases below replace the amount,
            // flip its sign or leave it as it is.
            qint64 amount = -qint64(300 + r % 9000);
            QString name = QLatin1StringView(linkMerchants[pick]).toString();
            QString category = QLatin1StringView(linkCategories[pick]).toString();
            // The first matching case wins. Payroll and the card payment take the day's first slot
            // and the transfer its second, on days 3, 13 and 23, so they cannot displace one
            // another.
            if (d.day() == 1 && k == 0) {
                name = QStringLiteral("Payroll");
                category = QStringLiteral("income");
                amount = 420000;
            } else if (d.day() == 15 && k == 0) {
                name = QStringLiteral("Card payment");
                category = QStringLiteral("credit_card_payment");
                // A repayment raises the card account and lowers a cash account, hence the sign by
                // kind. `linkDaily` leaves both sides out, because the purchases paid off were
                // already counted on the card.
                amount = QLatin1StringView(seed.kind) == u"credit" ? 60000 : -60000;
            } else if (d.day() % 10 == 3 && k == 1) {
                name = QStringLiteral("Transfer to savings");
                category = QStringLiteral("transfer_out");
            } else if (r % 23 == 0) {
                // A refund keeps its merchant and category and only turns positive, so it appears
                // in the list but does not reduce the spending sums.
                name = QStringLiteral("Refund");
                amount = -amount;
            }
            QJsonObject t{
                {"id", QStringLiteral("tx_%1_%2_%3").arg(QLatin1StringView(seed.id), d.toString(u"yyyyMMdd")).arg(k)},
                {"name", name},
                {"category", category},
                {"amount", amount},
                {"date", d.toString(Qt::ISODate)},
                {"account_id", QLatin1StringView(seed.id).toString()}};
            // The first transaction of the range's last day is the pending one, so each account
            // has exactly one per generated month. "pending" is left out of the others rather than
            // sent as false.
            if (d == through && k == 0) {
                t.insert("pending", true);
                t.insert("status", "pending");
            } else {
                t.insert("status", "posted");
            }
            out.append(t);
        }
    }
}

// Tells movements between accounts from spending by an exact match on the category. A new transfer
// category has to be added here, or it will count as money spent.
bool linkTransfer(const QString& category)
{
    static const QStringList keys{"investment_and_retirement_funds_transfer_out", "transfer_out_to_apps",
                                  "credit_card_payment", "transfer_in", "transfer_out"};
    return keys.contains(category);
}

// Cumulative money out per day without transfers, and the sums by category.
QJsonArray linkDaily(const QJsonArray& transactions, int days, qint64& total, std::map<QString, qint64>* categories)
{
    // Index 0 is day 1. `days` sets the length of the result, so days without spending still get
    // an entry.
    std::vector<qint64> daily(size_t(days), 0);
    total = 0;
    for (const QJsonValue& value : transactions) {
        const QJsonObject t = value.toObject();
        const qint64 amount = t.value("amount").toInteger();
        const QString category = t.value("category").toString();
        // Income and refunds drop out by their sign, transfers by their category.
        if (amount >= 0 || linkTransfer(category))
            continue;
        // Reads the day from the end of an ISO date, "2025-03-07" giving 7. The month is not
        // looked at, so the caller must pass the transactions of a single month.
        const int day = t.value("date").toString().right(2).toInt();
        if (day < 1 || day > days)
            continue;
        // Amounts here are negative, so subtracting them makes the sums positive. `total` is reset
        // at the start, while `categories` is added to and should arrive empty.
        daily[size_t(day - 1)] -= amount;
        total -= amount;
        if (categories)
            (*categories)[category] -= amount;
    }
    QJsonArray out;
    qint64 running = 0;
    // Turns the daily sums into a running total: 500, 0 and 300 become 500, 500 and 800. The last
    // entry equals `total`.
    for (qint64 d : daily)
        out.append(running += d);
    return out;
}

} // namespace

void LinkModule::install(StandInServer& server)
{
    server_ = &server;
    const std::pair<Route, std::pair<const char*, QString>> routes[] = {
        {Route::money, {"GET", QStringLiteral("/link/money")}},
        {Route::purchases, {"GET", QStringLiteral("/link/purchases")}},
        {Route::methods, {"GET", QStringLiteral("/link/payment-methods")}},
        {Route::purchase, {"GET", QStringLiteral("/link/purchases/{id}")}},
        {Route::balance, {"GET", QStringLiteral("/link/balance")}},
        {Route::setup, {"POST", QStringLiteral("/link/balance/setup")}},
    };
    // These are stream routes because a held request is answered after its handler has returned,
    // through the shared writer. The route is copied into the lambda, which outlives this local
    // array; `this` is captured as well, so the module must live as long as the server may call
    // it.
    for (const auto& [route, target] : routes) {
        server.streamRoute(target.first, target.second,
                           [this, route = route](const Request& request, std::shared_ptr<StreamWriter> writer) {
                               receive(route, request, std::move(writer));
                           });
    }
    // The Link web app's pages, which the browser opens without the application's session.
    for (const char* which : {"/wallet", "/approve/{n}", "/approve/{n}/decide", "/activity/{n}", "/balance/setup"})
        server.route("GET", QLatin1StringView(which).toString(),
                     [this, which](const Request& r) { return page(r, QLatin1StringView(which).toString()); });
}

QString LinkModule::origin() const
{
    return webOrigin.value_or(QStringLiteral("https://") + QLatin1StringView(linkWebHost));
}

std::optional<QString> LinkModule::decision(const QUuid& user, int purchase) const
{
    // Looks up without inserting, so asking about an unknown account does not create one. An
    // unknown account and an undecided purchase both give no value.
    const auto found = accounts_.constFind(user);
    if (found == accounts_.cend() || !found->decisions.contains(purchase))
        return std::nullopt;
    return found->decisions.value(purchase);
}

Response LinkModule::page(const Request& request, const QString& which)
{
    const QString account = request.query.queryItemValue(QStringLiteral("account"));
    const QUuid user = QUuid::fromString(account);
    bool numbered = false;
    // `numbered` stays false when the path has no {n} or it is not a number. The wallet and set-up
    // pages return before it is checked.
    const int n = request.params.value(QStringLiteral("n")).toInt(&numbered);
    if (which == u"/wallet")
        return linkPage(QStringLiteral("Your Link wallet"),
                        QStringLiteral("<p>Payment methods and the Link balance.</p>"));
    if (which == u"/balance/setup") {
        bool known = false;
        const int session = request.query.queryItemValue(QStringLiteral("session")).toInt(&known);
        const Account a = accounts_.value(user);
        // Session numbers count every set-up the account ever made, from 1, while the vector holds
        // just the newest. After 101 set-ups one is forgotten: session 101 maps to index 99 and
        // session 1 to -1, which gets the 404. An unknown account has no set-ups and ends there
        // too.
        const int index = session - 1 - a.forgottenSetups;
        if (!known || index < 0 || index >= int(a.setups.size()))
            return Response::error(404, QStringLiteral("This set-up has ended."));
        const Setup& s = a.setups[size_t(index)];
        QString asked;
        if (s.balance)
            asked += QStringLiteral("<p>Balance: %1</p>").arg(linkDollars(*s.balance));
        if (s.limit)
            asked += QStringLiteral("<p>Per purchase: up to %1</p>").arg(linkDollars(*s.limit));
        return linkPage(QStringLiteral("Set up your Link balance"),
                        asked + QStringLiteral("<p>Link adds it in a moment.</p>"));
    }
    if (!numbered || n < 0 || n >= int(std::size(linkStatuses)))
        return Response::error(404, QStringLiteral("No such purchase."));
    const QString merchant = QLatin1StringView(linkMerchants[n % 10]).toString().toHtmlEscaped();
    if (which == u"/activity/{n}")
        return linkPage(QStringLiteral("Purchase activity"), QStringLiteral("<p>%1</p>").arg(merchant));
    // The activity page above works without an account, but the approval pages store or carry a
    // choice for one. A missing or malformed id parses to the null UUID and is refused here.
    if (user.isNull())
        return Response::error(404, QStringLiteral("This approval has ended."));
    if (which == u"/approve/{n}") {
        // The account already follows the question mark, so the links below can append the choice
        // with an ampersand. The address is relative and stays on whichever origin served this
        // page.
        const QString decide = QStringLiteral("/approve/%1/decide?account=%2").arg(n).arg(uuidLower(user));
        return linkPage(QStringLiteral("Approve this purchase"),
                        QStringLiteral("<p>%1, %2</p><p><a id=\"allow\" href=\"%3&amp;choice=allow\">Approve</a> "
                                       "<a id=\"deny\" href=\"%3&amp;choice=deny\">Decline</a></p>")
                            .arg(merchant, linkDollars(1299 + n * 517), decide.toHtmlEscaped()));
    }
    // Only "allow" approves; a missing or different choice counts as a decline. A later visit
    // replaces the earlier choice.
    const bool approved = request.query.queryItemValue(QStringLiteral("choice")) == u"allow";
    accounts_[user].decisions.insert(n, approved ? QStringLiteral("approved") : QStringLiteral("denied"));
    return linkPage(approved ? QStringLiteral("Approved") : QStringLiteral("Declined"),
                    QStringLiteral("<p>You can go back to Quibb.</p>"));
}

QString LinkModule::monthKey(const QDate& date)
{
    // Zero-padded, so March 2025 is "2025-03", the form the money route accepts as its month.
    return QString::asprintf("%04d-%02d", date.year(), date.month());
}

QDate LinkModule::day() const
{
    return today.value_or(QDateTime::currentDateTimeUtc().date());
}

void LinkModule::receive(Route route, const Request& request, std::shared_ptr<StreamWriter> writer)
{
    // Each hold catches one request: the first entry for the route is used up and the request
    // parked before failures or the connection are looked at. Those are evaluated on release. The
    // erase invalidates the iterator, so the loop has to be left at once.
    for (auto it = holds_.begin(); it != holds_.end(); ++it) {
        if (*it == route) {
            holds_.erase(it);
            held_.push_back({route, request, std::move(writer)});
            return;
        }
    }
    answer(route, request, *writer);
}

void LinkModule::release()
{
    // Empties the member before answering, so a request parked meanwhile goes into a new list and
    // does not disturb this loop. Requests are answered in the order they arrived. Holds that have
    // not caught a request yet stay in place.
    std::vector<Held> held = std::exchange(held_, {});
    for (Held& h : held)
        answer(h.route, h.request, *h.writer);
}

void LinkModule::answer(Route route, const Request& request, StreamWriter& writer)
{
    // Scripted failures come before the connection check, so they also reach a disconnected
    // account. The oldest entry for the route is used once; entries for other routes keep their
    // place.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->route != route)
            continue;
        // Copied because erasing the entry ends the iterator's validity.
        const Failure failure = *it;
        failures_.erase(it);
        // Uses the common sign-in refusal, so a scripted `detail` or plain body has no effect with
        // 401.
        if (failure.status == 401) {
            writer.respond(Response::unauthenticated(request));
        } else if (failure.plainBody) {
            Response r = Response::error(failure.status, QString());
            // Assigning replaces the headers that came with the error response, so the plain text
            // does not go out with a second content type.
            r.headers = {{"Content-Type", "text/plain"}};
            r.body = failure.detail.value_or(QStringLiteral("Link is unavailable")).toUtf8();
            writer.respond(r);
        } else {
            writer.respond(Response::error(failure.status,
                                           failure.detail.value_or(QStringLiteral("Link is unavailable right now."))));
        }
        return;
    }
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("link"));
    if (gate.refusal) {
        // A refusal that still names a user means the session was recognised but Link cannot be
        // used, which becomes 409 "disconnected". Without a user the gate's own response is passed
        // on.
        writer.respond(gate.user ? Response::error(409, QStringLiteral("disconnected")) : *gate.refusal);
        return;
    }
    writer.respond(respond(route, *gate.user, request));
}

Response LinkModule::respond(Route route, const QUuid& user, const Request& request)
{
    switch (route) {
    case Route::money: {
        const QString month = request.query.queryItemValue(QStringLiteral("month"), QUrl::FullyDecoded);
        const QString currency = request.query.queryItemValue(QStringLiteral("currency"), QUrl::FullyDecoded);
        const QString timezone = request.query.queryItemValue(QStringLiteral("timezone"), QUrl::FullyDecoded);
        // The time zone is required and checked first, though it does not change the result. Month
        // and currency may be empty, and `snapshot` then takes the current month and dollars.
        if (timezone.isEmpty())
            return Response::error(422, QStringLiteral("timezone is required."));
        // Anchored so the whole text must match: "2025-1" and "2025-13" are refused. `snapshot`
        // relies on this when it cuts year and month out by position.
        static const QRegularExpression key(
            QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-(0[1-9]|1[0-2])")));
        if (!month.isEmpty() && !key.match(month).hasMatch())
            return Response::error(422, QStringLiteral("month must be yyyy-MM."));
        if (!currency.isEmpty() && currency != u"usd" && currency != u"eur")
            return Response::error(422, QStringLiteral("Unknown currency."));
        return Response::json(snapshot(month, currency, timezone));
    }
    case Route::purchases: {
        // Works on a copy, so listing purchases does not create an account entry.
        const Account a = accounts_.value(user);
        QJsonArray list;
        for (int i = 0; i < int(std::size(linkStatuses)); ++i) {
            // The id ends in the purchase number plus one, so the sequence continues from the 01
            // of `pendingPurchase`. Each purchase is a day older than the one before. The unit
            // price is a whole-number division: purchase 1 is 1816 for 2, so 908 each, while
            // purchase 2 is 2333 for 3, so 777 each with 2 left over.
            QJsonObject p{
                {"id",
                 i == 0 ? QString::fromLatin1(pendingPurchase)
                        : QStringLiteral("5f0c2f5e-4a3b-4c1d-9e8f-0a1b2c3d4e%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                {"merchant_name", QLatin1StringView(linkMerchants[i % 10]).toString()},
                {"merchant_url", QStringLiteral("https://shop%1.example/").arg(i)},
                {"amount", qint64(1299 + i * 517)},
                {"currency", "usd"},
                {"status", QLatin1StringView(linkStatuses[i]).toString()},
                {"context", QStringLiteral("Asked by Quibb in chat")},
                {"created_at", QDateTime(day(), QTime(9, 0), QTimeZone::utc()).addDays(-i).toString(Qt::ISODate)},
                {"activity_url", origin() + QStringLiteral("/activity/%1").arg(i)},
                {"card_brand", "Visa"},
                {"card_last4", "4242"},
                {"line_items", QJsonArray{QJsonObject{{"name", i == 0 ? QStringLiteral("Wireless headphones")
                                                                      : QStringLiteral("Order %1").arg(i)},
                                                      {"quantity", 1 + i % 3},
                                                      {"unit_amount", qint64(1299 + i * 517) / (1 + i % 3)}}}},
                {"totals", QJsonArray{QJsonObject{
                               {"type", "total"}, {"display_text", "Total"}, {"amount", qint64(1299 + i * 517)}}}}};
            // A choice made on the approval page overrides the table's status and also drops the
            // approval link, so a decided purchase is not offered again.
            if (const auto decided = a.decisions.constFind(i); decided != a.decisions.cend())
                p.insert("status", *decided);
            else if (i == 0 || i == 1)
                p.insert("approval_url",
                         origin() + QStringLiteral("/approve/%1?account=%2").arg(i).arg(uuidLower(user)));
            list.append(p);
        }
        return Response::json(QJsonObject{{"purchases", list}});
    }
    case Route::methods: {
        const QJsonArray list{
            QJsonObject{{"id", "pm_card"},
                        {"type", "card"},
                        {"display_name", "Visa Signature"},
                        {"network", "Visa"},
                        {"last4", "4242"},
                        {"exp_month", 8},
                        {"exp_year", 2029},
                        {"is_default", true}},
            QJsonObject{{"id", "pm_bank"},
                        {"type", "bank_account"},
                        {"display_name", "Checking"},
                        {"bank_name", "Harbor Bank"},
                        {"last4", "6789"}},
            QJsonObject{{"id", "pm_card2"},
                        {"type", "card"},
                        {"display_name", "Travel card"},
                        {"nickname", "Trips"},
                        {"last4", "1881"},
                        {"exp_month", 1},
                        {"exp_year", 2027}},
            QJsonObject{{"id", "pm_link"}, {"type", "link_balance"}, {"display_name", "Link balance"}},
        };
        return Response::json(QJsonObject{{"payment_methods", list}});
    }
    case Route::purchase: {
        // Searches the list route's own answer, so a single purchase agrees with the list,
        // decisions included. Ids compare without case because a UUID may be written either way.
        const auto page = QJsonDocument::fromJson(respond(Route::purchases, user, request).body).object();
        for (const QJsonValue& p : page.value("purchases").toArray())
            if (p.toObject().value("id").toString().compare(request.params.value("id"), Qt::CaseInsensitive) == 0)
                return Response::json(p);
        return Response::error(404, QStringLiteral("No such purchase."));
    }
    case Route::balance: return Response::json(balance(user));
    case Route::setup: return setup(user, request);
    }
    return Response::error(404, QStringLiteral("Not found"));
}

QJsonObject LinkModule::balance(const QUuid& user)
{
    Account& a = accounts_[user];
    // The counter runs only while a set-up is pending and is raised before the comparison. With a
    // limit of 3, the first two reads show the old state and the third already shows the new one.
    // Direct calls from tests count as reads too.
    if (a.pending && ++a.readsSincePending >= readsUntilSetupApplies) {
        // Only the values that were asked for are taken over; a set-up with just a limit leaves
        // the balance as it was.
        if (a.pending->balance)
            a.available = a.pending->balance;
        if (a.pending->limit)
            a.perPurchase = a.pending->limit;
        a.pending.reset();
    }
    const QString generation = server_->module<ConnectionsModule>()
                                   .connection(user, QStringLiteral("link"))
                                   .value("generation")
                                   .toString(QStringLiteral("1"));
    // The policy turns active once a per-purchase limit has been applied; a balance alone leaves
    // it inactive. Both "per_purchase" and "balance" are left out until they have a value.
    QJsonObject policy{{"status", a.perPurchase ? "active" : "inactive"}};
    if (a.perPurchase)
        policy.insert("per_purchase", QJsonObject{{"amount", *a.perPurchase}, {"currency", "usd"}});
    QJsonObject out{
        {"generation", generation}, {"approval_policy", policy}, {"eligible", true}, {"setup_available", true}};
    if (a.available)
        out.insert("balance", QJsonObject{{"id", "bal_1"},
                                          {"available", QJsonObject{{"amount", *a.available}, {"currency", "usd"}}}});
    return out;
}

Response LinkModule::setup(const QUuid& user, const Request& request)
{
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(422, QStringLiteral("A JSON object is required."));
    Setup s;
    // Each key is paired with the field it fills, so both get the same checks. The account is not
    // touched until both have passed, and a refused request therefore changes nothing.
    for (const auto& [key, slot] :
         {std::pair{"desired_balance_amount", &s.balance}, std::pair{"desired_transaction_limit", &s.limit}}) {
        const QJsonValue v = body->value(QLatin1StringView(key));
        if (v.isUndefined())
            continue;
        // The default of -1 covers numbers that are not whole: 12.5 falls back to -1 and is
        // refused like a negative one. Zero is accepted. An explicit null is refused as well,
        // since only an absent key is skipped.
        if (!v.isDouble() || v.toInteger(-1) < 0)
            return Response::error(422,
                                   QStringLiteral("%1 must be a whole number of cents.").arg(QLatin1StringView(key)));
        *slot = v.toInteger();
    }
    if (!s.balance && !s.limit)
        return Response::error(422, QStringLiteral("Nothing to set up."));
    Account& a = accounts_[user];
    a.setups.push_back(s);
    // Dropping the oldest entry and counting it belong together: the count keeps the session
    // numbers in links already handed out pointing at the right set-up.
    if (qsizetype(a.setups.size()) > maxSetups) {
        a.setups.erase(a.setups.begin());
        ++a.forgottenSetups;
    }
    // A new request replaces one still pending and starts the count again, so values not applied
    // by then are lost.
    a.pending = s;
    a.readsSincePending = 0;
    // The session number is that of the set-up just added, the reverse of the calculation in
    // `page`: with 1 forgotten and 100 kept it is 101.
    return Response::json(QJsonObject{{"setup_url", setupOrigin.value_or(origin())
                                                        + QStringLiteral("/balance/setup?session=%1&account=%2")
                                                              .arg(a.forgottenSetups + a.setups.size())
                                                              .arg(uuidLower(user))}});
}

QJsonObject LinkModule::snapshot(const QString& month, const QString& currency, const QString& timezone)
{
    Q_UNUSED(timezone);
    const QDate today = day();
    const QString wantedCurrency = currency.isEmpty() ? QStringLiteral("usd") : currency;
    QDate first(today.year(), today.month(), 1);
    if (!month.isEmpty())
        first = QDate(month.left(4).toInt(), month.mid(5, 2).toInt(), 1);
    // The current month is one of those kept, hence the minus one: in June 2025 with 24 months the
    // oldest is July 2023.
    const QDate oldest = QDate(today.year(), today.month(), 1).addMonths(-(monthsKept - 1));
    // A month outside the range is not an error: it still gets accounts and a period, but no
    // transactions. The validity check matters for year 0000, which passes the route's pattern but
    // is not a date.
    const bool kept = first.isValid() && first >= oldest && first <= today;
    const bool current = first.year() == today.year() && first.month() == today.month();
    // The current month stops today, a past one on its last day, found by stepping back a day from
    // the next month's first.
    const QDate through = current ? today : first.addMonths(1).addDays(-1);

    QJsonArray accounts;
    QJsonArray transactions;
    QJsonArray previousTransactions;
    for (const LinkAccountSeed& seed : linkSeeds) {
        if (QLatin1StringView(seed.currency) != wantedCurrency)
            continue;
        accounts.append(QJsonObject{{"id", QLatin1StringView(seed.id).toString()},
                                    {"name", QLatin1StringView(seed.name).toString()},
                                    {"last4", QLatin1StringView(seed.last4).toString()},
                                    {"kind", QLatin1StringView(seed.kind).toString()},
                                    {"amount", seed.amount},
                                    {"current_amount", seed.current},
                                    {"as_of", QDateTime(today, QTime(8, 0), QTimeZone::utc()).toString(Qt::ISODate)}});
        if (kept)
            linkTransactions(seed, first, through, transactions);
        const QDate previous = first.addMonths(-1);
        // The comparison covers the whole previous month even when this one has just begun. For
        // the oldest month kept there is none to compare with.
        if (kept && previous >= oldest)
            linkTransactions(seed, previous, first.addDays(-1), previousTransactions);
    }
    if (current && wantedCurrency == u"usd") {
        for (int i = 0; i < extraTransactions; ++i)
            transactions.append(QJsonObject{{"id", QStringLiteral("tx_extra_%1").arg(i)},
                                            {"name", QStringLiteral("Vending %1").arg(i)},
                                            {"category", "food_and_drink"},
                                            {"amount", -qint64(100 + i % 400)},
                                            {"date", first.addDays(i % today.day()).toString(Qt::ISODate)},
                                            {"account_id", "acc_checking"}});
    }
    // Newest first, as a bank lists them.
    QJsonArray newest;
    for (qsizetype i = transactions.size() - 1; i >= 0; --i)
        newest.append(transactions.at(i));

    qint64 spent = 0;
    qint64 spentBefore = 0;
    // An ordered map, so categories come out sorted by name and in the same order each time.
    std::map<QString, qint64> byCategory;
    const QJsonArray daily = linkDaily(transactions, through.day(), spent, &byCategory);
    const QJsonArray previousDaily = linkDaily(previousTransactions, first.addDays(-1).day(), spentBefore, nullptr);
    QJsonArray categories;
    for (const auto& [name, amount] : byCategory)
        categories.append(QJsonObject{{"name", name}, {"amount", amount}});
    QJsonObject spending{
        {"current", spent}, {"daily", daily}, {"previous_daily", previousDaily}, {"categories", categories}};
    // Leaving the key out tells "no earlier month" apart from a month in which nothing was spent.
    // "previous_daily" is still sent, filled with zeros.
    if (!previousTransactions.isEmpty())
        spending.insert("previous", spentBefore);
    // "current_month" is today's month even when another was asked for; the requested one is
    // described by "period". There "elapsed" equals "days" for a past month and is smaller until
    // the current month's last day.
    return QJsonObject{{"connected", true},
                       {"currency", wantedCurrency.toUpper()},
                       {"as_of", QDateTime(today, QTime(8, 0), QTimeZone::utc()).toString(Qt::ISODate)},
                       {"origin", "link"},
                       {"current_month", monthKey(today)},
                       {"currencies", QJsonArray{"usd", "eur"}},
                       {"period", QJsonObject{{"label", QLocale(QLocale::English).toString(first, u"MMMM yyyy")},
                                              {"through", through.toString(Qt::ISODate)},
                                              {"days", first.daysInMonth()},
                                              {"elapsed", through.day()}}},
                       {"accounts", accounts},
                       {"transactions", newest},
                       {"spending", spending}};
}

} // namespace tessary::standin
