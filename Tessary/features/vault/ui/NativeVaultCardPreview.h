#pragma once

#include "TessaryCore/vault/VaultRecords.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace tessary {

// A card item drawn as a payment card: the network's mark, the number down to its last four digits,
// the holder's name and the expiry. Never more than the last four digits, whatever the item holds.
class NativeVaultCardPreview : public QWidget {
    Q_OBJECT
public:
    // What the face shows, read from the item's fields by role.
    struct Face {
        QString networkName; // from the number, else the stored network, else "Card"
        QString lastFour; // the number's last four digits, else the stored last four
        QString name; // upper case, "YOUR CARD" when empty
        QString expiry; // as stored, "MM/YY" when empty
        std::optional<QString> asset;
        QString accessibleLabel;

        static Face of(const NativeVaultItem& item);
    };

    explicit NativeVaultCardPreview(const NativeVaultItem& item, QWidget* parent = nullptr);

    const Face& face() const { return face_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face face_;
    QImage mark_;
};

} // namespace tessary
