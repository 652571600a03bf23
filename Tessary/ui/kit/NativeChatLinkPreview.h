#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tessary {

// A link's preview as the chat shows it: a picture over the title on a card of its own. The card
// never opens anything itself; its host decides what a tap does.
struct NativeChatLinkPreview {
    QString title;
    QImage image;

    static constexpr double defaultWidth = 280;

    // The proposed width, or 280 points when none is proposed.
    static double width(std::optional<double> proposed);
    // How tall the card is at a width: the picture at that width, then the title's lines.
    double height(double width) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace tessary
