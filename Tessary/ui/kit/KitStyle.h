#pragma once

#include <QProxyStyle>
#include <QSize>

namespace tessary {

// The application's style over the platform's: scroll bars, framed text fields, push and tool buttons,
// check boxes and menus are drawn with the kit (a thin rounded thumb that follows the scroll, over the
// view's edge, no arrows; a rounded field with one outline; buttons as the kit's actions, a default one
// prominent; check boxes as switches; menus as a rounded list on the surface), and so are the pickers
// and spin boxes given the field's look (KitFieldControl); everything else as the platform draws it.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int scrollBarExtent = 12;
    static constexpr int sliderMinimum = 32;
    static constexpr QSize switchSize{36, 20};
    // Between a framed field's outline and its text, and its least height.
    static constexpr int fieldPadding = 10;
    static constexpr int fieldHeight = 36;

    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& position,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    // The extension buttons of bars are the kit's chevrons: the platform's are pictures, and reading the
    // first picture loads every image format's plug-in, which the menu bar did before the first window.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};

} // namespace tessary
