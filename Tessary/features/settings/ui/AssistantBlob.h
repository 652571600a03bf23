#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace tessary {

// The assistant drawn as a rounded blob in its colour, with two eyes and a smile.
class AssistantBlob : public QWidget {
    Q_OBJECT
public:
    explicit AssistantBlob(QColor color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Draws into `box`, the 48-unit design grid scaled to fit it.
    static void paint(QPainter& painter, const QRectF& box, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace tessary
