/*
 * Decides which vault items a list shows, in what order and with which texts. The caller supplies
 * the items, their sort keys and the cards flag; only the collator and the locale are kept here.
 * Filtering comes before searching, and visible() answers with indices into the caller's list, so
 * the items themselves are neither moved nor copied.
 */
#include "TessaryCore/vault/VaultListRules.h"

#include <algorithm>
#include <numeric>

namespace tessary {

VaultListRules::VaultListRules(const QLocale& locale) : collator_(locale), locale_(locale)
{
    // Runs of digits compare as numbers, so "Key 2" sorts before "Key 10".
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

QStringList VaultListRules::filters(bool cardsAllowed)
{
    QStringList ids{QStringLiteral("all")};
    if (cardsAllowed)
        ids << QStringLiteral("card");
    ids << QStringLiteral("login") << QStringLiteral("document") << QStringLiteral("custom");
    return ids;
}

QString VaultListRules::filterLabel(QStringView id)
{
    if (id == u"all")
        return QStringLiteral("All");
    if (id == u"card")
        return QStringLiteral("Cards");
    if (id == u"login")
        return QStringLiteral("Logins");
    if (id == u"document")
        return QStringLiteral("Documents");
    return QStringLiteral("Other");
}

bool VaultListRules::passesFilter(const NativeVaultItem& item, QStringView filter)
{
    if (filter == u"all")
        return true;
    if (filter == u"card")
        return item.isCard();
    // A card made from its template has the kind "custom", so without the second test it would
    // show under "custom" as well as under "card".
    return item.kind == filter && !item.isCard();
}

QString VaultListRules::searchText(const NativeVaultItem& item)
{
    QString text = item.title;
    text += u' ';
    // A missing name adds nothing, but the space before it stays. Because the parts are joined by
    // spaces, title "Gym" and name "Ann" are also found by the query "gym ann".
    text += item.person_name.value_or(QString());
    for (const auto& field : item.fields)
        if (!field.concealed && field.value) {
            text += u' ';
            text += *field.value;
        }
    return text;
}

bool VaultListRules::matches(const NativeVaultItem& item, const QString& query, QStringView filter,
                             bool cardsAllowed) const
{
    if (item.isCard() && !cardsAllowed)
        return false;
    if (!passesFilter(item, filter))
        return false;
    if (query.isEmpty())
        return true;
    // Folded by the locale's case rules, as a localized case-insensitive search does.
    return locale_.toLower(searchText(item)).contains(locale_.toLower(query));
}

// Needs one key per item, at the same index. The tests repeat those of matches() and must change
// together with them; here the query is folded once, ahead of the loop, instead of once per item.
std::vector<int> VaultListRules::visible(const std::vector<NativeVaultItem>& items,
                                         const std::vector<QCollatorSortKey>& keys, const QString& query,
                                         QStringView filter, bool cardsAllowed) const
{
    std::vector<int> shown;
    shown.reserve(items.size());
    const QString folded = locale_.toLower(query);
    for (int i = 0; i < int(items.size()); ++i) {
        const auto& item = items[size_t(i)];
        if (item.isCard() && !cardsAllowed)
            continue;
        if (!passesFilter(item, filter))
            continue;
        if (!query.isEmpty() && !locale_.toLower(searchText(item)).contains(folded))
            continue;
        shown.push_back(i);
    }
    // Indices are sorted by the keys they point to: titles "Key 10" and "Key 2" at 0 and 1 give
    // {1, 0}.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return shown;
}

QString VaultListRules::subtitle(const NativeVaultItem& item)
{
    if (item.isCard())
        return item.cardSummary();
    QStringList parts;
    if (item.person_name && !item.person_name->isEmpty())
        parts << *item.person_name;
    parts << item.kindLabel();
    return parts.join(QStringLiteral(" · "));
}

void VaultListRules::applyChange(std::vector<NativeVaultItem>& items, const std::optional<QString>& openedID,
                                 const std::optional<NativeVaultItem>& changed)
{
    // Two absent optionals compare equal, so an absent openedID removes the items without an id.
    // Removing before appending keeps a saved item from appearing twice; it ends up last, and so
    // after others of equal title in visible().
    std::erase_if(items, [&](const NativeVaultItem& item) { return item.id == openedID; });
    if (changed)
        items.push_back(*changed);
}

} // namespace tessary
