#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QFont>
#include <QLabel>

namespace tessary {

// The text styles the kit draws with, at their default (large) point sizes.
enum class TextStyle { largeTitle, title2, body, subheadline, footnote, caption };

// The user's text size; the last five are the accessibility sizes.
enum class DynamicTypeSize {
    xSmall,
    small,
    medium,
    large,
    xLarge,
    xxLarge,
    xxxLarge,
    accessibility1,
    accessibility2,
    accessibility3,
    accessibility4,
    accessibility5,
};

struct MiniDesignText {
    static bool isAccessibilitySize(DynamicTypeSize size) { return size >= DynamicTypeSize::accessibility1; }
    static double pointSize(TextStyle style, DynamicTypeSize size = DynamicTypeSize::large);
    static QFont font(TextStyle style, QFont::Weight weight = QFont::Normal,
                      DynamicTypeSize size = DynamicTypeSize::large);
    static QFont serifFont(TextStyle style, QFont::Weight weight = QFont::Normal);
    // The kit's title font.
    static QFont titleFont() { return serifFont(TextStyle::title2); }
    // The system font at an exact size, for glyphs and initials sized by their frame.
    static QFont systemFont(double points, QFont::Weight weight);
};

// A plain-text label whose colour follows the theme traits each time it paints.
class MiniDesignLabel : public QLabel {
    Q_OBJECT
public:
    MiniDesignLabel(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent = nullptr);

    void setColour(const DynamicColour& colour, double opacity = 1.0);
    const DynamicColour& colour() const { return colour_; }
    double colourOpacity() const { return opacity_; }
    // Points added between wrapped lines.
    void setExtraLineSpacing(double points);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double layoutText(int width, QPainter* painter) const;

    DynamicColour colour_;
    double opacity_ = 1.0;
    double extraLineSpacing_ = 0;
};

} // namespace tessary
