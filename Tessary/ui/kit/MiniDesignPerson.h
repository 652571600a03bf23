#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

namespace tessary {

// A person's round avatar: photo, else initials, else a generic person glyph, on a soft green disc.
class MiniDesignPerson : public QWidget {
    Q_OBJECT
public:
    enum class Content { photo, initials, glyph };

    MiniDesignPerson(QString initials, double size, std::optional<QImage> image = std::nullopt,
                     QWidget* parent = nullptr);

    static Content contentFor(const QString& initials, bool hasImage);
    static QFont initialsFont(double size);
    static double glyphPoints(double size) { return size * 0.42; }
    Content content() const { return contentFor(initials_, image_.has_value()); }

    static void paint(QPainter& painter, const QRectF& box, const QString& initials,
                      const std::optional<QImage>& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString initials_;
    double size_;
    std::optional<QImage> image_;
};

} // namespace tessary
