#pragma once

#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace tessary {

// The vault's rounded card that groups content: the surface colour with a one-point border drawn
// inside its edge, so the border never widens it. It adds no padding; callers pad their content.
class NativeVaultSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 20;

    explicit NativeVaultSurface(QWidget* parent = nullptr);

    // Content goes here, one below the other, without spacing.
    QVBoxLayout* column() const { return column_; }
    // The same card where a list paints its rows.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

} // namespace tessary
