#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace tessary {

namespace {

// Body size at each text size; every style scales by the same ratio.
constexpr std::array<double, 12> kBodySizes{14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};

double basePoints(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 34;
    case TextStyle::title2: return 22;
    case TextStyle::body: return 17;
    case TextStyle::subheadline: return 15;
    case TextStyle::footnote: return 13;
    case TextStyle::caption: return 12;
    }
    return 17;
}

} // namespace

double MiniDesignText::pointSize(TextStyle style, DynamicTypeSize size)
{
    return basePoints(style) * kBodySizes[std::size_t(size)] / 17.0;
}

QFont MiniDesignText::systemFont(double points, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Kit measures are logical pixels, like the rest of the layout.
    f.setPixelSize(std::max(1, int(std::lround(points))));
    f.setWeight(weight);
    return f;
}

QFont MiniDesignText::font(TextStyle style, QFont::Weight weight, DynamicTypeSize size)
{
    return systemFont(pointSize(style, size), weight);
}

QFont MiniDesignText::serifFont(TextStyle style, QFont::Weight weight)
{
    QFont f = font(style, weight);
    f.setFamilies({QStringLiteral("serif")});
    f.setStyleHint(QFont::Serif);
    return f;
}

MiniDesignLabel::MiniDesignLabel(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
    : QLabel(parent), colour_(colour)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(true);
}

void MiniDesignLabel::setColour(const DynamicColour& colour, double opacity)
{
    // Screens set their labels' colours on every change of their state: only a new one repaints.
    if (colour == colour_ && opacity == opacity_)
        return;
    colour_ = colour;
    opacity_ = opacity;
    update();
}

void MiniDesignLabel::setExtraLineSpacing(double points)
{
    extraLineSpacing_ = points;
    updateGeometry();
    update();
}

// QTextLayout breaks only at Unicode line separators; a label's "\n" means the same.
static QString withLineSeparators(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

double MiniDesignLabel::layoutText(int width, QPainter* painter) const
{
    QTextLayout layout(withLineSeparators(text()), font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        if (!first)
            y += extraLineSpacing_;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, QPointF(0, 0));
    return y;
}

QSize MiniDesignLabel::sizeHint() const
{
    if (extraLineSpacing_ <= 0)
        return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line) + 1);
    return QSize(width, heightForWidth(width));
}

QSize MiniDesignLabel::minimumSizeHint() const
{
    if (extraLineSpacing_ <= 0)
        return QLabel::minimumSizeHint();
    return QSize(0, QFontMetrics(font()).height());
}

int MiniDesignLabel::heightForWidth(int width) const
{
    if (extraLineSpacing_ <= 0) {
        // A label made without text is no text label to QLabel yet, which then has no height for a width
        // (-1): its hint's height stands, as a layout would take it.
        const int height = QLabel::heightForWidth(width);
        return height >= 0 ? height : sizeHint().height();
    }
    return int(std::ceil(layoutText(width, nullptr)));
}

void MiniDesignLabel::paintEvent(QPaintEvent* event)
{
    QColor c = colour_.current();
    c.setAlphaF(c.alphaF() * opacity_);
    QPalette p = palette();
    if (p.color(QPalette::WindowText) != c) {
        p.setColor(QPalette::WindowText, c);
        setPalette(p);
    }
    if (extraLineSpacing_ <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(c);
    layoutText(width(), &painter);
}

} // namespace tessary
