#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QAbstractButton>
#include <QMargins>

#include <optional>

namespace tessary {

// A plain button showing one symbol in a frame whose whole rectangle takes taps.
class KitSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    KitSymbolButton(QString symbol, TextStyle style, DynamicColour colour, int side, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(side_, side_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    TextStyle style_;
    DynamicColour colour_;
    int side_;
};

// A plain text button in the kit's ink, with a minimum tappable height.
class KitTextButton : public QAbstractButton {
    Q_OBJECT
public:
    KitTextButton(const QString& title, const QFont& font, int minimumHeight, int minimumWidth = 0,
                  QWidget* parent = nullptr);

    // The text's colour; a disabled button shows `disabled` when given, else the ink dimmed.
    void setInk(DynamicColour ink, std::optional<DynamicColour> disabled = std::nullopt);
    // A symbol before the text, in the same ink; none by default.
    void setSymbol(std::optional<QString> symbol, double points = 15);
    const std::optional<QString>& symbol() const { return symbol_; }
    // Space kept around the text, and where the text sits in what is left.
    void setPadding(QMargins padding);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minimumHeight_;
    int minimumWidth_;
    std::optional<DynamicColour> ink_;
    std::optional<DynamicColour> disabledInk_;
    std::optional<QString> symbol_;
    double symbolPoints_ = 15;
    QMargins padding_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// The one back control: the chevron before the name of the place it goes back to, in the body font at
// the bar's item height, named "Back" to accessibility tools whatever its text. The kit's ink unless given.
KitTextButton* kitBackButton(const QString& to, QWidget* parent = nullptr,
                             std::optional<DynamicColour> ink = std::nullopt);
// Names the place a back control goes to: its words, and its description for assistive technologies,
// which read its name (unless the words are that name).
void kitBackTo(KitTextButton* back, const QString& to);

// The label of a disclosure group: a chevron before the words that points right while the group is
// closed and down while it is open. It is checkable: checked is open; toggled() opens or closes the group.
class KitDisclosureButton : public KitTextButton {
    Q_OBJECT
public:
    explicit KitDisclosureButton(const QString& title, QWidget* parent = nullptr);
};

// A symbol on a filled disc, 44 across: the whole disc takes taps. Canvas and primary text unless set.
class KitDiscButton : public QAbstractButton {
    Q_OBJECT
public:
    KitDiscButton(QString symbol, int pointSize, QWidget* parent = nullptr);

    // Also published as the "symbol" property, which is what accessibility tools and tests read.
    void setFace(const QString& symbol, DynamicColour fill, DynamicColour ink);
    QString symbol() const { return symbol_; }
    // A colour that is the same in every appearance.
    static DynamicColour fixed(const QColor& colour) { return DynamicColour{colour, colour, colour, colour}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int pointSize_;
    DynamicColour fill_;
    DynamicColour ink_;
};

} // namespace tessary
