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

class ProgressSpinner;

// A full-width button drawn with PrimaryCTAButtonStyle; while busy a spinner stands in for its title.
class PrimaryCTAButton : public QPushButton {
    Q_OBJECT
public:
    explicit PrimaryCTAButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void setBusy(bool busy);
    bool busy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool busy_ = false;
    ProgressSpinner* spinner_ = nullptr;
};

} // namespace tessary
