/*
 * A secondary-coloured label in the footnote style.
 */
#include "Tessary/ui/kit/MiniDesignFooter.h"

#include "Tessary/ui/style/Palette.h"

namespace tessary {

MiniDesignFooter::MiniDesignFooter(const QString& text, bool centered, QWidget* parent)
    : MiniDesignLabel(text, MiniDesignText::font(TextStyle::footnote), Palette::secondaryLabel(), parent),
      centered_(centered)
{
    // Only the horizontal flag varies; AlignTop keeps short text at the upper edge when the footer
    // is given extra height.
    setAlignment((centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
