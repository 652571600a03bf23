/*
 * Builds a centred page from top to bottom: symbol tile, title and message, the action, then a
 * shield beside the approval line. The constructor creates all of it from the texts passed in,
 * except the action, which comes ready made from the caller and becomes a child here, so it must
 * not be null. The tile paints itself and reads its colours at each paint.
 */
#include "Tessary/ui/kit/MiniDesignIntro.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The part's symbol on the canvas colour, in a tile outlined by the separator.
class IntroTile : public QWidget {
public:
    IntroTile(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is 1 wide and centred on the path, so half a unit of inset keeps the outline
        // inside: on the 72 wide tile the path runs from 0.5 to 71.5 and the line covers 0 to 72.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Palette::separator().current(), 1));
        p.setBrush(Palette::canvas().current());
        p.drawRoundedRect(box, 20, 20);
        SystemSymbol::paint(p, box, symbol_, Palette::primaryText().current(), 32);
    }

private:
    QString symbol_;
};

MiniDesignLabel* centred(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

MiniDesignIntro::MiniDesignIntro(const QString& symbol, const QString& title, const QString& message,
                                 MiniDesignAction* action, const QString& approval, QWidget* parent)
    : QWidget(parent), action_(action)
{
    // Near the top of its page, right under the bar: the page has nothing else to show.
    auto* column = paddedColumn(this, {0, 24, 0, 24}, 24);
    column->addWidget(new IntroTile(symbol, this), 0, Qt::AlignHCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(12);
    title_ =
        centred(title, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), Palette::primaryText(), this);
    message_ = centred(message, MiniDesignText::font(TextStyle::body), Palette::secondaryText(), this);
    words->addWidget(title_);
    words->addWidget(message_);
    column->addLayout(words);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(16);
    action_->setParent(this);
    actions->addWidget(action_);
    // The shield and the line on one line together, in the middle.
    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    // This stretch and the equal one after the label share the spare width, which centres the
    // pair.
    noteRow->addStretch(1);
    auto* shield = new QLabel(this);
    const double points = MiniDesignText::pointSize(TextStyle::footnote);
    // Adding 0.5 before the cut rounds to the nearest whole side: 17.6 gives 18, 17.4 gives 17.
    setSymbolPicture(shield, QStringLiteral("checkmark.shield"), Palette::secondaryText(), points,
                     int(SystemSymbol::side(points) + 0.5));
    shield->setAccessibleName(QString());
    approval_ =
        new MiniDesignLabel(approval, MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), this);
    // Kept on one line: a wrapping label could be squeezed into several lines between the two
    // stretches.
    approval_->setWordWrap(false);
    noteRow->addWidget(shield);
    noteRow->addWidget(approval_);
    noteRow->addStretch(1);
    actions->addLayout(noteRow);
    column->addLayout(actions);
}

} // namespace tessary
