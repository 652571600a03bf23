/*
 * Shows the file library as a searchable, filterable grid of tiles, with one file's detail page
 * stacked over it. User input goes to the store or out as signals, and the store's changed signal
 * runs refresh(), which sets the visibility of the blocks from the store and has rebuildGrid()
 * update the tiles. Opening a detail tells the store that the list has gone; closing it reports
 * the list as back, provided the view is visible. shownKeys_ and shownColumns_ record what the
 * grid was last built from, so a refresh with the same files leaves the tiles alone.
 */
#include "Tessary/features/files/ui/NativeFilesView.h"

#include "Tessary/features/files/FilesStyle.h"
#include "Tessary/features/files/ui/NativeFileDetailView.h"
#include "Tessary/features/files/ui/NativeFileThumbnailView.h"
#include "Tessary/features/files/FilesSession.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/files/NativeFilesRules.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>

namespace tessary {

namespace {

const QString libraryTitle = QStringLiteral("Files");

// A type filter: the label in a capsule, filled with the accent colour while selected.
class FilterChip : public QAbstractButton {
public:
    FilterChip(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setFont(MiniDesignText::font(TextStyle::subheadline));
        // The store's filter decides which chip is checked, and refresh() applies it. setChecked()
        // emits no clicked signal, so this can't loop back into setFilter().
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // The label gets 16 pixels on either side and 11 above and below: a text of 60 by 18 asks
        // for 92 by 40.
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(text()) + 32, fm.height() + 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        KitPainting::fill(p, rect(), height() / 2.0,
                          selected ? Palette::accent().current() : Palette::canvas().current());
        p.setPen(selected ? Palette::onAccent().current() : Palette::secondaryText().current());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A file's tile: its card (or the unfinished symbol), its name and its subtitle; one element for
// assistive technologies.
class FileTile : public QAbstractButton {
public:
    FileTile(const NativeRetainedFile& file, FilesSession* session, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(file.filename + QStringLiteral(", ") + subtitle);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = flatColumn(this, 10);
        if (file.state() == NativeRetainedFile::State::ready) {
            // Nothing here deletes the thumbnail's store: the card adopts it and takes it along
            // when the tile goes.
            card_ = new NativeFileThumbnailView(session->thumbnail(file, nullptr), this);
            // The height is fixed, so a wider column adds room beside the card and doesn't enlarge
            // it; cardRect() centres it.
            card_->setFixedHeight(int(FilesStyle::tileMinimum / FilesStyle::cardAspect));
            // The tile's children let mouse events through, so that a click on any of them reaches
            // the button itself.
            card_->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(card_);
        } else {
            // This empty widget only holds the place; the tile draws the symbol itself at this
            // widget's geometry in paintEvent().
            auto* pending = new QWidget(this);
            pending->setFixedHeight(120);
            pending->setObjectName(QStringLiteral("doc.badge.ellipsis"));
            pending->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(pending);
            pending_ = pending;
        }
        auto* name = new MiniDesignLabel(file.filename, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                         Palette::primaryText(), this);
        name->setWordWrap(true);
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
        subtitle_ =
            new MiniDesignLabel(subtitle, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this);
        subtitle_->setWordWrap(true);
        subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(subtitle_);
    }
    NativeFileThumbnailView* card() const { return card_; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!pending_)
            return;
        QPainter p(this);
        SystemSymbol::paint(p, QRectF(pending_->geometry()), QStringLiteral("doc.badge.ellipsis"),
                            Palette::secondaryText().current(), 30);
    }

private:
    NativeFileThumbnailView* card_ = nullptr;
    QWidget* pending_ = nullptr;
    MiniDesignLabel* subtitle_ = nullptr;
};

} // namespace

NativeFilesView::NativeFilesView(FilesStore* store, FilesSession* session,
                                 std::function<void(const QuibbHandoff&)> onAsk, QWidget* parent)
    : QWidget(parent), session_(session), onAsk_(std::move(onAsk)), model_(store)
{
    model_->setParent(this);

    pages_ = new QStackedLayout(this);
    list_ = new QWidget(this);
    pages_->addWidget(list_);
    auto* outer = flatColumn(list_, 0);

    // The bar and the grid under it in the width of a grid of tiles, centred.
    auto* barBox = new QWidget(list_);
    auto* bar = new QVBoxLayout(barBox);
    bar->setContentsMargins(20, 12, 20, 8);
    auto* title = new MiniDesignLabel(libraryTitle, MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                      Palette::primaryText(), list_);
    bar->addWidget(title, 0, Qt::AlignHCenter);
    NavigationStack::nameInBar(this, title->text(), title);
    search_ = new QLineEdit(list_);
    search_->setPlaceholderText(QStringLiteral("Search files"));
    search_->setClearButtonEnabled(true);
    bar->addWidget(search_);
    outer->addWidget(readableWidth(barBox, MiniDesignPageLayout::collection));

    auto* scroll = new QScrollArea(list_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The watercolour is painted by this view's own paintEvent(), so the scroll area must not fill
    // a background over it.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    column_ = paddedColumn(content, {20, 16, 20, 30}, FilesStyle::rowSpacing);

    auto* chips = new QWidget(content);
    chips->setAccessibleName(QStringLiteral("File type"));
    auto* chipRow = flatRow(chips, 8);
    for (const QString& label : NativeFilesRules::filters()) {
        auto* chip = new FilterChip(label, chips);
        connect(chip, &QAbstractButton::clicked, this, [this, label] { model_->setFilter(label); });
        chipRow->addWidget(chip);
        chips_.append(chip);
    }
    chipRow->addStretch(1);
    column_->addWidget(chips);

    header_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                  Palette::secondaryText(), content);
    column_->addWidget(header_);
    gridHost_ = new QWidget(content);
    grid_ = new QGridLayout(gridHost_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(FilesStyle::gridSpacing);
    grid_->setVerticalSpacing(FilesStyle::rowSpacing);
    column_->addWidget(gridHost_);
    caption_ = new MiniDesignLabel(QStringLiteral("Files shared across all your chats."),
                                   MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), content);
    caption_->setContentsMargins(0, 4, 0, 0);
    column_->addWidget(caption_);

    refreshing_ = new QWidget(content);
    auto* refreshingRow = new QHBoxLayout(refreshing_);
    refreshingRow->setContentsMargins(0, 20, 0, 20);
    refreshingRow->addStretch(1);
    refreshingRow->addWidget(new ProgressSpinner(20, Palette::secondaryText(), refreshing_));
    refreshingRow->addWidget(new MiniDesignLabel(QStringLiteral("Refreshing files\u2026"),
                                                 MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(),
                                                 refreshing_));
    refreshingRow->addStretch(1);
    column_->addWidget(refreshing_);
    placeholder_ = new MiniDesignLoading(QStringLiteral("Loading files"), 4, content);
    column_->addWidget(placeholder_);

    loadMore_ = new MiniDesignAction(
        QStringLiteral("Load more files"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { emit moreWanted(); }, content);
    column_->addWidget(loadMore_);

    errorBlock_ = new QWidget(content);
    auto* errorColumn = flatColumn(errorBlock_, 16);
    auto* notice =
        new MiniDesignNotice(QStringLiteral("Files couldn\u2019t load"), QString::fromUtf8(FilesStore::failure),
                             QStringLiteral("exclamationmark.circle"), errorBlock_);
    errorColumn->addWidget(notice);
    tryAgain_ = new MiniDesignAction(
        QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
        [this] { emit refreshWanted(); }, errorBlock_);
    errorColumn->addWidget(tryAgain_);
    column_->addWidget(errorBlock_);
    // This stretch has to stay last in the column: refresh() inserts the empty state at count() -
    // 1, just before it, and a widget added after it would shift that place.
    column_->addStretch(1);
    scroll->setWidget(readableWidth(content, MiniDesignPageLayout::collection));
    makeSeeThrough(scroll);
    outer->addWidget(scroll, 1);

    connect(search_, &QLineEdit::textChanged, model_, &FilesStore::setQuery);
    connect(model_, &FilesStore::changed, this, &NativeFilesView::refresh);
    if (session) {
        connect(session, &FilesSession::accountChanged, this, [this] {
            // The open detail belongs to the former account, so it closes before the store is
            // reset. The cards come last, so the loop walks whatever tiles are there after the
            // reset.
            closeDetail();
            model_->resetForAccount();
            // FileTile declares no Q_OBJECT, so qobject_cast can't be used on it. Tiles of
            // unfinished files have no card and are skipped.
            for (QWidget* tile : tiles_)
                if (auto* fileTile = dynamic_cast<FileTile*>(tile); fileTile && fileTile->card())
                    fileTile->card()->refreshKey();
        });
        connect(session, &FilesSession::assistantRenamed, this, [this] {
            shownKeys_.clear();
            rebuildGrid();
        });
    }
    refresh();
}

QAbstractButton* NativeFilesView::filterChip(const QString& label) const
{
    for (QAbstractButton* chip : chips_)
        if (chip->text() == label)
            return chip;
    return nullptr;
}

// A row of n tiles has n - 1 gaps, so adding one gap to the width lets a plain division count the
// tiles. Were tiles 150 wide and gaps 10, a width of 470 would give 480 / 160 = 3, and 469 would
// give 2. A host not yet laid out counts as one tile wide, so the result is at least 1 and
// rebuildGrid() can divide by it.
int NativeFilesView::columns() const
{
    const int width = std::max(gridHost_->width(), FilesStyle::tileMinimum);
    return std::max(1, (width + FilesStyle::gridSpacing) / (FilesStyle::tileMinimum + FilesStyle::gridSpacing));
}

void NativeFilesView::rebuildGrid()
{
    const std::vector<NativeRetainedFile>& files = model_->visibleFiles();
    std::vector<QString> keys;
    keys.reserve(files.size());
    for (const NativeRetainedFile& file : files)
        keys.push_back(file.key());
    const int columnCount = columns();
    // Tiles survive a refresh that changes neither the files nor the columns, and so do the
    // thumbnails their cards hold.
    if (keys == shownKeys_ && columnCount == shownColumns_)
        return;
    // A following page only adds tiles; anything else rebuilds the grid.
    const bool appended = columnCount == shownColumns_ && keys.size() >= shownKeys_.size()
                          && std::equal(shownKeys_.begin(), shownKeys_.end(), keys.begin());
    if (!appended) {
        // Deleting a widget also takes it out of the grid layout, so no removeWidget() is needed.
        // tiles_ has to be emptied with it, or it would hold dangling pointers.
        qDeleteAll(tiles_);
        tiles_.clear();
        shownKeys_.clear();
    }
    const QString assistant = session_ ? session_->assistantName() : QStringLiteral("Quibb");
    // Starts after the tiles that were kept: with two shown and a third file added, only index 2
    // is built. In three columns, index 4 lands in row 1, column 1.
    for (size_t i = shownKeys_.size(); i < files.size(); ++i) {
        // A copy, since the click handler outlives this pass while the store's list may change.
        const NativeRetainedFile file = files[i];
        auto* tile = new FileTile(file, session_, NativeFilesRules::subtitle(file, assistant), gridHost_);
        connect(tile, &QAbstractButton::clicked, this, [this, file] { openDetail(file); });
        grid_->addWidget(tile, int(i) / columnCount, int(i) % columnCount, Qt::AlignTop);
        tiles_.append(tile);
    }
    for (int c = 0; c < columnCount; ++c)
        grid_->setColumnStretch(c, 1);
    shownKeys_ = keys;
    shownColumns_ = columnCount;
}

void NativeFilesView::refresh()
{
    const bool hasVisible = !model_->visibleFiles().empty();
    for (QAbstractButton* chip : chips_)
        chip->setChecked(chip->text() == model_->filter());
    header_->setText(model_->header());
    header_->setVisible(hasVisible);
    gridHost_->setVisible(hasVisible);
    caption_->setVisible(hasVisible);
    rebuildGrid();
    // Both rows look at files(), not visibleFiles(): a reload behind a filter that matches nothing
    // shows the small refreshing row, and the large placeholder appears only while no file is held
    // at all.
    refreshing_->setVisible(model_->loading() && !model_->files().empty());
    placeholder_->setVisible(model_->loading() && model_->files().empty());
    loadMore_->setVisible(model_->cursor().has_value());
    loadMore_->setBusy(model_->loadingMore());
    errorBlock_->setVisible(model_->error().has_value());
    // Off while loading, so a second press can't ask for another reload.
    tryAgain_->setEnabled(!model_->loading());

    const auto emptyState = model_->emptyState();
    const QString wanted = emptyState ? emptyState->first : QString();
    // The widget is kept while its title stays the same, so repeated refreshes don't recreate it.
    // With no empty_ yet, the delete below acts on null and does nothing.
    if (!empty_ || empty_->property("title").toString() != wanted) {
        delete empty_;
        empty_ = nullptr;
        if (emptyState) {
            empty_ = new MiniDesignEmpty(QStringLiteral("folder"), emptyState->first, emptyState->second, std::nullopt,
                                         MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold));
            empty_->setProperty("title", emptyState->first);
            column_->insertWidget(column_->count() - 1, empty_);
        }
    }
    // The local session is the load recorder, not session_. This runs on every refresh that finds
    // an outcome, so the recorder can be given the same one repeatedly.
    if (const auto outcome = model_->outcome())
        if (MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this))
            session->record(*outcome);
}

void NativeFilesView::openDetail(const NativeRetainedFile& file)
{
    // At most one detail is open. Closing the old one may tell the store that the list is back,
    // which the disappear() at the end of this method reverses.
    closeDetail();
    // A page of the reader's width over the library. Inside a navigation stack its one back control goes
    // back to the library and says so, and the bar names the page; elsewhere the page has its own.
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    // The callbacks are handed to another object, so they hold a guarded pointer and check it
    // before use instead of relying on the view still being there.
    QPointer<NativeFilesView> self(this);
    detail_ = new NativeFileDetailView(
        session_->detail(file, nullptr), session_, onAsk_,
        [self] {
            if (self)
                emit self->refreshWanted();
        },
        [self] {
            // Queued, because the call comes from inside the detail: control returns there before
            // its page is closed.
            if (self)
                QMetaObject::invokeMethod(self, &NativeFilesView::closeDetail, Qt::QueuedConnection);
        },
        page);
    // Passed on once, at opening; a later setPresented() reaches the next detail, not this one.
    if (presented_)
        detail_->setPresented(presented_);
    // The page's column keeps the margins.
    detail_->layout()->setContentsMargins(0, 0, 0, 0);
    if (NavigationStack* navigation = NavigationStack::of(this)) {
        navigation->setInnerPage(this, {.back = [this] { closeDetail(); }, .backTo = libraryTitle});
    } else {
        auto* back = kitBackButton(libraryTitle, page);
        page->column()->addWidget(back, 0, Qt::AlignLeft);
        connect(back, &QAbstractButton::clicked, this, &NativeFilesView::closeDetail);
    }
    page->column()->addWidget(detail_, 1);
    setWindowTitle(QStringLiteral("File"));
    detailPage_ = page;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    model_->disappear();
}

void NativeFilesView::closeDetail()
{
    // Does nothing without an open page, which openDetail() and the account change rely on.
    if (!detailPage_)
        return;
    if (NavigationStack* navigation = NavigationStack::of(this))
        navigation->clearInnerPage(this);
    setWindowTitle(libraryTitle);
    pages_->setCurrentWidget(list_);
    // The page's own back button can be the caller, so deleting the page at once would destroy a
    // button still emitting clicked. The pointers are cleared now all the same, so that
    // showEvent() and the next openDetail() already see no detail.
    detailPage_->deleteLater();
    detailPage_ = nullptr;
    detail_ = nullptr;
    // Coming back from a file's detail loads the list again.
    if (isVisible())
        model_->appear();
}

void NativeFilesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With a detail open the list is covered; closeDetail() calls appear() for it later.
    if (!detailPage_)
        model_->appear();
}

void NativeFilesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent with or without a detail open, so the store can hear disappear() twice in a row: once
    // from openDetail() and once from here.
    model_->disappear();
}

void NativeFilesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width decides the number of columns; while that number and the files stay the same,
    // rebuildGrid() returns early.
    rebuildGrid();
}

void NativeFilesView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    WatercolorCanvas::paint(p, rect(), true, Theme::traits());
}

} // namespace tessary
