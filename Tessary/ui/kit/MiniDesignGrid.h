#pragma once

#include <optional>
#include <vector>

namespace tessary {

// One column description of a vertical grid. A flexible column takes an equal share of the width;
// an adaptive one stands for as many columns of its size range as the width holds.
struct MiniDesignGridColumn {
    enum class Kind { flexible, adaptive };
    enum class Alignment { standard, top };

    Kind kind = Kind::flexible;
    double minimum = 10;
    std::optional<double> maximum; // none: no upper bound
    std::optional<double> spacing; // none: the grid's own spacing
    Alignment alignment = Alignment::standard;

    bool operator==(const MiniDesignGridColumn&) const = default;
};

namespace MiniDesign {

// Columns for a grid laid out in `width` points: one per 112 points of up to the collection width,
// never fewer than 4. The width must be finite.
std::vector<MiniDesignGridColumn> gridColumns(double width);

// One column that makes the grid a single column at accessibility text sizes, else one adaptive
// column of 150 to 240 points.
std::vector<MiniDesignGridColumn> gridColumns(bool accessibilitySize);

} // namespace MiniDesign

} // namespace tessary
