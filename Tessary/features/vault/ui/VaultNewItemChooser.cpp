/*
 * Builds a scrolling page of tiles for starting a new vault item and reports the pick through a
 * callback. tiles() decides what is offered and in which order; the constructor turns each entry
 * into a button, puts the featured ones in a row and the rest in a two-column grid, and ties each
 * click to the callback with that tile's template. The buttons draw themselves and work out their
 * height from the fonts and the wrapped subtitle, so a change to the painted spacing must be
 * matched in sizeHint.
 */
#include "Tessary/features/vault/ui/VaultNewItemChooser.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A tile's texts and symbol, painted in one pass; the two kinds differ in sizes and fill.
class TemplateTile : public QAbstractButton {
public:
    struct Look {
        double padding;
        double symbolPoints;
        double symbolHeight;
        double gap; // between the symbol row and the texts
        double titlePoints;
        double subtitlePoints;
        double subtitleMinimum;
        double radius;
        int minimumHeight;
    };

    // The measures are given by position, in the order of Look's members: a featured tile gets
    // padding 20, a 29 point symbol in a row 34 high and no minimum height, a plain one padding 18
    // and a minimum height of 118. A member inserted into Look shifts the values after it in both
    // lists.
    TemplateTile(const VaultNewItemChooser::Tile& tile, QWidget* parent)
        : QAbstractButton(parent), tile_(tile),
          look_(tile.featured ? Look{20, 29, 34, 26, 22, 12, 30, 24, 0} : Look{18, 23, 23, 18, 15, 11, 0, 20, 118})
    {
        // The tile paints its own text, but Qt still reads this one and would turn an ampersand in
        // it into a keyboard shortcut. The titles have none; some subtitles do, and they are not
        // passed here.
        setText(tile.title);
        setAccessibleName(tile.title);
        setAccessibleDescription(tile.subtitle);
        setObjectName(QStringLiteral("vault-template-") + tile.templ.rawValue());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Adds up what paintEvent stacks, with the same 5 between title and subtitle. A featured tile
    // whose title is 27 high and subtitle 15 gives 40 + 34 + 26 + 27 + 5 + 30 = 162, the subtitle
    // counting as its minimum of 30. A plain one with 18 and 14 gives 114 and is raised to 118.
    QSize sizeHint() const override
    {
        const double texts = QFontMetricsF(titleFont()).height() + 5
                             + std::max(look_.subtitleMinimum, subtitleHeight(width() > 0 ? width() : 240));
        const int height = int(std::ceil(look_.padding * 2 + look_.symbolHeight + look_.gap + texts));
        return {240, std::max(look_.minimumHeight, height)};
    }
    bool hasHeightForWidth() const override { return true; }
    // The width offered by the layout is not used: the answer is for the width the tile has now,
    // and resizeEvent makes the layout ask again when that changes.
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        // A new width can wrap the subtitle onto more or fewer lines, and the vertical policy is
        // fixed, so without this the tile would keep the height worked out for its old width.
        updateGeometry();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const QPainterPath shape = KitPainting::continuousRect(r, look_.radius);
        const QColor surface = vaultSurfaceColor().current();
        QColor border = vaultBorderColor().current();
        QColor accent = vaultAccentColor().current();
        // A featured tile fades from its tint at the top left to the plain surface at the bottom
        // right, and its border is its own accent, thinned. Login has a separate tint; the card
        // uses the general accent.
        if (tile_.featured) {
            const bool login = tile_.templ == NativeVaultTemplate::login;
            accent = (login ? vaultLoginColor() : vaultAccentColor()).current();
            QLinearGradient wash(r.topLeft(), r.bottomRight());
            wash.setColorAt(0, (login ? vaultLoginWashColor() : vaultAccentWashColor()).current());
            wash.setColorAt(1, surface);
            p.fillPath(shape, wash);
            border = KitPainting::faded(accent, 0.22);
        } else {
            p.fillPath(shape, surface);
        }
        KitPainting::strokeInside(p, r, look_.radius, border);
        // The ring is 2 wide and centred 1.5 inside the edge, so it covers 0.5 to 2.5 and is not
        // clipped by the widget. The radius shrinks by the same 1.5, from 24 to 22.5 on a featured
        // tile, to keep the corners parallel.
        if (hasFocus()) {
            p.setPen(QPen(vaultAccentColor().current(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(KitPainting::continuousRect(r.adjusted(1.5, 1.5, -1.5, -1.5), look_.radius - 1.5));
        }
        // The pressed tint goes on before the symbol and texts, which therefore keep their full
        // colours.
        if (isDown())
            p.fillPath(shape, KitPainting::faded(vaultAccentColor().current(), 0.08));

        const QRectF inner = r.adjusted(look_.padding, look_.padding, -look_.padding, -look_.padding);
        const double side = SystemSymbol::side(look_.symbolPoints);
        SystemSymbol::paint(p, QRectF(inner.left(), inner.top() + (look_.symbolHeight - side) / 2, side, side),
                            tile_.symbol, accent, look_.symbolPoints);
        const QFont title = titleFont();
        const double titleTop = inner.top() + look_.symbolHeight + look_.gap;
        const double titleHeight = QFontMetricsF(title).height();
        p.setFont(title);
        p.setPen(vaultPrimaryTextColor().current());
        // The title is cut with an ellipsis rather than wrapped, because sizeHint allows for one
        // title line.
        p.drawText(QRectF(inner.left(), titleTop, inner.width(), titleHeight), Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetricsF(title).elidedText(tile_.title, Qt::ElideRight, inner.width()));
        p.setFont(subtitleFont());
        p.setPen(vaultSecondaryTextColor().current());
        p.drawText(QRectF(inner.left(), titleTop + titleHeight + 5, inner.width(), inner.bottom()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tile_.subtitle);
    }

private:
    QFont titleFont() const { return MiniDesignText::systemFont(look_.titlePoints, QFont::DemiBold); }
    QFont subtitleFont() const { return MiniDesignText::systemFont(look_.subtitlePoints, QFont::Normal); }
    // Measures the subtitle as paintEvent wraps it, inside the padding. The 1000 is just room to
    // grow downwards. A width of 30 with padding 20 would leave -10, so the room is held to at
    // least 1.
    double subtitleHeight(int width) const
    {
        const int room = std::max(1, int(width - 2 * look_.padding));
        return QFontMetricsF(subtitleFont())
            .boundingRect(QRectF(0, 0, room, 1000), Qt::AlignLeft | Qt::TextWordWrap, tile_.subtitle)
            .height();
    }

    VaultNewItemChooser::Tile tile_;
    Look look_;
};

} // namespace

// Featured entries come first and the others rely on the member's default of false. With cards
// allowed there are seven tiles, two of them featured; without, six, and login has the top row to
// itself.
std::vector<VaultNewItemChooser::Tile> VaultNewItemChooser::tiles(bool cardsAllowed)
{
    std::vector<Tile> out;
    if (cardsAllowed)
        out.push_back({NativeVaultTemplate::card, QStringLiteral("Card"), QStringLiteral("Credit & debit"),
                       QStringLiteral("creditcard"), true});
    out.push_back({NativeVaultTemplate::login, QStringLiteral("Login"), QStringLiteral("Passwords & accounts"),
                   QStringLiteral("key.horizontal"), true});
    out.push_back({NativeVaultTemplate::passport, QStringLiteral("Passport"), QStringLiteral("Travel documents"),
                   QStringLiteral("book.closed")});
    out.push_back({NativeVaultTemplate::driversLicense, QStringLiteral("Driver’s license"),
                   QStringLiteral("Identity documents"), QStringLiteral("person.text.rectangle")});
    out.push_back({NativeVaultTemplate::knownTraveler, QStringLiteral("Known traveler"),
                   QStringLiteral("Travel programs"), QStringLiteral("airplane")});
    out.push_back({NativeVaultTemplate::membership, QStringLiteral("Membership"), QStringLiteral("Loyalty & rewards"),
                   QStringLiteral("barcode")});
    out.push_back({NativeVaultTemplate::wifi, QStringLiteral("Wi-Fi"), QStringLiteral("Networks & passwords"),
                   QStringLiteral("wifi")});
    return out;
}

VaultNewItemChooser::VaultNewItemChooser(bool cardsAllowed, std::function<void(NativeVaultTemplate)> choose,
                                         QWidget* parent)
    : QScrollArea(parent)
{
    setAccessibleName(QStringLiteral("Add to Vault"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(this);
    auto* column = paddedColumn(page, {24, 24, 24, 24}, 28);
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->addWidget(new MiniDesignLabel(QStringLiteral("A place for\nyour essentials."),
                                          MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                          Palette::primaryText(), page));
    header->addWidget(new MiniDesignLabel(QStringLiteral("Choose what you’d like to keep safe."),
                                          MiniDesignText::font(TextStyle::subheadline), vaultSecondaryTextColor(),
                                          page));
    column->addLayout(header);
    auto* featured = new QHBoxLayout;
    featured->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    grid->setHorizontalSpacing(12);
    int placed = 0;
    for (const Tile& tile : tiles(cardsAllowed)) {
        auto* button = new TemplateTile(tile, page);
        // The template is copied for the click handler, since the tile belongs to a temporary list
        // that is gone after the loop. Each handler also holds its own copy of the callback, and
        // an empty callback makes a click do nothing.
        const NativeVaultTemplate templ = tile.templ;
        connect(button, &QAbstractButton::clicked, this, [choose, templ] {
            if (choose)
                choose(templ);
        });
        if (tile.featured) {
            featured->addWidget(button, 1, Qt::AlignTop);
        } else {
            // The grid fills row by row from the count of plain tiles placed so far, so featured
            // ones leave no gaps: the fifth, Wi-Fi, has placed at 4 and lands in row 2, column 0.
            grid->addWidget(button, placed / 2, placed % 2);
            ++placed;
        }
    }
    column->addLayout(featured);
    column->addLayout(grid);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addStretch(1);
    auto* lock = new QLabel(page);
    setSymbolPicture(lock, QStringLiteral("lock.fill"), vaultSecondaryTextColor(), 11, 14);
    footer->addWidget(lock);
    auto* note = new MiniDesignLabel(QStringLiteral("Only you can reveal protected details."),
                                     MiniDesignText::font(TextStyle::caption), vaultSecondaryTextColor(), page);
    // One line beside its lock: between the row's stretches a wrapped label would take a quarter of a
    // line and break.
    note->setWordWrap(false);
    footer->addWidget(note);
    footer->addStretch(1);
    column->addLayout(footer);
    // Takes up the spare height of a tall window, so the content stays at the top instead of
    // spreading out.
    column->addStretch(1);
    setWidget(readableWidth(page, MiniDesignPageLayout::form));
    makeSeeThrough(this);
}

} // namespace tessary
