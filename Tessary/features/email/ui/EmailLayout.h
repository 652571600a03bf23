#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QVBoxLayout>
#include <QWidget>

namespace tessary {

// A column without margins, `spacing` points apart.
// Wrapped plain text.
inline MiniDesignLabel* emailText(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace tessary
