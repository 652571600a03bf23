#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QWidget>

namespace tessary {

// A short status label in a faintly tinted capsule, led by a dot in the badge colour.
class MiniDesignBadge : public QWidget {
    Q_OBJECT
public:
    MiniDesignBadge(QString text, DynamicColour color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // Text stays in the label colour; only the dot and the 10 % capsule take the badge colour.
    static QColor capsuleColour(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(int width) const;

    QString text_;
    DynamicColour color_;
};

} // namespace tessary
