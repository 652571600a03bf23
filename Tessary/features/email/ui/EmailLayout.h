#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QVBoxLayout>
#include <QWidget>

namespace tessary {

// A column without margins, `spacing` points apart.
inline QVBoxLayout* emailColumn(QWidget* box, int spacing)
{
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Wrapped plain text.
inline MiniDesignLabel* emailText(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace tessary
