#pragma once

#include "TessaryCore/vault/VaultRecords.h"

#include <QScrollArea>

#include <functional>
#include <vector>

namespace tessary {

// The new-item chooser, "Add to Vault": the card tile (only while cards are allowed) and the login
// tile side by side, then one tile for each document and program kind in two columns. The custom
// template is not offered.
class VaultNewItemChooser : public QScrollArea {
    Q_OBJECT
public:
    struct Tile {
        NativeVaultTemplate templ;
        QString title;
        QString subtitle;
        QString symbol;
        bool featured = false;
    };
    // What the chooser offers, in its order.
    static std::vector<Tile> tiles(bool cardsAllowed);

    VaultNewItemChooser(bool cardsAllowed, std::function<void(NativeVaultTemplate)> choose, QWidget* parent = nullptr);
};

} // namespace tessary
