/*
 * Keeps a vault of items for each account and answers requests to list, save, reveal, delete and
 * describe them. An account gets the same sample items the first time it is looked up, and later
 * requests work on that stored copy. Records are stored whole; lists and save answers pass through
 * `withoutSecrets`, and a concealed value is handed to a client by `reveal`, one field at a time.
 * Saves take space in the account's room and deletions give it back. Whether cards may be listed,
 * saved, revealed or offered as a template is asked of `ConnectionsModule` at the time of the
 * request.
 */
#include "StandInBackend/modules/VaultModule.h"

#include "StandInBackend/modules/ConnectionsModule.h"

#include "StandInBackend/AccountRoom.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessary::standin {

namespace {

// The id is built from the item's position and the field's number, so it is the same in each
// account and run: item 2, field 3 gives "f0000002-0000-4000-8000-000000000003". `role` is left
// out when null, not stored as a null value.
QJsonObject vaultField(int item, int n, const char* label, const char* value, bool concealed = false,
                       const char* role = nullptr, const char* type = "text")
{
    QJsonObject f{{"id", QStringLiteral("%1-0000-4000-8000-%2")
                             .arg(0xf0000000u + unsigned(item), 8, 16)
                             .arg(n, 12, 10, QLatin1Char('0'))},
                  {"label", label},
                  {"type", type},
                  {"concealed", concealed},
                  {"value", QString::fromUtf8(value)}};
    if (role)
        f.insert("role", role);
    return f;
}

QJsonObject vaultPresetField(const char* label, const char* type, bool concealed, const char* role, bool optional)
{
    QJsonObject f{{"label", label}, {"type", type}, {"concealed", concealed}, {"optional", optional}};
    if (role)
        f.insert("role", role);
    return f;
}

// The template decides, not the kind: the seeded card has the kind "custom", which memberships and
// Wi-Fi entries share.
bool vaultIsCard(const QJsonObject& record)
{
    return record.value("template").toString() == u"card";
}

} // namespace

// The index is padded to four decimal digits, so index 2 gives
// "6a1e0002-0000-4000-8000-00000000a000". Indexes follow the order of the `add` calls in
// `account`.
QString VaultModule::seedID(int index)
{
    return QStringLiteral("6a1e%1-0000-4000-8000-00000000a000").arg(index, 4, 10, QLatin1Char('0'));
}

void VaultModule::install(StandInServer& server)
{
    // The handlers reach the room, the sign-in and other modules through this pointer, so it is
    // set before a route can run.
    server_ = &server;
    const QString items = QStringLiteral("/api/v1/vault/items");
    held.route(server, "GET", items, [this](const Request& r) { return list(r); });
    held.route(server, "POST", items, [this](const Request& r) { return save(r, true); });
    held.route(server, "PUT", items + QStringLiteral("/{id}"), [this](const Request& r) { return save(r, false); });
    // Registered on the server directly, so `held` has no hold over deletions.
    server.route("DELETE", items + QStringLiteral("/{id}"), [this](const Request& r) { return remove(r); });
    held.route(server, "POST", items + QStringLiteral("/{id}/fields/{field}/reveal"),
               [this](const Request& r) { return reveal(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/vault/templates"),
               [this](const Request& r) { return templates(r); });
}

// Finds the account's items, seeding them on first use. The reference points into a QHash and may
// be invalidated when another account is inserted, so use it within the request and don't store
// it.
VaultModule::Account& VaultModule::account(const QUuid& user)
{
    auto it = accounts_.find(user);
    if (it != accounts_.end())
        return *it;
    Account seeded;
    // Takes the id from the number of items added so far, so reordering the calls below changes
    // which item a `seedID` names.
    const auto add = [&](const char* title, const char* kind, const char* templ, QJsonArray fields,
                         QJsonArray websites = {}) {
        const int index = int(seeded.items.size());
        QJsonObject record{
            {"id", seedID(index)}, {"title", title}, {"kind", kind}, {"contact_id", QJsonValue()}, {"fields", fields}};
        if (templ)
            record.insert("template", templ);
        // Logins carry this key even when the list is empty, as for "Mail"; other kinds lack it.
        if (QLatin1StringView(kind) == u"login")
            record.insert("additional_websites", websites);
        // Version 1 with `bytes` left at 0: a seeded item takes nothing from the account's room
        // until it is first saved.
        seeded.items.push_back({record, 1});
    };
    // `n` must stay equal to the position of the item being added. Without the step between two
    // items, their fields would get the same ids.
    int n = 0;
    add("Northwind Air", "login", "login",
        {vaultField(n, 1, "Username", "ada@example.com", false, "username", "email"),
         vaultField(n, 2, "Password", "correct-horse-battery", true, "password"),
         vaultField(n, 3, "Website", "https://northwind.example", false, "website", "website")},
        {"https://book.northwind.example"});
    ++n;
    add("Mail", "login", "login",
        {vaultField(n, 1, "Username", "ada", false, "username"),
         vaultField(n, 2, "Password", "tr0ub4dor&3", true, "password"),
         vaultField(n, 3, "Website", "https://mail.example", false, "website", "website")});
    ++n;
    // Seeded whether or not cards are allowed. The check is made on reading, so the card appears
    // as soon as the capability is on, with no new seeding.
    add("Everyday Visa", "custom", "card",
        {vaultField(n, 1, "Card number", "4242424242424242", true, "card_number"),
         vaultField(n, 2, "Security code", "123", true, "card_cvv"),
         vaultField(n, 3, "Expiration", "12/29", false, "card_expiry"),
         vaultField(n, 4, "Name on card", "Ada Lovelace", false, "card_name"),
         vaultField(n, 5, "Last four digits", "4242", false, "card_last_four"),
         vaultField(n, 6, "Card network", "Visa", false, "card_network")});
    ++n;
    add("Passport", "document", "passport",
        {vaultField(n, 1, "Name on passport", "Ada Lovelace"), vaultField(n, 2, "Passport number", "X1234567", true),
         vaultField(n, 3, "Expiration date", "2031-04-30", false, nullptr, "date")});
    ++n;
    add("Driver’s license", "document", "drivers_license",
        {vaultField(n, 1, "Name", "Ada Lovelace"), vaultField(n, 2, "License number", "D7654321", true),
         vaultField(n, 3, "State", "CA")});
    ++n;
    add("Known Traveler Number", "custom", "known_traveler",
        {vaultField(n, 1, "Known Traveler Number", "KT998877", true)});
    ++n;
    add("Bluejay Miles", "custom", "membership",
        {vaultField(n, 1, "Program", "Bluejay Miles"), vaultField(n, 2, "Member number", "BJ-220044", true)});
    ++n;
    add("Home Wi-Fi", "custom", "wifi",
        {vaultField(n, 1, "Network", "Linden-5G"), vaultField(n, 2, "Password", "kettle-orbit-42", true)});
    ++n;
    add("Locker code", "custom", "custom",
        {vaultField(n, 1, "Code", "4821", true), vaultField(n, 2, "Where", "Gym, row 3")});
    return *accounts_.insert(user, std::move(seeded));
}

// Asked afresh on each call, so a capability changed between two requests counts at once. A
// missing "capabilities" object or "vault_cards" key means no.
bool VaultModule::cardsAllowed(const QUuid& user)
{
    const QJsonObject capabilities =
        server_->module<ConnectionsModule>().summary(user).value("capabilities").toObject();
    return capabilities.value("vault_cards").toBool(false);
}

// Works on its own copy, so the stored record keeps its values. The key is removed rather than
// blanked: a client that sends such a field back unchanged then sends no value, which `save` reads
// as "keep what is stored".
QJsonObject VaultModule::withoutSecrets(QJsonObject record)
{
    QJsonArray fields = record.value("fields").toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QJsonObject f = fields[i].toObject();
        if (f.value("concealed").toBool())
            f.remove("value");
        // toObject() returned a copy, so the changed field has to be put back into the array, and
        // the array into the record below.
        fields[i] = f;
    }
    record.insert("fields", fields);
    return record;
}

Response VaultModule::list(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const bool cards = cardsAllowed(*user);
    const QString contact = request.query.queryItemValue(QStringLiteral("contact_id"));
    QJsonArray out;
    for (const Item& item : account(*user).items) {
        if (vaultIsCard(item.record) && !cards)
            continue;
        // A null `contact_id`, as the seeded items have, reads as an empty string and so matches
        // no contact asked for. Without a contact in the query, items with and without one are
        // listed.
        if (!contact.isEmpty() && item.record.value("contact_id").toString() != contact)
            continue;
        out.append(withoutSecrets(item.record));
    }
    return Response::json(out);
}

// Creates an item or replaces one. The checks run first and the stored items change only after the
// room has agreed, so a refused save leaves items and versions as they were.
Response VaultModule::save(const Request& request, bool create)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    // Read no body that could not be kept.
    if (request.body.size() > 2 * maxItemBytes)
        return Response::error(413, QStringLiteral("The item is too large."));
    // The body needs a title that is not blank and at least one field. It may not bring an `id`: a
    // new item gets one here, and a replaced item is named by the path.
    const auto body = request.jsonObject();
    if (!body || body->value("title").toString().trimmed().isEmpty() || !body->value("fields").isArray()
        || body->value("fields").toArray().isEmpty() || body->contains("id") || body->contains("person_name"))
        return Response::error(422, QStringLiteral("The item is not valid."));
    if (vaultIsCard(*body) && !cardsAllowed(*user))
        return Response::error(403, QStringLiteral("Cards are not allowed in this vault."));
    Account& a = account(*user);
    // Starts at version 0 and 0 bytes. The common steps at the end raise the version to 1 and
    // enter the size, so create and replace can share them.
    Item made{QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}}, 0};
    Item* target = create ? &made : nullptr;
    if (!create) {
        // Ids are compared without regard to case, since a UUID may be written in either.
        const QString id = request.params.value(QStringLiteral("id"));
        for (Item& item : a.items)
            if (item.record.value("id").toString().compare(id, Qt::CaseInsensitive) == 0)
                target = &item;
        if (!target)
            return Response::error(404, QStringLiteral("No such item."));
    }
    // A concealed field sent without its value keeps the value stored.
    const QJsonArray before = target->record.value("fields").toArray();
    // Fields are matched by id against the stored ones. Leaving "value" out keeps the old value,
    // while sending "value": "" counts as present and empties it. On a create `before` is empty,
    // so nothing is filled in.
    QJsonArray fields = body->value("fields").toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QJsonObject f = fields[i].toObject();
        if (!f.contains("value"))
            for (const QJsonValue& old : before)
                if (old.toObject().value("id") == f.value("id") && old.toObject().contains("value"))
                    f.insert("value", old.toObject().value("value"));
        fields[i] = f;
    }
    // The body replaces the whole record: a key the client leaves out is gone afterwards. The id
    // is carried over from the stored or new item.
    QJsonObject record = *body;
    record.insert("id", target->record.value("id"));
    record.insert("fields", fields);
    // Measured after stored values were merged back in, so values the client did not send count
    // too. Exactly `maxItemBytes` still passes.
    const qsizetype kept = QJsonDocument(record).toJson(QJsonDocument::Compact).size();
    if (kept > maxItemBytes)
        return Response::error(413, QStringLiteral("The item is too large."));
    const QString noRoom = QStringLiteral("There is no room for more items.");
    if (create && qsizetype(a.items.size()) >= maxItems)
        return Response::error(413, noRoom);
    // Only the difference from what is already held is asked for. An item held at 1,000 bytes that
    // now needs 1,300 asks for 300, a shrinking one asks for a negative amount, and a new or never
    // saved seeded item asks for the full size.
    const qsizetype bytes = AccountRoom::itemBytes + kept;
    if (auto refused = server_->room().hold(*user, bytes - target->bytes, noRoom))
        return *refused;
    if (create) {
        // Added only now, so that a create refused above leaves no half-made item. `made` has been
        // moved from, so `target` must point at the element in the vector before it is written to.
        a.items.push_back(std::move(made));
        target = &a.items.back();
    }
    target->record = record;
    target->bytes = bytes;
    ++target->version;
    // The exchange clears the flag, so one save is hit. Saves refused earlier do not reach this
    // line and leave the flag set for the next one.
    if (std::exchange(saveFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("The vault is unavailable right now."));
    return Response::json(withoutSecrets(record), create ? 201 : 200);
}

// Answers with the value of a single field. A missing item, a missing field, a field without a
// value and a card that is not allowed all end in the same 404.
Response VaultModule::reveal(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString id = request.params.value(QStringLiteral("id"));
    const QString field = request.params.value(QStringLiteral("field"));
    const bool cards = cardsAllowed(*user);
    for (const Item& item : account(*user).items) {
        if (item.record.value("id").toString().compare(id, Qt::CaseInsensitive) != 0)
            continue;
        // Leaves the loop for the common 404, so the answer does not tell that the card exists.
        if (vaultIsCard(item.record) && !cards)
            break;
        for (const QJsonValue& f : item.record.value("fields").toArray()) {
            const QJsonObject o = f.toObject();
            if (o.value("id").toString().compare(field, Qt::CaseInsensitive) == 0 && o.contains("value")) {
                // Counts successful reveals; a request that ends in 404 is not counted.
                ++reveals_[*user];
                return Response::json(QJsonObject{{"value", o.value("value")}});
            }
        }
    }
    return Response::error(404, QStringLiteral("No such field."));
}

// Deletes one item for good. A seeded item does not come back, since seeding happens only for an
// account not yet known.
Response VaultModule::remove(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString id = request.params.value(QStringLiteral("id"));
    auto& items = account(*user).items;
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) {
        return item.record.value("id").toString().compare(id, Qt::CaseInsensitive) == 0;
    });
    if (found == items.end())
        return Response::error(404, QStringLiteral("No such item."));
    // Must come before the erase, which invalidates `found`. For a seeded item never saved this
    // gives back 0 bytes.
    server_->room().release(*user, found->bytes);
    items.erase(found);
    return Response::empty(204);
}

// Presets describe the fields of a new item and so carry neither ids nor values. The card preset
// goes last, and only for accounts that may keep cards.
Response VaultModule::templates(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto preset = [](const char* id, const char* label, const char* kind, QJsonArray fields) {
        return QJsonObject{{"id", id}, {"label", label}, {"kind", kind}, {"fields", fields}};
    };
    QJsonArray out{
        preset("login", "Login", "login",
               {vaultPresetField("Username", "text", false, "username", false),
                vaultPresetField("Password", "text", true, "password", false),
                vaultPresetField("Website", "website", false, "website", false)}),
        preset("passport", "Passport", "document",
               {vaultPresetField("Name on passport", "text", false, nullptr, false),
                vaultPresetField("Passport number", "text", true, nullptr, false),
                vaultPresetField("Expiration date", "date", false, nullptr, true)}),
        preset("drivers_license", "Driver’s license", "document",
               {vaultPresetField("Name", "text", false, nullptr, false),
                vaultPresetField("License number", "text", true, nullptr, false),
                vaultPresetField("State", "text", false, nullptr, true)}),
        preset("known_traveler", "Known Traveler Number", "custom",
               {vaultPresetField("Known Traveler Number", "text", true, nullptr, false)}),
        preset("membership", "Membership", "custom",
               {vaultPresetField("Program", "text", false, nullptr, false),
                vaultPresetField("Member number", "text", true, nullptr, false)}),
        preset("wifi", "Wi-Fi", "custom",
               {vaultPresetField("Network", "text", false, nullptr, false),
                vaultPresetField("Password", "text", true, nullptr, false)}),
    };
    if (cardsAllowed(*user))
        out.append(preset("card", "Card", "custom",
                          {vaultPresetField("Card number", "text", true, "card_number", false),
                           vaultPresetField("Security code", "text", true, "card_cvv", false),
                           vaultPresetField("Expiration", "text", false, "card_expiry", false),
                           vaultPresetField("Name on card", "text", false, "card_name", true),
                           vaultPresetField("Billing address", "address", false, "card_billing_address", true)}));
    return Response::json(out);
}

// Returns copies with the concealed values in them, unlike the list route. Asking for an unknown
// account seeds it.
std::vector<QJsonObject> VaultModule::items(const QUuid& user)
{
    std::vector<QJsonObject> out;
    for (const Item& item : account(user).items)
        out.push_back(item.record);
    return out;
}

// A seeded item starts at 1 and is at 2 after its first save; a created one is at 1. The result is
// 0 for an unknown or deleted id. The id is compared exactly here, case included.
int VaultModule::version(const QUuid& user, const QString& itemID)
{
    for (const Item& item : account(user).items)
        if (item.record.value("id").toString() == itemID)
            return item.version;
    return 0;
}

} // namespace tessary::standin
