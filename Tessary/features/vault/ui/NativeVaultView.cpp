/*
 * Draws the vault's list and drives the pages that open over it. The store's items go through the
 * list rules with the search text and the filter and come out as indices, which the row model
 * reads and the row painter draws; a click maps a row back to its item and pushes that item's
 * page. refreshRows() settles the rows and render() brings the rest of the list page in line with
 * the store, so callers that need both run them in that order. A change of the top page comes back
 * through topChanged(), which drops pages the stack has let go. The session decides when the cover
 * hides it all.
 */
#include "Tessary/features/vault/ui/NativeVaultView.h"

#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/VaultEditorPage.h"
#include "Tessary/features/vault/ui/VaultNewItemChooser.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/vault/NativeVaultSurface.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// One item row: the vault's surface holding the icon tile, the title over the kind line, the chevron.
QSize vaultRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    // 96 high: the 52 tile, 16 above and below it inside the surface, and the 6 that
    // paintVaultRow() leaves free at the top and bottom of the row. A change to the tile or the
    // insets there has to be made here too.
    return {0, 52 + 32 + 12};
}

void paintVaultRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QPainter& p = *painter;
    // The 6 taken off at each end puts a gap of 12 between the surfaces of neighbouring rows, as
    // the rows themselves touch.
    const QRectF box = QRectF(option.rect).adjusted(0, 6, 0, -6);
    NativeVaultSurface::paint(p, box);
    const QColor accent = vaultAccentColor().current();
    const QRectF tile(box.left() + 16, box.top() + 16, 52, 52);
    KitPainting::fill(p, tile, 14, KitPainting::faded(accent, 0.075));
    SystemSymbol::paint(p, tile, index.data(VaultItemRows::symbolRole).toString(), accent, 23);
    const double x = tile.right() + 16;
    // What is left for the text after the right margin (16), the chevron (12) and the gap before
    // it (16). In a row 400 wide starting at 0 the tile ends at 68, so x is 84 and the text gets
    // 400 - 44 - 84 = 272.
    const double width = box.right() - 16 - 12 - 16 - x;
    const QFont title = MiniDesignText::systemFont(17, QFont::DemiBold);
    const QFont subtitle = MiniDesignText::systemFont(13, QFont::Normal);
    const double titleHeight = QFontMetricsF(title).height();
    const double subtitleHeight = QFontMetricsF(subtitle).height();
    // Centres both lines as one block on the tile. With heights of 20 and 16 the block is 42 high
    // with its gap of 6, so it starts 21 above the tile's centre.
    const double top = tile.center().y() - (titleHeight + 6 + subtitleHeight) / 2;
    p.setFont(title);
    p.setPen(vaultPrimaryTextColor().current());
    p.drawText(QRectF(x, top, width, titleHeight), Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(width)));
    p.setFont(subtitle);
    p.setPen(vaultSecondaryTextColor().current());
    p.drawText(QRectF(x, top + titleHeight + 6, width, subtitleHeight), Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(subtitle).elidedText(index.data(VaultItemRows::subtitleRole).toString(), Qt::ElideRight,
                                                 int(width)));
    SystemSymbol::paint(p, QRectF(box.right() - 16 - 12, box.center().y() - 6, 12, 12), QStringLiteral("chevron.right"),
                        vaultSecondaryTextColor().current(), SystemSymbol::points(12));
    // The ring follows a path 1 inside the surface with a pen 2 wide, so its outer edge meets the
    // surface's edge and is not cut off; the radius shrinks by the same 1 to keep the corners
    // parallel.
    if (option.state & QStyle::State_HasFocus) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPainting::continuousRect(box.adjusted(1, 1, -1, -1), NativeVaultSurface::radius - 1));
    }
}

// A filter chip: the chosen one in the page's colour on the accent, the others in the secondary ink on
// the surface.
class VaultChip : public QAbstractButton {
public:
    // The checked state carries the choice: paintEvent() takes its colours from it. A click
    // toggles it as for any checkable button, but render() then builds the chips anew from
    // filter_, so clicking the chosen chip leaves it chosen.
    VaultChip(const QString& text, bool chosen, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setChecked(chosen);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(MiniDesignText::systemFont(13, QFont::Medium));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        // Leaves 17 on each side of the text and 10 above and below. A text 40 wide and 16 high
        // gives a chip of 74 by 36, whose ends paintEvent() rounds with a radius of 18.
        return {m.horizontalAdvance(text()) + 34, m.height() + 20};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, isChecked() ? vaultAccentColor().current() : vaultSurfaceColor().current());
        if (!isChecked()) {
            p.setPen(QPen(vaultBorderColor().current(), 1));
            p.drawPath(capsule.translated(0, 0));
        }
        if (hasFocus()) {
            // The ring lies inside the fill, so it takes the colour that stands out there: the
            // page's background on the accent of a chosen chip, the accent on the surface of the
            // others.
            p.setPen(QPen(isChecked() ? vaultBackgroundColor().current() : vaultAccentColor().current(), 2));
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), r.height() / 2 - 2, r.height() / 2 - 2);
        }
        p.setPen(isChecked() ? vaultBackgroundColor().current() : vaultSecondaryTextColor().current());
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, text());
    }
};

// The empty vault's picture: a faint ring and disc in the accent around a lock.
class VaultEmptyArt : public QWidget {
public:
    // The size fits the outer ring exactly: a radius of 77.5 plus half of its pen of 1 reaches 78,
    // half of 156. A larger ring needs a larger widget.
    explicit VaultEmptyArt(QWidget* parent) : QWidget(parent) { setFixedSize(156, 156); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = vaultAccentColor().current();
        // Taken from a QRectF to get the true middle, 78 by 78. QRect::center() works in whole
        // pixels from the last pixel inside and would give 77, cutting the ring on one side.
        const QPointF centre = QRectF(rect()).center();
        p.setPen(QPen(KitPainting::faded(accent, 0.08), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 77.5, 77.5);
        // Without this the disc would keep the ring's pen and get an outline of its own.
        p.setPen(Qt::NoPen);
        p.setBrush(KitPainting::faded(accent, 0.06));
        p.drawEllipse(centre, 56, 56);
        SystemSymbol::paint(p, QRectF(centre.x() - 24, centre.y() - 24, 48, 48), QStringLiteral("lock"),
                            vaultPrimaryTextColor().current(), 38);
    }
};

// The first page: the list under the vault's name, "Add item" at the bar's trailing edge.
class VaultListPane : public MiniAppPage {
public:
    // The button is made by the vault and passed in; this page only hands it on as its bar item.
    // It has no screen of its own, hence the null for the base, while the vault around it passes
    // the real one.
    VaultListPane(QWidget* add, QWidget* parent) : MiniAppPage(nullptr, parent), add_(add) { }
    QString title() const override { return QStringLiteral("Vault"); }
    QWidget* barItem() override { return add_; }

private:
    QWidget* add_;
};

} // namespace

// Takes a copy of what each new row reads and compares it with the copy kept from the last call.
// The old texts have to come from shown_: items_ points at the caller's vector, which may already
// hold the new items by now.
void VaultItemRows::setRows(const std::vector<NativeVaultItem>* items, std::vector<int> rows, bool startOver)
{
    std::vector<Shown> shown;
    shown.reserve(rows.size());
    for (const int row : rows) {
        const NativeVaultItem& item = (*items)[size_t(row)];
        shown.push_back(Shown{item.id, item.title, VaultListRules::subtitle(item), item.symbol()});
    }
    // An item is the same row while it keeps its id; an unsaved one has none to keep.
    const auto sameRow = [](const Shown& a, const Shown& b) { return a.id && a.id == b.id; };
    // sameRow tells whether two rows are the same item, the == of Shown whether that item still
    // reads the same. Going from A, B to B, C takes out A and brings in C; a B with a new title
    // stays in place and counts as changed. Two rows without an id don't match even when their
    // texts are equal.
    const std::vector<RowChange> changes =
        startOver ? std::vector<RowChange>{RowChange{RowChange::Kind::reset, 0, qsizetype(shown.size())}}
                  : rowChanges(std::span<const Shown>(shown_), std::span<const Shown>(shown), sameRow);
    // The new rows are in place before the changes are announced, so a view that answers an
    // announcement by calling data() reads the new texts.
    items_ = items;
    rows_ = std::move(rows);
    shown_ = std::move(shown);
    applyRowChanges(changes);
}

QVariant VaultItemRows::data(const QModelIndex& index, int role) const
{
    // Gives an empty value before the first setRows() and for a row past the end. The index found
    // in rows_ is not checked against the items, so rows_ has to belong to the items as they are
    // now: with rows_ of 0, 3, 7, row 2 reads item 7.
    if (!items_ || !index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const NativeVaultItem& item = (*items_)[size_t(rows_[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case Qt::AccessibleTextRole:
        // The card preview's rule: a card reads ", ending in " and its last four, never more.
        return item.title + QStringLiteral(", ") + VaultListRules::subtitle(item);
    case symbolRole: return item.symbol();
    case subtitleRole: return VaultListRules::subtitle(item);
    default: return {};
    }
}

// The session, the rules and the store are held as references taken from the screen, so the screen
// has to outlive this view.
NativeVaultView::NativeVaultView(VaultListScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), session_(screen.session()), rules_(screen.rules()),
      store_(screen.store()), model_(new VaultItemRows(this))
{
    connect(&store_, &VaultItemsStore::rowsChanged, this, [this] { refreshRows(); });
    connect(&store_, &VaultItemsStore::changed, this, &NativeVaultView::render);
    setAccessibleName(QStringLiteral("Vault"));
    auto* column = flatColumn(this, 0);
    add_ = new QPushButton(this);
    setSymbolIcon(add_, QStringLiteral("plus"), vaultAccentColor(), 15);
    add_->setFlat(true);
    add_->setAccessibleName(QStringLiteral("Add item"));
    add_->setToolTip(QStringLiteral("Add item"));
    connect(add_, &QPushButton::clicked, this, &NativeVaultView::openNewItem);

    auto* root = new VaultListPane(add_, this);
    auto* listPage = new QWidget(root);
    auto* listColumn = paddedColumn(listPage, {24, 0, 24, 0}, 18);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* shield = new QLabel(listPage);
    setSymbolPicture(shield, QStringLiteral("lock.shield"), vaultAccentColor(), 12, 14);
    header->addWidget(shield);
    header->addWidget(new MiniDesignLabel(QStringLiteral("Encrypted. Private by default."),
                                          MiniDesignText::systemFont(12, QFont::Medium), vaultSecondaryTextColor(),
                                          listPage),
                      1);
    listColumn->addLayout(header);
    // The surface is the page's white in light: its hairline keeps the field in sight.
    auto* searchBox = new KitPanel(vaultSurfaceColor(), 16, true, listPage);
    auto* searchRow = paddedRow(searchBox, {16, 10, 16, 10}, 12);
    auto* glass = new QLabel(searchBox);
    setSymbolPicture(glass, QStringLiteral("magnifyingglass"), vaultSecondaryTextColor(), 15, 18);
    searchRow->addWidget(glass);
    search_ = new QLineEdit(searchBox);
    search_->setPlaceholderText(QStringLiteral("Search Vault"));
    search_->setAccessibleName(QStringLiteral("Search Vault"));
    search_->setClearButtonEnabled(true);
    search_->setInputMethodHints(Qt::ImhNoPredictiveText);
    makeSeeThrough(search_);
    setPaletteColour(search_, QPalette::Text, vaultPrimaryTextColor());
    // textEdited reports the user's edits, including the clear button, but not changes made by
    // code. So the search_->clear() in reset() does not come back here as a query, and reset() has
    // to empty query_ itself.
    connect(search_, &QLineEdit::textEdited, this, &NativeVaultView::setQuery);
    searchRow->addWidget(search_, 1);
    listColumn->addWidget(searchBox);
    chips_ = new QHBoxLayout;
    chips_->setSpacing(8);
    listColumn->addLayout(chips_);
    list_ = new PaintedListView(root);
    list_->setAccessibleName(QStringLiteral("Vault items"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(model_);
    list_->setItemDelegate(new KitRowPainter(vaultRowSize, paintVaultRow, list_));
    // A click and an activation, such as Enter on the current row, both lead to openRow(). Should
    // one gesture raise both, the second finds a page already open and does nothing.
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { openRow(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // The rows stand in the page's column, the list as wide as the page: its scroll bar stays at the page's
    // edge, off the rows.
    list_->setReadableColumn(MiniDesignPageLayout::list, listColumn->contentsMargins().left());
    auto* belowPage = new QWidget(root);
    // Reuses the upper column's margins and spacing, so the loading, error and empty blocks line
    // up with the search field although the full-width list stands between them.
    auto* belowColumn = paddedColumn(belowPage, listColumn->contentsMargins(), listColumn->spacing());
    loadingBlock_ = new MiniDesignLoading(QStringLiteral("Loading Vault"), 4, belowPage);
    belowColumn->addWidget(loadingBlock_);
    errorBlock_ = new QWidget(belowPage);
    auto* errorColumn = new QVBoxLayout(errorBlock_);
    notice_ =
        new MiniDesignNotice(QStringLiteral("Vault couldn’t load"), QString(), QStringLiteral("lock"), errorBlock_);
    errorColumn->addWidget(notice_);
    retry_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { screen_.retry(); }, errorBlock_);
    retry_->setAccessibleName(QStringLiteral("Try again"));
    errorColumn->addWidget(retry_);
    belowColumn->addWidget(errorBlock_);
    emptyBlock_ = new QWidget(belowPage);
    auto* emptyColumn = paddedColumn(emptyBlock_, {0, 40, 0, 40}, 22);
    emptyColumn->addWidget(new VaultEmptyArt(emptyBlock_), 0, Qt::AlignHCenter);
    emptyTitle_ = new MiniDesignLabel(QString(), MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                      vaultPrimaryTextColor(), emptyBlock_);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyMessage_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline),
                                        vaultSecondaryTextColor(), emptyBlock_);
    emptyMessage_->setAlignment(Qt::AlignHCenter);
    addFirst_ = new MiniDesignAction(
        QStringLiteral("Add your first item"), QStringLiteral("plus"), MiniDesignActionKind::primary, false,
        vaultAccentColor(), vaultBackgroundColor(), [this] { openNewItem(); }, emptyBlock_);
    addFirst_->setAccessibleName(QStringLiteral("Add your first item"));
    addFirst_->setMaximumWidth(250);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyMessage_);
    emptyColumn->addWidget(addFirst_, 0, Qt::AlignHCenter);
    belowColumn->addWidget(emptyBlock_);
    filler_ = new QWidget(belowPage);
    belowColumn->addWidget(filler_, 1);
    auto* rootColumn = new QVBoxLayout(root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->setSpacing(listColumn->spacing());
    rootColumn->addWidget(readableWidth(listPage, MiniDesignPageLayout::list));
    rootColumn->addWidget(list_, 1);
    rootColumn->addWidget(readableWidth(belowPage, MiniDesignPageLayout::list));
    rootColumn->addStretch(0);
    // The list page is the bottom of the stack and counts in its depth: a depth of 1 is the list
    // alone, more than 1 means a page is open over it. The checks on depth() in this class rest on
    // that.
    stack_ = new MiniAppPageStack(root, this);
    // Back reads the vault's name in its accent on every page over the list; the editor says "Cancel".
    stack_->setBackPlace(MiniAppBackPlace{
        .text = QStringLiteral("Vault"), .symbol = QStringLiteral("chevron.left"), .ink = vaultAccentColor()});
    connect(stack_, &MiniAppPageStack::topChanged, this, &NativeVaultView::topChanged);
    column->addWidget(stack_, 1);

    // Over everything while the window is not active: nothing of the vault shows in a switcher or
    // a screen grab of the inactive window.
    cover_ = new QWidget(this);
    // A plain QWidget paints no background by itself; without this the rows would show through the
    // cover.
    cover_->setAutoFillBackground(true);
    setPaletteColour(cover_, QPalette::Window, vaultBackgroundColor());
    cover_->setAccessibleName(QStringLiteral("Vault hidden"));
    cover_->hide();

    connect(&screen_, &VaultListScreen::accountChanged, this, &NativeVaultView::reset);
    connect(&session_, &VaultSession::phaseChanged, this, &NativeVaultView::syncCover);
    // The desktop's refresh gesture: a read now, whatever the window's state; the newest read wins.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, [this] {
        // The shortcut reads again while the list is on top and does nothing while a page stands
        // over it.
        if (stack_->depth() == 1)
            refresh();
    });
    // Brings the view in line with what the store and session hold already, since signals sent
    // before the connections above were missed. The rows go first because render() reads their
    // count; a vault built while the session is not active starts covered.
    refreshRows();
    render();
    syncCover();
}

NativeVaultView::~NativeVaultView()
{
    // The pages hide as the vault goes (an unedited editor says so then): nothing is left to hear it.
    for (const QPointer<QWidget>& page : pushed_)
        if (page)
            disconnect(page, nullptr, this, nullptr);
    // Child widgets are deleted in ~QWidget, before ~QObject would cut the connections to this
    // object. By then the members here are gone, so a topChanged() from the closing stack would
    // work on destroyed data.
    disconnect(stack_, nullptr, this, nullptr);
    if (editor_)
        disconnect(&editor_->model(), nullptr, this, nullptr);
}

// Null when no item's page is open: topChanged() clears the pointer once the stack lets go of the
// page, and a QPointer clears itself when the page is deleted.
NativeVaultDetailView* NativeVaultView::detail() const
{
    return detail_;
}

VaultEditorPage* NativeVaultView::editor() const
{
    return editor_;
}

void NativeVaultView::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as a window restored after being
    // minimised, and leave the pages alone. For the others the untouched editor is popped first,
    // so the page below it is on top for the check that follows: an item's page opens an editor on
    // its item, the chooser one with the remembered template.
    if (!event->spontaneous()) {
        // The editor left untouched goes now, not as it hid: a hide may come from the window's teardown,
        // where the pages must stay as they are.
        if ((reopenEdit_ || reopenNew_) && editor_ && stack_->top() == editor_)
            back();
        if (reopenEdit_ && detail_ && stack_->top() == detail_)
            openEditor(detail_->item(), NativeVaultTemplate::login);
        else if (reopenNew_ && chooser_ && stack_->top() == chooser_)
            chooseTemplate(*reopenNew_);
        // Both marks are dropped whether or not an editor was opened, so an old one can't open an
        // editor at some later show.
        reopenEdit_ = false;
        reopenNew_.reset();
    }
    MiniAppPage::showEvent(event);
}

void NativeVaultView::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken here while a page is open over the list. With the list alone the event goes
    // on to QWidget, which leaves it unaccepted, so it travels up to the parent.
    if (event->matches(QKeySequence::Cancel) && stack_->depth() > 1) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NativeVaultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cover is in no layout, as it has to lie over the stack and not beside it, so its size is
    // kept by hand.
    cover_->setGeometry(rect());
}

void NativeVaultView::syncCover()
{
    // Sized before it is shown, so it spans the whole vault from its first paint even if no resize
    // came since the last change.
    cover_->setGeometry(rect());
    cover_->setVisible(!session_.active());
    if (cover_->isVisible())
        cover_->raise();
}

// Clears what belonged to the account before: the search, a pending editor and the open pages. The
// pages go through back(), not goBack(), so an editor with changes can't hold this up with a
// question. The rows start over instead of being matched by id. The chosen filter stays.
void NativeVaultView::reset()
{
    query_.clear();
    search_->clear();
    reopenEdit_ = false;
    reopenNew_.reset();
    while (stack_->depth() > 1)
        back();
    refreshRows(true);
    render();
}

// The rows are worked out before render() runs, because render() chooses between the list and the
// empty block by their count.
void NativeVaultView::setQuery(const QString& query)
{
    query_ = query;
    refreshRows();
    render();
}

// Takes a filter's id, such as the "all" it starts with, not the label on the chip. render() then
// builds the chips anew with the matching one checked.
void NativeVaultView::setFilter(const QString& filter)
{
    filter_ = filter;
    refreshRows();
    render();
}

// The model gets the address of the store's own vector plus indices into it, not a copy of the
// items. It has to run after every change to those items, or a row would read the wrong item or
// one past the end; the store's rowsChanged signal sees to that.
void NativeVaultView::refreshRows(bool startOver)
{
    model_->setRows(&store_.items(),
                    rules_.visible(store_.items(), store_.keys(), query_, filter_, store_.cardsAllowed()), startOver);
}

// Loading comes first and gives no outcome yet. An error comes before the items, so a failed
// refresh counts as an error even when older items are still there. Empty means the store has
// none: a search without matches is still ready.
std::optional<MiniAppLoadVisit::Outcome> NativeVaultView::outcome() const
{
    if (store_.loading())
        return std::nullopt;
    if (store_.error())
        return MiniAppLoadVisit::Outcome::error;
    return store_.items().empty() ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
}

void NativeVaultView::render()
{
    // The mini app shows its splash until the screen says how its load went.
    report_.report(this, outcome());
    // Chips follow the card capability.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        // takeAt() only takes the item out of the layout, so both the item and its chip are
        // deleted here. The stretch added after the chips comes out too; its widget() is null, and
        // deleting null does nothing.
        delete item->widget();
        delete item;
    }
    for (const QString& id : VaultListRules::filters(store_.cardsAllowed())) {
        auto* chip = new VaultChip(VaultListRules::filterLabel(id), id == filter_, this);
        connect(chip, &QAbstractButton::clicked, this, [this, id] { setFilter(id); });
        chips_->addWidget(chip);
    }
    chips_->addStretch(1);
    // This is about the rows shown, not the items held. With five items and a search that matches
    // none, the list hides and "No matching items" appears, while the button for a first item
    // stays away because the store is not empty.
    const bool empty = model_->rowCount() == 0;
    list_->setVisible(!empty);
    filler_->setVisible(empty);
    loadingBlock_->setVisible(store_.loading());
    // Items from an earlier read stay listed during a new one, so the block then speaks of
    // refreshing rather than loading.
    loadingBlock_->titleView()->setText(store_.items().empty() ? QStringLiteral("Loading Vault")
                                                               : QStringLiteral("Refreshing Vault"));
    errorBlock_->setVisible(store_.error().has_value());
    if (store_.error()) {
        // The message is given to the notice when it is made, so a new one replaces it for the
        // current error. Position 0 keeps it above the retry button.
        delete notice_;
        notice_ = new MiniDesignNotice(QStringLiteral("Vault couldn’t load"), *store_.error(), QStringLiteral("lock"),
                                       errorBlock_);
        static_cast<QVBoxLayout*>(errorBlock_->layout())->insertWidget(0, notice_);
    }
    retry_->setEnabled(!store_.loading());
    // Waits until the read is over without an error; otherwise the vault would be called ready and
    // empty while its items are still on their way.
    emptyBlock_->setVisible(!store_.loading() && !store_.error() && empty);
    emptyTitle_->setText(store_.items().empty() ? QStringLiteral("Your Vault is ready")
                                                : QStringLiteral("No matching items"));
    emptyMessage_->setText(store_.items().empty() ? QStringLiteral(
                               "Cards, logins, and the details\nthat matter. All in one private place.")
                                                  : QStringLiteral("Try another search or filter."));
    addFirst_->setVisible(store_.items().empty());
    syncBar();
}

// Runs with every render(), so a page that changes its accessible name while open gets its new
// title in the bar at the next one.
void NativeVaultView::syncBar()
{
    // A page over the list is named by what it says of itself; the editor names itself.
    for (const QPointer<QWidget>& page : pushed_)
        if (page && !qobject_cast<MiniAppPage*>(page.data()))
            stack_->setTitle(page, page->accessibleName());
}

// The page is recorded before the stack takes it, so that the topChanged() brought on by the push
// finds it in pushed_. A MiniAppPage goes in as itself and barItems is not used for it; another
// widget gets its accessible name as title, so that name has to be set before this call.
void NativeVaultView::push(QWidget* page, QWidget* barItems)
{
    pushed_.push_back(page);
    if (auto* own = qobject_cast<MiniAppPage*>(page))
        stack_->push(own);
    else
        stack_->push(page, page->accessibleName(), barItems);
}

void NativeVaultView::topChanged()
{
    // A page the stack let go of is deleted once the signal that asked for it has returned; nested
    // event loops run this too.
    std::erase_if(pushed_, [this](const QPointer<QWidget>& page) {
        if (!page || stack_->holds(page))
            return !page;
        // The page is held by a QPointer: if something else deletes it before the timer runs, the
        // pointer is null and the delete does nothing. With the vault as context, the call is
        // dropped if the vault goes first.
        QTimer::singleShot(0, this, [page] { delete page.data(); });
        return true;
    });
    // The pages that went are still alive until the timer above runs, so their QPointers would not
    // be null yet. Clearing them by hand keeps the rest of the class from treating a page on its
    // way out as open.
    if (detail_ && !stack_->holds(detail_))
        detail_ = nullptr;
    if (editor_ && !stack_->holds(editor_))
        editor_ = nullptr;
    if (chooser_ && !stack_->holds(chooser_))
        chooser_ = nullptr;
    if (contact_ && !stack_->holds(contact_))
        contact_ = nullptr;
    holdFocus();
    render();
}

// Focus already inside the vault is left where it is, so typing is not interrupted. When nothing
// has the focus, focusWidget() is null and the vault takes it; a hidden vault does not.
void NativeVaultView::holdFocus()
{
    // The control that changed the page went with the page; Escape must still reach the vault, not
    // the mini app's close.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void NativeVaultView::goBack()
{
    stack_->goBack();
}

// Pops without asking the page, unlike goBack(), and leaves the list page in place, so it can be
// called at any depth.
void NativeVaultView::back()
{
    if (stack_->depth() > 1)
        stack_->pop();
}

void NativeVaultView::openRow(int row)
{
    // Ignores a row outside the current ones and any request while a page is open, so a second
    // click can't stack two item pages.
    if (row < 0 || size_t(row) >= model_->rows().size() || stack_->depth() > 1)
        return;
    const NativeVaultItem& item = store_.items()[size_t(model_->rows()[size_t(row)])];
    // The page's changed signal may carry no item at all, so the id it concerns is kept here for
    // applyChange().
    openedID_ = item.id;
    auto* page = new NativeVaultDetailView(screen_, item, stack_);
    detail_ = page;
    connect(page, &NativeVaultDetailView::changed, this,
            [this](const std::optional<NativeVaultItem>& changed) { store_.applyChange(openedID_, changed); });
    connect(page, &NativeVaultDetailView::closeRequested, this, [this] {
        // Closing the item's page also takes away whatever stands over it, down to the list.
        while (stack_->depth() > 1)
            back();
    });
    connect(page, &NativeVaultDetailView::editRequested, this,
            [this](const NativeVaultItem& item) { openEditor(item, NativeVaultTemplate::login); });
    connect(page, &NativeVaultDetailView::contactRequested, this, &NativeVaultView::openContact);
    push(page, page->barItems());
}

void NativeVaultView::openContact(const QString& contactID)
{
    // Only an item's page on top may open a contact. A second request, or one that comes while the
    // editor is over the page, does nothing.
    if (!detail_ || stack_->top() != detail_)
        return;
    QWidget* page = nullptr;
    // The contacts feature draws a contact's page; without a session it is empty.
    if (const auto token = session_.token()) {
        if (const FeatureScreens::Factory* factory = FeatureScreens::find(FeatureScreen::contactDetail)) {
            FeatureScreenContext context{.id = contactID,
                                         .route = FeatureRoute{.screen = FeatureScreen::contactDetail,
                                                               .ask = session_.services().onAsk != nullptr,
                                                               .token = true,
                                                               .initialSource = NativeContactSource::quibb},
                                         .token = *token,
                                         .onAsk = session_.services().onAsk};
            page = (*factory)(context, stack_);
        } else {
            // Stands in when no factory is registered for the contact screen, so the link still
            // opens a page that says so.
            page = new PendingScreen(PendingScreen::unavailableText(), stack_);
        }
    }
    // Reached without a session token, and also when the factory made no page; push() needs a
    // widget either way.
    if (!page)
        page = new QWidget(stack_);
    // Set before push(), which reads the accessible name as the bar's title.
    page->setAccessibleName(QStringLiteral("Contact"));
    contact_ = page;
    push(page);
}

// With an item it edits that item; without one it starts a new item from the template. The editor
// goes over the page that opened it, so leaving it returns to the item's page or the chooser.
void NativeVaultView::openEditor(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ)
{
    auto* page = new VaultEditorPage(screen_, std::move(existing), templ, stack_);
    editor_ = page;
    connect(page, &VaultEditorPage::closeRequested, this, &NativeVaultView::back);
    // Its wipe on disappearing would leave an unedited editor changed and without its username, so a
    // fresh one takes its place when the vault shows again. One with edits stays as left.
    connect(page, &VaultEditorPage::leftUntouched, this, [this, page] {
        // The signal counts only when the current editor was on top and the vault itself is
        // hidden. If the vault is still visible, the editor went because its page was left, and
        // nothing should bring it back. showEvent() uses up the mark set below.
        if (page != editor_ || stack_->top() != page || isVisible())
            return;
        if (page->model().existing())
            reopenEdit_ = true;
        else
            reopenNew_ = page->model().editorTemplate();
    });
    // back() takes the editor off first, so the page now on top tells where it came from: an
    // item's page takes the saved item, anything else means a new one. The editor itself is
    // deleted later, from the event loop, so item can still be read after back() even if it lives
    // there.
    connect(page, &VaultEditorPage::saved, this, [this](const NativeVaultItem& item) {
        back();
        if (detail_ && stack_->top() == detail_) {
            detail_->replaceItem(item);
        } else {
            // A new item: the list reads again and brings it.
            while (stack_->depth() > 1)
                back();
            screen_.retry();
        }
    });
    push(page);
}

// Serves both the bar's button and the one in the empty vault. The bar's button could be pressed
// again with the chooser open, so a request while any page is open is ignored.
void NativeVaultView::openNewItem()
{
    if (stack_->depth() > 1)
        return;
    auto* chooser = new VaultNewItemChooser(
        store_.cardsAllowed(), [this](NativeVaultTemplate templ) { chooseTemplate(templ); }, stack_);
    chooser_ = chooser;
    push(chooser);
}

// The chooser stays under the editor, so a cancel leads back to the choice. showEvent() also comes
// this way to replace an untouched editor for a new item.
void NativeVaultView::chooseTemplate(NativeVaultTemplate templ)
{
    openEditor(std::nullopt, templ);
}

} // namespace tessary
