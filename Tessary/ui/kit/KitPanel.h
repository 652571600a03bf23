#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QWidget>

#include <optional>

namespace tessary {

// A container drawn as a filled rounded rectangle, optionally with an inner hairline border.
class KitPanel : public QWidget {
    Q_OBJECT
public:
    KitPanel(std::optional<DynamicColour> fill, double radius, bool border, QWidget* parent = nullptr);

    void setFill(std::optional<DynamicColour> fill, double opacity = 1.0);
    bool hasBorder() const { return border_; }
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DynamicColour> fill_;
    double opacity_ = 1.0;
    double radius_;
    bool border_;
};

} // namespace tessary
