#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>
#include <optional>

namespace tessary {

enum class MiniDesignActionKind { primary, secondary, destructive };

// How an action is drawn for its fields and the surrounding state; read by tests without pixels.
struct MiniDesignActionLook {
    QColor fill;
    QColor ink;
    bool border = false; // 1-point line in the kit border colour
    double opacity = 1.0; // 0.42 when disabled from outside
    bool showsSpinner = false;
    bool showsSymbol = false;
    bool acceptsTaps = true;
};

// The press feedback: dimmed, slightly smaller unless motion is reduced, briefly animated.
struct MiniDesignPressStyle {
    bool reduceMotion = false;

    double opacity(bool pressed) const { return pressed ? 0.75 : 1.0; }
    double scale(bool pressed) const { return pressed && !reduceMotion ? 0.985 : 1.0; }
    int animationMs() const { return reduceMotion ? 0 : 120; }
};

// The full-width action bar of feature screens. The screen owns busy and the outer enabled state.
class MiniDesignAction : public QAbstractButton {
    Q_OBJECT
public:
    MiniDesignAction(QString title, std::optional<QString> symbol, MiniDesignActionKind kind, bool busy,
                     std::optional<DynamicColour> fill, std::optional<DynamicColour> ink, std::function<void()> action,
                     QWidget* parent = nullptr);

    static MiniDesignActionLook look(MiniDesignActionKind kind, const std::optional<DynamicColour>& fill,
                                     const std::optional<DynamicColour>& ink, bool busy, bool hasSymbol, bool enabled,
                                     const ThemeTraits& traits);
    MiniDesignActionLook look() const;

    void setBusy(bool busy);
    void setTitle(const QString& title);
    void setSymbol(std::optional<QString> symbol);
    const std::optional<QString>& symbol() const { return symbol_; }
    bool busy() const { return busy_; }
    MiniDesignActionKind kind() const { return kind_; }
    // Pressed feedback as currently drawn (animated towards the press state).
    double pressOpacity() const;
    double pressScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRectF titleRect(int width, int height) const;
    void pressedChanged();

    QString title_;
    std::optional<QString> symbol_;
    MiniDesignActionKind kind_;
    bool busy_;
    std::optional<DynamicColour> fill_;
    std::optional<DynamicColour> ink_;
    std::function<void()> action_;
    QVariantAnimation press_;
    QVariantAnimation spin_;
    double pressProgress_ = 0.0;
};

} // namespace tessary
