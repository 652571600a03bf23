/*
 * Describes the columns of a grid in two ways: equal columns counted from a width, or a choice by
 * text size.
 */
#include "Tessary/ui/kit/MiniDesignGrid.h"

#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <algorithm>
#include <cmath>

namespace tessary::MiniDesign {

std::vector<MiniDesignGridColumn> gridColumns(double width)
{
    constexpr double columnWidth = 112;
    const double usable = std::min(width, double(maximumWidth(MiniDesignPageLayout::collection)));
    // At 600 points 5.36 columns round down to 5; at 300 the 2 that fit are raised to 4. The inner
    // max keeps a negative width from reaching the unsigned cast.
    const auto count = std::max<std::size_t>(4, std::size_t(std::max(0.0, std::floor(usable / columnWidth))));
    const MiniDesignGridColumn column{MiniDesignGridColumn::Kind::flexible, 10, std::nullopt, 0,
                                      MiniDesignGridColumn::Alignment::top};
    return std::vector<MiniDesignGridColumn>(count, column);
}

std::vector<MiniDesignGridColumn> gridColumns(bool accessibilitySize)
{
    if (accessibilitySize)
        return {MiniDesignGridColumn{}};
    return {MiniDesignGridColumn{MiniDesignGridColumn::Kind::adaptive, 150, 240, 16,
                                 MiniDesignGridColumn::Alignment::standard}};
}

} // namespace tessary::MiniDesign
