#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Theme.h"

#include <QColor>

namespace tessary {

// The money screens' own shades and measures.
struct MoneyStyle {
    // The title of an empty list's state.
    static QFont emptyTitleFont() { return MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold); }
    // The balance card: deep green in both schemes, with white ink.
    static QColor walletCard() { return QColor::fromRgbF(0.09f, 0.23f, 0.19f); }
    static const DynamicColour& inbound()
    {
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral("#1E8E3E"), QStringLiteral("#5DD879"),
                                                            QStringLiteral("#0B6B26"), QStringLiteral("#8CF0A4"));
        return c;
    }
    static constexpr double walletCardRadius = 24;
    static constexpr int walletCardPadding = 24;
    static constexpr int activityRowHeight = 60;
};

} // namespace tessary
