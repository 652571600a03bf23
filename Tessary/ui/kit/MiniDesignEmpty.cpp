/*
 * Builds a centred column of artwork, headline and message for a place without content. The
 * constructor picks one of two private widgets as the artwork, an image or a symbol on a rounded
 * tile, and does all the layout. Both artwork widgets fix their own size, so the column only has
 * to centre them.
 */
#include "Tessary/ui/kit/MiniDesignEmpty.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr int kTile = Metrics::emptyStateTile;
constexpr int kIllustrationMaxWidth = 260;

// Resolves its palette colours at each paint, so a repaint is enough to pick up a changed theme.
class SymbolTile : public QWidget {
public:
    explicit SymbolTile(QString symbol) : symbol_(std::move(symbol)) { setFixedSize(kTile, kTile); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        KitPainting::fill(p, rect(), 24, Palette::softFill().current());
        SystemSymbol::paint(p, rect(), symbol_, Palette::kitInk().current(), 32);
    }

private:
    QString symbol_;
};

// Scaled to fit, aspect kept, at most 260 points wide.
class Illustration : public QWidget {
public:
    explicit Illustration(QImage image) : image_(std::move(image))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // An image without pixels gets a box 260 wide and 0 high, so it takes up no height.
        const QSize natural = image_.size().isEmpty() ? QSize(kIllustrationMaxWidth, 0) : image_.size();
        const int width = std::min(kIllustrationMaxWidth, natural.width());
        // Multiplying before dividing keeps the integer arithmetic exact enough: 520 by 300
        // becomes 260 by 300 * 260 / 520 = 150. Images narrower than 260 keep their size and are
        // not enlarged.
        setFixedSize(width, natural.width() > 0 ? natural.height() * width / natural.width() : 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the image into the widget's actual size, and the next line centres whatever room is
        // left over.
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image_);
    }

private:
    QImage image_;
};

} // namespace

MiniDesignEmpty::MiniDesignEmpty(const QString& symbol, const QString& title, const QString& message,
                                 std::optional<QImage> illustration, std::optional<QFont> titleFont, QWidget* parent)
    : QWidget(parent), hasIllustration_(illustration.has_value())
{
    // The test is whether an image was passed, not whether it holds pixels. A null image therefore
    // still counts as an illustration and does not fall back to the tile.
    if (illustration)
        artwork_ = new Illustration(std::move(*illustration));
    else
        artwork_ = new SymbolTile(symbol);
    // Without a title font the headline keeps the font of its surroundings.
    title_ = new MiniDesignLabel(title, titleFont.value_or(QFont()), Palette::primaryText());
    message_ = new MiniDesignLabel(message, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryLabel());
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setExtraLineSpacing(3);

    auto* column = paddedColumn(this, {0, 28, 0, 28}, 16);
    column->addWidget(artwork_, 0, Qt::AlignHCenter);
    // A column of its own gives headline and message their own gap of 8, independent of the
    // distance to the artwork.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(title_);
    texts->addWidget(message_);
    column->addLayout(texts);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
