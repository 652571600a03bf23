/*
 * Builds the voice picker's sheet and keeps its widgets in step with the store, which holds the
 * page, search, filters and pending choice. Clicks and edits go to the store; its changed signal
 * leads to sync(), which rewrites the widgets and has VoiceRows copy the current page's voices
 * afresh. The list draws from that copy through item roles, and a click on it is split between
 * selecting the voice and playing its sample. "Done" hands the pending preferences to the caller's
 * callback before the sheet is accepted. A sample is stopped when the sheet hides or is destroyed.
 */
#include "Tessary/features/settings/ui/AssistantVoiceSelectionView.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

using Page = AssistantVoiceSelectionStore::Destination;

namespace {
// Must hold both lines of paintVoiceRow: the title takes 8 to 30 and the details 30 to 48, which
// leaves 8 pixels below.
constexpr int rowHeight = 56;
constexpr int previewSide = 32;
enum Role { chosenRole = Qt::UserRole + 1, detailsRole, previewRole, playingRole };

// The preview button's square, in the coordinates of the row passed in. Painting and the click
// test both call this with the full row rectangle, so the picture and its clickable area stay
// together. For a row at 0,0 of 400 by 56, right() is 399 and the centre's y is 27, which puts the
// square at x 359, y 11.
QRect previewRect(const QRect& row)
{
    return QRect(row.right() - previewSide - 8, row.center().y() - previewSide / 2, previewSide, previewSide);
}
} // namespace

// The rows of the current page, as the list draws them.
class VoiceRows : public QAbstractListModel {
public:
    explicit VoiceRows(AssistantVoiceSelectionStore* model, QObject* parent) : QAbstractListModel(parent), model_(model)
    {
    }

    // Takes the store's current page and its rows.
    void showCurrentPage()
    {
        // The page and its voices change together inside one reset, so the view drops its old
        // indexes and page() names the page these voices came from.
        beginResetModel();
        page_ = model_->currentPage();
        voices_ = model_->rows(page_);
        endResetModel();
    }
    // No range check here: clickRow and clickPreview compare the row with rowCount() first.
    const AssistantVoice& voice(int row) const { return voices_[size_t(row)]; }
    Page page() const { return page_; }
    // A valid parent has no children, which keeps the list flat.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(voices_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(voices_.size()))
            return {};
        const AssistantVoice& v = voices_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole: return AssistantVoiceSelectionStore::rowTitle(v);
        case detailsRole: return AssistantVoiceSelectionStore::rowDetails(v).value_or(QString());
        // Asked with the copied page, since the same voice may be chosen for one setting and not
        // for another.
        case chosenRole: return model_->isChosen(v, page_);
        // Tells just whether there is a sample; the address itself is looked up again in
        // clickPreview.
        case previewRole: return AssistantVoiceSelectionStore::previewURL(v).has_value();
        case playingRole: return model_->playing() == std::optional<QString>(v.id);
        case Qt::AccessibleTextRole: return AssistantVoiceSelectionStore::rowTitle(v);
        default: return {};
        }
    }

private:
    AssistantVoiceSelectionStore* model_;
    Page page_ = Page::common;
    std::vector<AssistantVoice> voices_;
};

namespace {

// The same height for each row, which setUniformItemSizes below relies on.
QSize voiceRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    return QSize(200, rowHeight);
}

// A voice's row; its preview button greyed while previews cannot play.
void paintVoiceRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   bool previewsEnabled)
{
    // Text and separator keep 12 pixels from both sides. The preview square is taken from
    // option.rect instead, because the click test knows the row without this inset.
    const QRect r = option.rect.adjusted(12, 0, -12, 0);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Palette::separator().current());
    const QString details = index.data(detailsRole).toString();
    painter->setPen(Palette::primaryText().current());
    painter->setFont(MiniDesignText::font(TextStyle::body));
    // Where the text ends, leaving room for the checkmark and the preview button. In a row 400
    // wide, r ends at 387 and the text at 315; the checkmark covers 319 to 339 and the button
    // starts at 359.
    const int right = r.right() - previewSide - 40;
    // Without details the title is centred over the full height; with them it moves into a 22
    // pixel line at the top.
    const QRect titleBox(r.left(), r.top() + (details.isEmpty() ? 0 : 8), right - r.left(),
                         details.isEmpty() ? r.height() : 22);
    painter->drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, titleBox.width()));
    if (!details.isEmpty()) {
        painter->setPen(Palette::secondaryText().current());
        painter->setFont(MiniDesignText::font(TextStyle::caption));
        painter->drawText(QRect(r.left(), r.top() + 30, right - r.left(), 18), Qt::AlignLeft | Qt::TextSingleLine,
                          details);
    }
    if (index.data(chosenRole).toBool())
        SystemSymbol::paint(*painter, QRectF(right + 4, r.center().y() - 10, 20, 20), QStringLiteral("checkmark"),
                            Palette::accent().current(), 15, true);
    if (index.data(previewRole).toBool()) {
        QColor ink = Palette::accent().current();
        if (!previewsEnabled)
            ink.setAlphaF(0.35);
        SystemSymbol::paint(
            *painter, previewRect(option.rect),
            index.data(playingRole).toBool() ? QStringLiteral("stop.circle") : QStringLiteral("play.circle"), ink, 22);
    }
}

// A text button for the links between pages. It belongs to `parent`, and may start with no text
// when sync() supplies it.
QAbstractButton* linkButton(const QString& text, QWidget* parent)
{
    auto* button = new KitTextButton(text, QFont(), 0, 0, parent);
    button->setInk(Palette::primaryText());
    button->setPadding(QMargins(4, 10, 4, 10));
    // The whole row takes the click.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace

AssistantVoiceSelectionView::AssistantVoiceSelectionView(AssistantVoiceSelectionStore* model,
                                                         std::function<void()> retry,
                                                         std::function<void(const AssistantPreferences&)> apply,
                                                         QWidget* parent)
    : KitSheet(parent, QSize(560, 640)), model_(model), retryAction_(std::move(retry)), apply_(std::move(apply))
{
    // The store becomes a child of the sheet and is deleted with it, so the caller must not delete
    // it or share it with something that outlives the sheet.
    model_->setParent(this);
    setWindowTitle(QStringLiteral("Voice"));
    setModal(true);
    // The sheet's bar: "Cancel" on the first page, "Back" in its place on the others, "Done" at the trailing edge.
    cancel_ = wayOut();
    // Shares the leading edge with "Cancel"; sync() shows one of the two.
    back_ = kitBackButton(QStringLiteral("Back"));
    bar()->setLeading(back_);
    title_ = bar()->titleView();
    done_ = setConfirm(QStringLiteral("Done"));

    auto* body = new QWidget(this);
    auto* column = paddedColumn(body, {16, 8, 16, 16}, 10);

    errorBox_ = new QWidget(body);
    auto* errorColumn = new QVBoxLayout(errorBox_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorText_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body), Palette::secondaryText(), errorBox_);
    errorText_->setWordWrap(true);
    retry_ = new QPushButton(QStringLiteral("Retry voices"), errorBox_);
    errorColumn->addWidget(errorText_);
    errorColumn->addWidget(retry_, 0, Qt::AlignLeft);
    column->addWidget(errorBox_);

    filters_ = new QWidget(body);
    auto* filterRow = new QHBoxLayout(filters_);
    filterRow->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(filters_);
    search_->setPlaceholderText(QStringLiteral("Search voices"));
    search_->setClearButtonEnabled(true);
    accent_ = new QComboBox(filters_);
    accent_->setAccessibleName(QStringLiteral("Accent"));
    gender_ = new QComboBox(filters_);
    gender_->setAccessibleName(QStringLiteral("Gender"));
    filterRow->addWidget(search_, 1);
    filterRow->addWidget(accent_);
    filterRow->addWidget(gender_);
    column->addWidget(filters_);

    rows_ = new VoiceRows(model_, this);
    list_ = new QListView(body);
    list_->setModel(rows_);
    // The store is asked at each painting, so the buttons' shade follows previewsEnabled() without
    // being kept in the rows.
    auto paintRow = [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
        paintVoiceRow(painter, option, index, model_->previewsEnabled());
    };
    list_->setItemDelegate(new KitRowPainter(voiceRowSize, std::move(paintRow), list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // The choice is drawn from chosenRole, so the view's own selection would be a second,
    // conflicting mark. Clicks are still reported.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    makeSeeThrough(list_);
    column->addWidget(list_, 1);
    footer_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), body);
    footer_->setWordWrap(true);
    column->addWidget(footer_);

    moreBox_ = new QWidget(body);
    auto* moreColumn = new QVBoxLayout(moreBox_);
    moreColumn->setContentsMargins(0, 0, 0, 0);
    // Both links get their text in sync(), as it includes the names of the voices now chosen.
    liveLink_ = linkButton(QString(), moreBox_);
    callLink_ = linkButton(QString(), moreBox_);
    moreColumn->addWidget(liveLink_);
    moreColumn->addWidget(callLink_);
    moreColumn->addWidget(new MiniDesignLabel(QStringLiteral("Choose a voice for each setting."),
                                              MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(),
                                              moreBox_));
    commonLink_ = linkButton(QStringLiteral("Back to common voices"), moreBox_);
    moreColumn->addWidget(commonLink_);
    moreColumn->addStretch(1);
    column->addWidget(moreBox_, 1);

    more_ = linkButton(QStringLiteral("See more voices"), body);
    column->addWidget(more_);
    moreFooter_ = new MiniDesignLabel(QStringLiteral("If you’re happy to use different voices for Live and calls."),
                                      MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), body);
    column->addWidget(moreFooter_);
    sampleError_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), body);
    column->addWidget(sampleError_);
    setContent(readableWidth(body, MiniDesignPageLayout::form), Content::fills);

    connect(cancel_, &QAbstractButton::clicked, model_, &AssistantVoiceSelectionStore::cancel);
    connect(back_, &QAbstractButton::clicked, model_, &AssistantVoiceSelectionStore::pop);
    // The sheet stays open when done() refuses. Otherwise the pending preferences are handed over
    // first, and then the sheet is accepted.
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (!model_->done())
            return;
        if (apply_)
            apply_(model_->pending());
        accept();
    });
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (retryAction_)
            retryAction_();
    });
    // textEdited reports typing but not setText, so sync() can write the field without calling the
    // store again.
    connect(search_, &QLineEdit::textEdited, model_, &AssistantVoiceSelectionStore::setSearch);
    // activated comes from the user's choice alone, so refilling the box in sync() doesn't set the
    // filter. The store gets the item's data, not the label shown.
    connect(accent_, &QComboBox::activated, this,
            [this](int i) { model_->setAccent(accent_->itemData(i).toString()); });
    connect(gender_, &QComboBox::activated, this,
            [this](int i) { model_->setGender(gender_->itemData(i).toString()); });
    connect(liveLink_, &QAbstractButton::clicked, this, [this] { model_->push(Page::live); });
    connect(callLink_, &QAbstractButton::clicked, this, [this] { model_->push(Page::call); });
    connect(commonLink_, &QAbstractButton::clicked, this, [this] { model_->push(Page::common); });
    connect(more_, &QAbstractButton::clicked, this, [this] { model_->push(Page::more); });
    // The signal carries the row but not the point, so the cursor's position is read and mapped to
    // the viewport, where visualRect is measured too. On a voice without a sample, a click in that
    // square selects the row.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QPoint at = list_->viewport()->mapFromGlobal(QCursor::pos());
        if (index.data(previewRole).toBool() && previewRect(list_->visualRect(index)).contains(at))
            clickPreview(index.row());
        else
            clickRow(index.row());
    });
    connect(model_, &AssistantVoiceSelectionStore::changed, this, &AssistantVoiceSelectionView::sync);
    // Covers the whole application losing focus; event() covers this window losing it to another.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            model_->sceneBecameInactive();
    });
    sync();
}

// The connections go first, so that a signal sent while the sample stops can't run sync() on a
// view being destroyed. The store is still alive here, as children are deleted later, by the base
// class.
AssistantVoiceSelectionView::~AssistantVoiceSelectionView()
{
    model_->disconnect(this);
    model_->stopPreview();
}

void AssistantVoiceSelectionView::clickRow(int row)
{
    if (row < 0 || row >= rows_->rowCount())
        return;
    // The page comes from the copied rows, so the voice is chosen for the setting under which it
    // was listed.
    model_->select(rows_->voice(row), rows_->page());
}

void AssistantVoiceSelectionView::clickPreview(int row)
{
    if (row < 0 || row >= rows_->rowCount())
        return;
    // A copy, because the rows are replaced whenever the store's change leads to sync().
    const AssistantVoice voice = rows_->voice(row);
    if (const auto url = AssistantVoiceSelectionStore::previewURL(voice))
        model_->togglePreview(voice, *url);
}

void AssistantVoiceSelectionView::hideEvent(QHideEvent* event)
{
    KitSheet::hideEvent(event);
    model_->stopPreview();
}

bool AssistantVoiceSelectionView::event(QEvent* event)
{
    // The store is told, and the event still goes on to the base class.
    if (event->type() == QEvent::WindowDeactivate)
        model_->sceneBecameInactive();
    return KitSheet::event(event);
}

// Rewrites the whole sheet from the store, whatever changed. A call that arrives while one is
// running is dropped, not queued.
void AssistantVoiceSelectionView::sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    const Page page = model_->currentPage();
    title_->setText(model_->title(page));
    cancel_->setVisible(model_->showsCancel());
    back_->setVisible(!model_->showsCancel());
    const std::optional<QString> error = model_->pageError(page);
    errorBox_->setVisible(error.has_value());
    errorText_->setText(error.value_or(QString()));
    const bool listPage = page != Page::more;
    // An error takes the place of the filters, list and footer. Search is offered for Live and
    // calls, accent and gender for calls alone.
    filters_->setVisible(!error && (page == Page::live || page == Page::call));
    accent_->setVisible(page == Page::call);
    gender_->setVisible(page == Page::call);
    // Writing the same text again would move the cursor to the end while the user types in the
    // middle.
    if (search_->text() != model_->search())
        search_->setText(model_->search());
    const auto fill = [](QComboBox* box, const std::vector<AssistantVoiceSelectionStore::Option>& options,
                         const QString& value) {
        box->clear();
        for (const auto& option : options)
            box->addItem(option.label, option.value);
        // findData gives -1 for a value missing from the options, and max turns that into 0, the
        // first option.
        box->setCurrentIndex(std::max(0, box->findData(value)));
    };
    fill(accent_, model_->accentOptions(), model_->accent());
    fill(gender_, model_->genderOptions(), model_->gender());
    // The reset also redraws the checkmark and the play or stop symbol, since the rows send no
    // finer change signals.
    rows_->showCurrentPage();
    list_->setVisible(listPage && !error);
    footer_->setVisible(listPage && !error);
    // The last text also falls to the "more" page, where the footer is hidden.
    footer_->setText(page == Page::common ? QStringLiteral("For Live conversations and calls on your behalf.")
                     : page == Page::live ? QStringLiteral("The voice you hear when you talk with your assistant.")
                                          : QStringLiteral("The voice others hear when your assistant calls for you."));
    moreBox_->setVisible(page == Page::more);
    liveLink_->setText(QStringLiteral("Live conversations — The voice you hear.    ") + model_->moreLiveName());
    callLink_->setText(QStringLiteral("Calls on your behalf — The voice others hear.    ") + model_->moreCallName());
    more_->setVisible(page == Page::common);
    moreFooter_->setVisible(page == Page::common);
    // Shown on whichever page is open, apart from the page's own error.
    sampleError_->setVisible(model_->audioError().has_value());
    sampleError_->setText(model_->audioError().value_or(QString()));
    syncing_ = false;
}

} // namespace tessary
