#pragma once

#include "TessaryCore/vault/VaultRecords.h"

#include <QCollator>
#include <QStringList>

#include <vector>

namespace tessary {

// The vault list's rules: which items a filter and a search show, in what order, and the row texts.
// Searching reads the title, the person name and the values of fields that are not concealed; a
// concealed value never takes part.
class VaultListRules {
public:
    explicit VaultListRules(const QLocale& locale = QLocale());

    // "all", "card", "login", "document", "custom" with "All", "Cards", …, "Other"; the card chip only
    // while cards are allowed.
    static QStringList filters(bool cardsAllowed);
    static QString filterLabel(QStringView id);

    static bool passesFilter(const NativeVaultItem& item, QStringView filter);
    // The searchable text: title, person name and non-concealed values, joined by spaces.
    static QString searchText(const NativeVaultItem& item);
    bool matches(const NativeVaultItem& item, const QString& query, QStringView filter, bool cardsAllowed) const;
    // Indices of the items that match, sorted by title (localized, numeric-aware, case-insensitive),
    // equal titles in their list order. `keys` holds the items' sort keys (sortKeys of the items).
    std::vector<int> visible(const std::vector<NativeVaultItem>& items, const std::vector<QCollatorSortKey>& keys,
                             const QString& query, QStringView filter, bool cardsAllowed) const;
    QCollatorSortKey sortKey(const NativeVaultItem& item) const { return collator_.sortKey(item.title); }

    // "Visa •••• 4242" for a card, else the person name and the kind, joined by " · ".
    static QString subtitle(const NativeVaultItem& item);
    // The items after the detail changed or deleted the opened one: every item with its id goes, and
    // the changed one is appended.
    static void applyChange(std::vector<NativeVaultItem>& items, const std::optional<QString>& openedID,
                            const std::optional<NativeVaultItem>& changed);

private:
    QCollator collator_;
    QLocale locale_;
};

} // namespace tessary
