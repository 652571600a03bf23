#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QWidget>

#include <optional>

namespace tessary {

// What a money row shows and how it is laid out at a text size.
struct MiniDesignFinancialRowLook {
    std::optional<QString> logoAsset; // "PaymentNetwork-…" when the mark names a known network
    bool showsSubtitle = false;
    bool showsAmount = false;
    bool showsValueLabel = false;
    bool stacked = false; // accessibility sizes: parts stacked, amount leading-aligned
    bool showsChevron = true;
};

// The kit's row for money items: network logo or symbol tile, title, optional amount, chevron.
class MiniDesignFinancialRow : public QWidget {
    Q_OBJECT
public:
    MiniDesignFinancialRow(const QString& title, std::optional<QString> subtitle, const QString& symbol,
                           std::optional<QString> mark, std::optional<QString> value, std::optional<QString> valueLabel,
                           DynamicTypeSize size = DynamicTypeSize::large, QWidget* parent = nullptr);

    // The logo asset for a card network name (whole text lower-cased, nothing trimmed).
    static std::optional<QString> paymentNetworkAsset(const std::optional<QString>& mark);
    static MiniDesignFinancialRowLook look(const std::optional<QString>& subtitle, const std::optional<QString>& mark,
                                           const std::optional<QString>& value,
                                           const std::optional<QString>& valueLabel, DynamicTypeSize size);
    MiniDesignFinancialRowLook look() const { return look_; }

    QWidget* tile() const { return tile_; }
    QWidget* amountBlock() const { return amount_; }
    QWidget* chevron() const { return chevron_; }

private:
    MiniDesignFinancialRowLook look_;
    QWidget* tile_;
    QWidget* amount_ = nullptr;
    QWidget* chevron_ = nullptr;
};

} // namespace tessary
