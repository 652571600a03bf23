#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

namespace tessary {

// A widget that is only what it paints: a surface, a wash, a card's outline. It paints with the
// render hints given, over its whole rectangle.
class KitSurface : public QWidget {
public:
    using Paint = std::function<void(QPainter& painter, const QRect& rect)>;

    explicit KitSurface(Paint paint, QWidget* parent = nullptr, QPainter::RenderHints hints = QPainter::Antialiasing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint paint_;
    QPainter::RenderHints hints_;
};

} // namespace tessary
