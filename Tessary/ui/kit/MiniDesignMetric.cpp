/*
 * Stacks a caption, a large figure and, if given, a line of context in one column; the compact
 * flag changes only the figure's text style.
 */
#include "Tessary/ui/kit/MiniDesignMetric.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QVBoxLayout>

namespace tessary {

QFont MiniDesignMetric::valueFont(bool compact)
{
    // The system sans font draws digits at equal widths, so a changing figure keeps its width.
    return MiniDesignText::font(compact ? TextStyle::title2 : TextStyle::largeTitle, QFont::DemiBold);
}

MiniDesignMetric::MiniDesignMetric(const QString& label, const QString& value, const QString& context, bool compact,
                                   QWidget* parent)
    : QWidget(parent), value_(new MiniDesignLabel(value, valueFont(compact), Palette::label()))
{
    auto* column = flatColumn(this, 8);
    column->addWidget(
        new MiniDesignLabel(label, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryLabel()));
    column->addWidget(value_);
    // An empty context gets no label at all, so it takes no space in the column, and context_
    // stays null; callers of contextView() must expect that.
    if (!context.isEmpty()) {
        context_ = new MiniDesignLabel(context, MiniDesignText::font(TextStyle::caption), Palette::secondaryLabel());
        column->addWidget(context_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
