/*
 * Builds a footnote label in the secondary colour, left-aligned or centred.
 */
#include "Tessary/designkit/MiniDesignFooter.h"

#include "Tessary/designkit/SystemColours.h"

namespace tessary {

MiniDesignFooter::MiniDesignFooter(const QString& text, bool centered, QWidget* parent)
    : MiniDesignLabel(text, MiniDesignText::font(TextStyle::footnote), SystemColours::secondaryLabel(), parent),
      centered_(centered)
{
    // Qt::AlignTop keeps a short text at the upper edge when the label is given extra height.
    setAlignment((centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
