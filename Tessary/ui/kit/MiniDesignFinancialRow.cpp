/*
 * Lays out one money item and draws its tile and chevron. A static step first turns the optional
 * texts and the text size into a set of flags; the constructor then builds just the parts these
 * flags allow and reads an optional text only under its flag. The card mark is looked up in a
 * small table: a hit gives the tile a logo to draw, a miss leaves it with the symbol. The
 * arrangement is fixed at construction, so another text size needs a new row.
 */
#include "Tessary/ui/kit/MiniDesignFinancialRow.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QBoxLayout>
#include <QImage>
#include <QPainter>

#include <array>

namespace tessary {

namespace {

constexpr int kFinancialTile = Metrics::financialTile;
constexpr int kLogoPadding = 5;

// The key is lower-cased before the comparison, so the names on the left must stay in lower case.
// Two of them lead to the same artwork, amex.
constexpr std::array<std::pair<const char*, const char*>, 5> kNetworks{{
    {"visa", "visa"},
    {"mastercard", "mastercard"},
    {"amex", "amex"},
    {"american express", "amex"},
    {"discover", "discover"},
}};

// Draws a logo on white, a wordmark if the logo's picture did not load, or the symbol when no logo
// was given.
class Tile : public QWidget {
public:
    Tile(std::optional<QString> logo, QString symbol) : logo_(std::move(logo)), symbol_(std::move(symbol))
    {
        setFixedSize(kFinancialTile, kFinancialTile);
        // The picture is loaded once, here, not at each paint; a failed load leaves image_ null,
        // which paintEvent checks.
        if (logo_)
            image_.load(QStringLiteral(":/assets/") + *logo_ + QStringLiteral(".png"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!logo_) {
            KitPainting::fill(p, rect(), 10, Palette::softFill().current());
            SystemSymbol::paint(p, rect(), symbol_, Palette::kitInk().current(), 20);
            return;
        }
        // This white and the wordmark's black are fixed, unlike the symbol tile's colours, which
        // are read from the palette at each paint.
        KitPainting::fill(p, rect(), 10, Qt::white);
        const QRectF inner = QRectF(rect()).adjusted(kLogoPadding, kLogoPadding, -kLogoPadding, -kLogoPadding);
        if (!image_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Scales up or down to fit inside the padding with the proportions kept: in a 30 by 30
            // area a 200 by 100 picture becomes 30 by 15 and is then centred.
            const QSizeF fitted = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                               fitted.width(), fitted.height()),
                        image_);
            return;
        }
        // Without shipped artwork the network's name stands in as a plain wordmark.
        const QString name = logo_->mid(logo_->indexOf(QLatin1Char('-')) + 1).toUpper();
        QFont f = MiniDesignText::systemFont(11, QFont::Black);
        // PaymentNetwork-amex is written as AMEX, at 11 pixels if it fits. A name 1.25 times as
        // wide as the area gets int(8.8) = 8; one twice as wide would get 5 but is held at 6.
        const double advance = QFontMetricsF(f).horizontalAdvance(name);
        if (advance > inner.width())
            f.setPixelSize(std::max(6, int(11 * inner.width() / advance)));
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(inner, Qt::AlignCenter, name);
    }

private:
    std::optional<QString> logo_;
    QString symbol_;
    QImage image_;
};

class Chevron : public QWidget {
public:
    Chevron()
    {
        // Rounded up so that the widget is not smaller than the symbol's side.
        const int side = int(std::ceil(SystemSymbol::side(MiniDesignText::pointSize(TextStyle::caption))));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        SystemSymbol::paint(p, rect(), QStringLiteral("chevron.right"), Palette::tertiaryLabel().current(),
                            MiniDesignText::pointSize(TextStyle::caption), true);
    }
};

} // namespace

std::optional<QString> MiniDesignFinancialRow::paymentNetworkAsset(const std::optional<QString>& mark)
{
    if (!mark)
        return std::nullopt;
    // "American Express" becomes "american express" and gives PaymentNetwork-amex; " visa" with
    // its leading space matches no entry and gives nothing.
    const QString key = mark->toLower();
    for (const auto& [name, suffix] : kNetworks) {
        if (key == QLatin1String(name))
            return QStringLiteral("PaymentNetwork-") + QLatin1String(suffix);
    }
    return std::nullopt;
}

MiniDesignFinancialRowLook MiniDesignFinancialRow::look(const std::optional<QString>& subtitle,
                                                        const std::optional<QString>& mark,
                                                        const std::optional<QString>& value,
                                                        const std::optional<QString>& valueLabel, DynamicTypeSize size)
{
    MiniDesignFinancialRowLook look;
    look.logoAsset = paymentNetworkAsset(mark);
    look.showsSubtitle = subtitle && !KitPainting::isBlank(*subtitle);
    // An amount counts as soon as it is present, even if its text is empty, while a value label
    // without an amount is dropped.
    look.showsAmount = value.has_value();
    look.showsValueLabel = look.showsAmount && valueLabel.has_value();
    look.stacked = MiniDesignText::isAccessibilitySize(size);
    look.showsChevron = !look.stacked;
    return look;
}

MiniDesignFinancialRow::MiniDesignFinancialRow(const QString& title, std::optional<QString> subtitle,
                                               const QString& symbol, std::optional<QString> mark,
                                               std::optional<QString> value, std::optional<QString> valueLabel,
                                               DynamicTypeSize size, QWidget* parent)
    : QWidget(parent), look_(look(subtitle, mark, value, valueLabel, size))
{
    QBoxLayout* outer = look_.stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                      : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    outer->setContentsMargins(0, 4, 0, 4);
    outer->setSpacing(12);

    auto* main = new QHBoxLayout;
    main->setSpacing(12);
    // The tile and the texts become children of the row only when main joins outer below, since
    // main has no parent widget yet.
    tile_ = new Tile(look_.logoAsset, symbol);
    main->addWidget(tile_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(
        new MiniDesignLabel(title, MiniDesignText::font(TextStyle::body, QFont::Medium, size), Palette::label()));
    if (look_.showsSubtitle)
        texts->addWidget(new MiniDesignLabel(*subtitle, MiniDesignText::font(TextStyle::caption, QFont::Normal, size),
                                             Palette::secondaryLabel()));
    main->addLayout(texts, 1);
    main->setAlignment(texts, Qt::AlignVCenter);
    outer->addLayout(main, 1);

    // Without a value amount_ stays null, and so does chevron_ in a stacked row; callers of the
    // two accessors must expect that.
    if (look_.showsAmount) {
        amount_ = new QWidget;
        auto* block = flatColumn(amount_, 4);
        const Qt::Alignment align = look_.stacked ? Qt::AlignLeft : Qt::AlignRight;
        // The system sans font's digits are of equal width.
        auto* amount = new MiniDesignLabel(*value, MiniDesignText::font(TextStyle::subheadline, QFont::Medium, size),
                                           Palette::label());
        amount->setAlignment(align);
        block->addWidget(amount);
        if (look_.showsValueLabel) {
            auto* label = new MiniDesignLabel(
                *valueLabel, MiniDesignText::font(TextStyle::caption, QFont::Normal, size), Palette::secondaryLabel());
            label->setAlignment(align);
            block->addWidget(label);
        }
        // Stretch 0 against 1 for main: the amount keeps its own size and spare room goes to the
        // tile and title.
        outer->addWidget(amount_, 0, look_.stacked ? Qt::AlignLeft : (Qt::AlignRight | Qt::AlignVCenter));
    }
    if (look_.showsChevron) {
        chevron_ = new Chevron;
        outer->addWidget(chevron_, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tessary
