/*
 * Covers what the vault list shows and how it is loaded. The first tests give VaultListRules plain
 * items and check sorting, search, filters and changes by the titles that remain. The last one
 * runs VaultItemsStore through ItemsRead, where the card check and the item request are both held,
 * so that something can happen between the two steps and the test can see whether the second is
 * still sent.
 */
#include "TessaryCore/vault/VaultItemsStore.h"
#include "TessaryCore/vault/VaultListRules.h"
#include "tests/core/vault/FakeVaultClient.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace tessary;

namespace {

NativeVaultItem listItem(const char* title, const char* kind, const char* templ = nullptr,
                         std::vector<NativeVaultField> fields = {})
{
    NativeVaultItem item;
    // The id is the original title, so a test can find an item by it, and it stays the same when
    // the title is changed later.
    item.id = QString::fromLatin1(title);
    item.title = QString::fromUtf8(title);
    item.kind = QString::fromLatin1(kind);
    if (templ)
        item.template_ = QString::fromLatin1(templ);
    item.fields = std::move(fields);
    return item;
}

std::vector<QString> titlesOf(const VaultListRules& rules, const std::vector<NativeVaultItem>& items,
                              const QString& query, QStringView filter, bool cards)
{
    // One key per item in the same order, because visible() takes the items and their keys side by
    // side and returns indexes into the items.
    std::vector<QCollatorSortKey> keys;
    for (const auto& item : items)
        keys.push_back(rules.sortKey(item));
    std::vector<QString> titles;
    for (int i : rules.visible(items, keys, query, filter, cards))
        titles.push_back(items[size_t(i)].title);
    return titles;
}

TEST(VaultListTest, TitlesSortByNumberAndIgnoreCaseKeepingEqualOnesInOrder)
{
    // A fixed locale, so the expected order doesn't depend on the machine.
    VaultListRules rules(QLocale(QLocale::English, QLocale::UnitedStates));
    auto first = listItem("mail", "login");
    first.person_name = QStringLiteral("first");
    auto second = listItem("Mail", "login");
    second.person_name = QStringLiteral("second");
    // "mail" and "Mail" compare as equal, so they must come out in the order they went in. "Locker
    // 2" comes before "Locker 10" because digits compare as numbers; as plain text the 10 would
    // come first.
    const std::vector<NativeVaultItem> items{listItem("Locker 10", "custom"), first, listItem("Locker 2", "custom"),
                                             second, listItem("atlas", "custom")};
    EXPECT_EQ(titlesOf(rules, items, {}, u"all", true),
              (std::vector<QString>{"atlas", "Locker 2", "Locker 10", "mail", "Mail"}));
}

TEST(VaultListTest, SearchReadsTitlesNamesAndVisibleValuesButNeverConcealedOnes)
{
    VaultListRules rules(QLocale(QLocale::English, QLocale::UnitedStates));
    auto login = listItem(
        "Mail", "login", "login",
        {NativeVaultField::make(QStringLiteral("Username"), QStringLiteral("text"), false,
                                QStringLiteral("ada@example.com")),
         NativeVaultField::make(QStringLiteral("Password"), QStringLiteral("text"), true, QStringLiteral("hunter2"))});
    login.person_name = QStringLiteral("Ada Lovelace");
    login.additional_websites = std::vector<QString>{QStringLiteral("https://extra.example")};
    const std::vector<NativeVaultItem> items{login};
    // "Password" and "Login" occur only as a field label and as the kind and template, which are
    // not searched, and "extra" only in an approved website. The query is not trimmed, so " mail"
    // finds nothing, while an empty query matches the item.
    struct Case {
        const char* query;
        bool found;
    } cases[] = {{"MAIL", true},   {"lovelace", true}, {"ADA@", true},   {"hunter2", false}, {"Password", false},
                 {"Login", false}, {"extra", false},   {" mail", false}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(titlesOf(rules, items, QString::fromLatin1(c.query), u"all", true).size(), c.found ? 1u : 0u)
            << c.query;
}

TEST(VaultListTest, FiltersAndTheCardGate)
{
    VaultListRules rules;
    const std::vector<NativeVaultItem> items{listItem("Visa", "custom", "card"), listItem("Mail", "login", "login"),
                                             listItem("Passport", "document", "passport"),
                                             listItem("Wi-Fi", "custom", "wifi")};
    // The flag overrides the filter: without card access even the card filter gives an empty list,
    // and "all" drops the card.
    struct Case {
        const char* filter;
        bool cards;
        std::vector<QString> titles;
    } cases[] = {
        {"all", true, {"Mail", "Passport", "Visa", "Wi-Fi"}},
        {"all", false, {"Mail", "Passport", "Wi-Fi"}},
        {"card", true, {"Visa"}},
        {"card", false, {}},
        {"custom", true, {"Wi-Fi"}}, // a card is not "Other"
        {"document", true, {"Passport"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titlesOf(rules, items, {}, QString::fromLatin1(c.filter), c.cards), c.titles) << c.filter;
    // Without card access the filter itself is not offered either.
    EXPECT_EQ(VaultListRules::filters(false), (QStringList{"all", "login", "document", "custom"}));
    EXPECT_EQ(VaultListRules::filterLabel(u"custom"), u"Other");
}

TEST(VaultListTest, AChangeReplacesTheOpenedItemOnceAndADeletionRemovesIt)
{
    std::vector<NativeVaultItem> items{listItem("A", "custom"), listItem("B", "custom")};
    auto changed = listItem("A", "custom");
    changed.title = QStringLiteral("A2");
    // The changed item keeps the id "A", so the old entry is dropped and the new one goes to the
    // end: B, then A2, still two items.
    VaultListRules::applyChange(items, QStringLiteral("A"), changed);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.back().title, u"A2");
    // No replacement means the item was deleted.
    VaultListRules::applyChange(items, QStringLiteral("B"), std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    auto person = listItem("P", "login");
    person.person_name = QStringLiteral("Ada");
    EXPECT_EQ(VaultListRules::subtitle(person), u"Ada · Login");
}

// The vault's read: whether cards may show, then the items, held until the test answers.
struct ItemsRead {
    // Answers whatever is still open while the members exist. The card checks go first because an
    // answered check can lead to an item request, which settleAll then covers. The events are
    // processed last, so that nothing arrives after the store is gone.
    ~ItemsRead()
    {
        for (auto& check : cardChecks)
            if (!check.pending->settled())
                check.answer(false);
        client.settleAll();
        QCoreApplication::processEvents();
    }
    void load()
    {
        // The card check is parked in cardChecks, so the store waits there until a test answers
        // it. Each load adds another check, the oldest first.
        store.load(
            QStringLiteral("tok"), client, [this](QString token) { return test::hold(cardChecks, std::move(token)); },
            cancel);
    }

    test::FakeVaultClient client;
    // Read by the store through its callback, so changing it stands for a switch of account during
    // a read.
    std::optional<QString> account = QStringLiteral("tok");
    VaultListRules rules{QLocale(QLocale::English, QLocale::UnitedStates)};
    // Must come after rules, which it is built from, since members are initialised in the order
    // they are declared.
    VaultItemsStore store{[this] { return account; }, rules};
    std::vector<test::HeldRequest<bool, QString>> cardChecks;
    CancellationToken cancel;
};

TEST(VaultItemsStore, TheItemsAreAskedForAfterTheCardCheckOnlyWhileTheReadIsStillWanted)
{
    // In each case something happens after the card check is asked for and before it is answered.
    // With a newer read the old check must lead nowhere, yet loading stays true for the second
    // one; in the three cases after it nothing is left to wait for.
    const struct {
        const char* name;
        std::function<void(ItemsRead&)> meanwhile;
        bool itemsAsked;
        bool loading;
    } cases[] = {
        {"nothing", [](ItemsRead&) {}, true, true},
        {"a newer read", [](ItemsRead& r) { r.load(); }, false, true},
        {"another account", [](ItemsRead& r) { r.account = QStringLiteral("other"); }, false, false},
        {"cancelled", [](ItemsRead& r) { r.cancel.cancel(); }, false, false},
        // Nothing is in flight for the store once it is emptied.
        {"a reset", [](ItemsRead& r) { r.store.reset(); }, false, false},
    };
    for (const auto& c : cases) {
        ItemsRead r;
        r.load();
        EXPECT_TRUE(r.store.loading()) << c.name;
        ASSERT_EQ(r.cardChecks.size(), 1u) << c.name;
        c.meanwhile(r);
        // Index 0 is the check of the first read, even when a newer read has added a second one.
        r.cardChecks[0].answer(true);
        // The store continues through the event loop, so the request can't be expected before the
        // events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(r.client.lists.size(), c.itemsAsked ? 1u : 0u) << c.name;
        EXPECT_EQ(r.store.loading(), c.loading) << c.name;
        // The other cases end here; a check left open by the newer read is answered by the
        // destructor.
        if (!c.itemsAsked)
            continue;
        r.client.lists[0].answer({listItem("mail", "login")});
        QCoreApplication::processEvents();
        EXPECT_FALSE(r.store.loading()) << c.name;
        EXPECT_TRUE(r.store.cardsAllowed()) << c.name;
        ASSERT_EQ(r.store.items().size(), 1u) << c.name;
    }
}

} // namespace
