/*
 * Builds one labelled value as two text labels stacked in a single column, with the value set up
 * for copying before it is placed.
 */
#include "Tessary/ui/kit/MiniDesignFact.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QVBoxLayout>

namespace tessary {

MiniDesignFact::MiniDesignFact(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent),
      label_(new MiniDesignLabel(label, MiniDesignText::font(TextStyle::caption), Palette::secondaryLabel())),
      value_(new MiniDesignLabel(value, MiniDesignText::font(TextStyle::body), Palette::label()))
{
    // Both flags are needed: the first lets the mouse select the value, the second the keyboard.
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* column = flatColumn(this, 6);
    column->addWidget(label_);
    column->addWidget(value_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
