#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tessary {

// A control of the scanner: an icon, a text or both on a rounded panel, in the scanner's colours.
class ScannerButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor ink;
        double cornerRadius = 16;
        double iconSize = 28;
        double textSize = 15;
        QSize minimum{44, 44};
    };

    ScannerButton(QString icon, QString text, QString accessibleName, Look look, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setAccessibleLabel(const QString& name);
    const QString& iconName() const { return icon_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints one of the scanner's symbols ("xmark", "plus", "minus", "pencil", the torch and shield
    // symbols) into the square; other names draw nothing.
    static void paintSymbol(QPainter& painter, const QString& name, const QRectF& square, const QColor& ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    Look look_;
};

} // namespace tessary
