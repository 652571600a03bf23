#pragma once

#include "Tessary/ui/style/Theme.h"
#include "Tessary/ui/style/Metrics.h"

#include <QPushButton>

namespace tessary {

// The large sage call-to-action button: its look for the enabled and pressed states.
struct PrimaryCTAButtonStyle {
    struct Look {
        QColor text;
        QColor fill;
        QColor outline;
        double opacity = 1;
    };
    static constexpr double cornerRadius = Metrics::barRadius;
    static constexpr int verticalPadding = Metrics::contentPadding;
    static constexpr int fontPointSize = 17;
    static constexpr int animationMs = 150;

    static Look look(bool enabled, bool pressed, const ThemeTraits& traits);
};

// A full-width button drawn with PrimaryCTAButtonStyle.
class PrimaryCTAButton : public QPushButton {
    Q_OBJECT
public:
    explicit PrimaryCTAButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessary
