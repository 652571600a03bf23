/*
 * Builds the page for one Google library or Drive folder and keeps it in step with its store. The
 * constructor creates the widgets once; after that the store's changed signal runs render(), which
 * sets visibility and text from the store's state, while row changes go straight to the list
 * model. User input travels the other way, to the screen or the store, and comes back as a new
 * render. Folders, readers and the link sheet are pushed onto the page stack, and leaves_
 * remembers what to run when the stack drops below them. Pointers to pushed pages are set or
 * cleared before the store is told, because that can re-enter render().
 */
#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include "Tessary/features/google/GoogleFileScreens.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/features/google/ui/files/GoogleOpenLinkView.h"
#include "Tessary/features/google/ui/GoogleScreenParts.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/NativeMiniAppReopenRefresh.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

QFont blockTitleFont()
{
    return MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold);
}

// Position is the link between a label and its filter: chip i shows chipLabels[i], has id i in the
// button group and selects GoogleFileLibraryStore::filters[i]. A new or moved label needs the same
// change in that list and in the loop's bound of 4.
const QString chipLabels[] = {QStringLiteral("All types"), QStringLiteral("Folders"), QStringLiteral("Documents"),
                              QStringLiteral("Images")};

} // namespace

// ---- library ----

GoogleFileLibraryView::GoogleFileLibraryView(GoogleFileLibraryScreen* screen, MiniAppPageStack* navigation,
                                             QWidget* parent)
    : QWidget(parent), screen_(*screen), context_(screen->context()), model_(screen->store())
{
    // The view takes ownership here, so the screen_ reference, and the callbacks below that go
    // through it, can rely on the screen as long as the view is in use.
    screen->setParent(this);
    const NativeGoogleFileKind kind = model_.kind();
    setNavigation(navigation);
    const bool drive = kind == NativeGoogleFileKind::drive;
    QVBoxLayout* layout = listColumnLayout(this);

    auto* bar = new QHBoxLayout;
    // A folder page is titled with the folder's name; a library's top page has no folder name and
    // falls back to the title of its kind.
    title_ = textLabel(model_.folderName().value_or(NativeGoogleFileKinds::title(kind)), TextStyle::title2, this);
    // The stack's bar names the page as its heading does.
    setWindowTitle(title_->text());
    bar->addWidget(title_, 1);
    options_ = new QToolButton(this);
    setSymbolIcon(options_, QStringLiteral("ellipsis"), Palette::primaryText(), 15);
    options_->setAutoRaise(true);
    options_->setAccessibleName(QStringLiteral("File options"));
    // The button has no action of its own, so a press opens the menu at once.
    options_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(options_);
    refreshAction_ = menu->addAction(QStringLiteral("Refresh files"), this, [this] { screen_.refreshFiles(); });
    menu->addAction(QStringLiteral("Manage Google access"), this, [this] {
        // Calling an empty std::function throws, and the host may leave onManage unset, so each
        // use of it tests it first.
        if (context_.onManage)
            context_.onManage();
    });
    options_->setMenu(menu);
    bar->addWidget(options_);
    openLink_ = new QPushButton(QStringLiteral("Open by link"), this);
    connect(openLink_, &QAbstractButton::clicked, this, &GoogleFileLibraryView::presentOpenLink);
    bar->addWidget(openLink_);
    layout->addLayout(bar);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search file names"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setSearch(text); });
    layout->addWidget(search_);

    email_ = textLabel(QString(), TextStyle::caption, this, true);
    layout->addWidget(email_);

    const QString symbol = NativeGoogleFileKinds::symbol(kind);
    // The blocks for no service, no connection and no Drive access are built up front and take no
    // space while hidden; render() picks which one is shown from the store's state.
    unavailableBlock_ = new QWidget(this);
    {
        auto* block = new QVBoxLayout(unavailableBlock_);
        block->setSpacing(16);
        unavailable_ = new MiniDesignEmpty(symbol, model_.unavailableTitle(),
                                           QStringLiteral("This service isn’t available for your account yet."),
                                           std::nullopt, blockTitleFont(), unavailableBlock_);
        block->addWidget(unavailable_);
        block->addWidget(new MiniDesignAction(
            QStringLiteral("Check again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.refreshFiles(); }, unavailableBlock_));
    }
    layout->addWidget(unavailableBlock_);
    connectBlockHolder_ = new QWidget(this);
    {
        auto* block = new QVBoxLayout(connectBlockHolder_);
        block->setSpacing(16);
        connect_ = new MiniDesignEmpty(symbol, model_.connectTitle(),
                                       QStringLiteral("Review your Google connection to restore access to your files."),
                                       std::nullopt, blockTitleFont(), connectBlockHolder_);
        block->addWidget(connect_);
        block->addWidget(new MiniDesignAction(
            QStringLiteral("Manage Google connection"), std::nullopt, MiniDesignActionKind::primary, false,
            std::nullopt, std::nullopt,
            [this] {
                if (context_.onManage)
                    context_.onManage();
            },
            connectBlockHolder_));
    }
    layout->addWidget(connectBlockHolder_);
    missingDriveBlock_ = new QWidget(this);
    {
        auto* block = new QVBoxLayout(missingDriveBlock_);
        missingDrive_ = textLabel(model_.missingDriveMessage(), TextStyle::body, missingDriveBlock_);
        block->addWidget(missingDrive_);
        auto* manage = new QPushButton(QStringLiteral("Manage Google access"), missingDriveBlock_);
        connect(manage, &QPushButton::clicked, this, [this] {
            if (context_.onManage)
                context_.onManage();
        });
        block->addWidget(manage, 0, Qt::AlignLeft);
    }
    layout->addWidget(missingDriveBlock_);

    filterRow_ = new QWidget(this);
    // A button group is exclusive by default, so checking one chip unchecks the one before it. The
    // ids given below are indexes into the store's filters.
    filters_ = new QButtonGroup(this);
    {
        auto* row = paddedRow(filterRow_, {0, 4, 0, 4}, 8);
        for (int i = 0; i < 4; ++i) {
            auto* chip = new QPushButton(chipLabels[i], filterRow_);
            chip->setCheckable(true);
            chip->setFont(MiniDesignText::font(TextStyle::subheadline));
            chip->setChecked(GoogleFileLibraryStore::filters[i] == model_.filter());
            filters_->addButton(chip, i);
            row->addWidget(chip);
        }
        row->addStretch(1);
        // idClicked comes from a click and not from setChecked(), so render() can check a chip to
        // match the store without sending the filter back to it.
        connect(filters_, &QButtonGroup::idClicked, this,
                [this](int id) { model_.setFilter(GoogleFileLibraryStore::filters[id]); });
    }
    filterRow_->setVisible(drive);
    layout->addWidget(filterRow_);

    skeleton_ = new NativeGoogleFilesSkeleton(this);
    layout->addWidget(skeleton_);

    // The list model reads the store's rows in place rather than keeping its own files. For Drive,
    // the first argument splits them into a folders and a files section.
    listModel_ = new GoogleFileListRows(drive, model_.rows(), this);
    connect(&model_, &RowsNotifier::rowsChanged, listModel_, &GoogleFileListRows::follow);
    list_ = new QListView(this);
    onPage(list_);
    list_->setModel(listModel_);
    list_->setItemDelegate(googleFilePainter(list_));
    // Section headers and file rows differ in height, so the view has to ask the delegate for the
    // size of each row.
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows take the list's width.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // Scrolling is one of two triggers for the next page; the other is the call that render()
    // queues, which covers a list too short to scroll.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &GoogleFileLibraryView::loadMoreAtEnd);
    // A new listing starts at its top, not where the last one was left.
    connect(listModel_, &QAbstractItemModel::modelReset, list_, [this] { list_->verticalScrollBar()->setValue(0); });
    // The stretch of 1 gives the list the spare height while it is shown. When it is hidden, the
    // zero-stretch spacer at the end can take that height and keep the blocks at the top.
    layout->addWidget(list_, 1);

    empty_ =
        new MiniDesignEmpty(symbol, model_.emptyTitle(), model_.emptyMessage(), std::nullopt, blockTitleFont(), this);
    layout->addWidget(empty_);
    incomplete_ = textLabel(QStringLiteral("Google returned partial search results. Refine your search."),
                            TextStyle::footnote, this, true);
    layout->addWidget(incomplete_);
    sample_ = textLabel(QStringLiteral("Sample data"), TextStyle::footnote, this, true);
    layout->addWidget(sample_);
    loadingMore_ = textLabel(QStringLiteral("Loading more files…"), TextStyle::footnote, this, true);
    layout->addWidget(loadingMore_);
    updating_ = textLabel(QStringLiteral("Updating files"), TextStyle::footnote, this, true);
    layout->addWidget(updating_);
    failure_ = new NativeGoogleFilesFailure([this] { screen_.retry(); },
                                            [this] {
                                                if (context_.onManage)
                                                    context_.onManage();
                                            },
                                            this);
    layout->addWidget(failure_);
    layout->addStretch(0);

    connect(&model_, &ChangeNotifier::changed, this, &GoogleFileLibraryView::render);
    // Shown again in its session: the first page loads at once.
    NativeMiniAppReopenRefresh::attach(this, [this](const CancellationToken& cancel) { screen_.readAgain(cancel); });
    // The signal reports later changes only, so the state the store already has must be drawn once
    // by hand.
    render();
}

void GoogleFileLibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored. They
    // do not mean that the page was entered, so the screen hears only of shows made by the
    // application itself.
    if (!event->spontaneous())
        screen_.appear();
}

void GoogleFileLibraryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The same rule as in showEvent() keeps the screen's appear() and disappear() calls in pairs:
    // minimising the window does not count as leaving the page.
    if (!event->spontaneous())
        screen_.disappear();
}

void GoogleFileLibraryView::keyPressEvent(QKeyEvent* event)
{
    // The key is used up here; other keys go to the base class, which passes on what it does not
    // handle.
    if (event->matches(QKeySequence::Refresh)) {
        reload();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GoogleFileLibraryView::reload()
{
    screen_.readAgain();
}

// Sets every state-dependent widget anew from the store, so it can run at any time and any number
// of times. It also opens and closes pages, which can call it again before it has finished.
void GoogleFileLibraryView::render()
{
    using Block = GoogleFileLibraryStore::Block;
    const Block block = model_.block();
    const bool browsing = block == Block::browsing;
    // Rows need all three: the browsing block, access to browse and a listing that belongs to the
    // present request. With browsing but no access, the missing-access block is shown and the list
    // is hidden.
    const bool listing = browsing && model_.canBrowse() && model_.listingCurrent();
    const auto& connection = model_.connection();

    email_->setVisible(connection && connection->email);
    email_->setText(connection ? connection->email.value_or(QString()) : QString());
    unavailableBlock_->setVisible(block == Block::unavailable);
    unavailable_->titleView()->setText(model_.unavailableTitle());
    connectBlockHolder_->setVisible(block == Block::connect);
    connect_->titleView()->setText(model_.connectTitle());
    missingDriveBlock_->setVisible(browsing && !model_.canBrowse());
    filterRow_->setVisible(model_.kind() == NativeGoogleFileKind::drive && browsing);
    // A filter missing from the list gives index -1, which no chip has as its id, so the lookup
    // returns null and the chips stay as they are.
    if (QAbstractButton* chip = filters_->button(int(GoogleFileLibraryStore::filters.indexOf(model_.filter()))))
        chip->setChecked(true);
    skeleton_->setVisible(model_.showsSkeleton());

    refreshAction_->setEnabled(!model_.loading());
    // Opening by link is offered for Docs and Sheets, and then only with access to that kind;
    // Drive and Slides never show the button.
    const bool linkKind = model_.kind() == NativeGoogleFileKind::docs || model_.kind() == NativeGoogleFileKind::sheets;
    openLink_->setVisible(linkKind && model_.hasKindAccess());

    // The rows follow the store's listing while it is the current one.
    listModel_->setFilesHeader(model_.filesHeader());
    // The header text is set before this call, so rows that appear through the reset already have
    // it. An unchanged flag does nothing, which keeps the scroll position across ordinary renders.
    listModel_->setListing(listing);
    list_->setVisible(listing);

    const auto& page = model_.page();
    empty_->setVisible(listing && model_.showsEmpty());
    empty_->titleView()->setText(model_.emptyTitle());
    empty_->messageView()->setText(model_.emptyMessage());
    // Both the page and its flag may be absent, and an absent flag counts as false.
    incomplete_->setVisible(listing && page && page->incompleteSearch.value_or(false));
    sample_->setVisible(listing && page && page->sample.value_or(false));
    // This label is more than a notice: it is visible while there is a token for a further page,
    // and loadMoreAtEnd() uses that visibility as its condition.
    loadingMore_->setVisible(listing && model_.moreToken().has_value());
    updating_->setVisible(model_.showsUpdating());
    failure_->setVisible(model_.showsFailure());
    failure_->setMessage(model_.error().value_or(QString()));

    // The sheet and the reader follow the model: a link opened closes the sheet and opens the
    // reader; losing access closes both.
    const auto showing = [this](const QPointer<QWidget>& page) {
        // True when the page is the top of the stack or sits inside the top widget. A missing
        // stack or a page already deleted gives false, so no pop follows.
        QWidget* top = navigation_ ? navigation_->top() : nullptr;
        return page && top && (top == page || top->isAncestorOf(page));
    };
    // The position is read before the pointer is cleared, and the pointer is cleared before the
    // pop. Popping runs left(), whose callback can bring render() back here, and a pointer still
    // set could then pop a second page.
    if (!model_.openLink() && openLinkSheet_) {
        const bool top = showing(openLinkSheet_);
        openLinkSheet_ = nullptr;
        if (top)
            navigation_->pop();
    }
    // This comes after the sheet is closed, so a reader opened by link lies on the library and not
    // on the sheet. The reader_ test keeps a render with an unchanged selection from pushing it
    // twice.
    if (model_.selection() && !reader_)
        openReader(*model_.selection());
    // pop() removes whatever is on top, so it is called only if the reader is there. If the user
    // has already gone back, reader_ is null and nothing is popped.
    if (!model_.selection() && showing(reader_)) {
        reader_ = nullptr;
        navigation_->pop();
    }

    // The mini app hears of each new outcome of its load.
    const auto outcome = model_.outcome();
    // Comparing with the last reported value records an outcome once, however often render() runs.
    // An empty outcome is remembered too, so the same outcome before and after an empty one is
    // recorded twice.
    if (outcome != reported_) {
        reported_ = outcome;
        if (outcome)
            if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(this))
                recorder->record(*outcome);
    }

    // The load-more row at the end asks once the list has laid out.
    QMetaObject::invokeMethod(this, &GoogleFileLibraryView::loadMoreAtEnd, Qt::QueuedConnection);
}

void GoogleFileLibraryView::loadMoreAtEnd()
{
    // A list that fits its viewport has value 0 and maximum 0, which counts as being at the end,
    // so further pages are requested until the rows fill the view. The visibility test stops this
    // while another page covers the library.
    const QScrollBar* bar = list_->verticalScrollBar();
    if (isVisible() && loadingMore_->isVisible() && bar->value() == bar->maximum())
        screen_.more();
}

void GoogleFileLibraryView::open(int row)
{
    // Section headers and rows out of range have no file, so a click on them ends here.
    const NativeGoogleFile* file = listModel_->file(row);
    if (!file || !navigation_)
        return;
    // In Drive the store's selection is not used: a folder becomes another library on the same
    // stack and a file gets its reader, with nothing to undo on the way back. The other kinds
    // record the open file as the selection.
    if (model_.kind() == NativeGoogleFileKind::drive) {
        if (file->isFolder()) {
            push(new GoogleFileLibraryView(screen_.openFolder(*file), navigation_));
            return;
        }
        push(screen_.openReader(NativeGoogleFileKind::drive, file->id));
        return;
    }
    openReader(file->id);
}

void GoogleFileLibraryView::openReader(const QString& id)
{
    if (!navigation_)
        return;
    QPointer<GoogleFileLibraryView> self(this);
    // reader_ has to be set before setSelection() below. That call can run render(), which would
    // see a selection without a reader and open another one.
    reader_ = screen_.openReader(model_.kind(), id);
    push(reader_, [self] {
        if (!self)
            return;
        // Cleared before the selection, so that the render which follows finds no reader to pop;
        // the user has already left it.
        self->reader_ = nullptr;
        self->model_.setSelection(std::nullopt);
    });
    model_.setSelection(id);
}

void GoogleFileLibraryView::presentOpenLink()
{
    // Without a rule of its own, the sheet follows the mini app's session: nothing is raised while it is hidden.
    const NativeMiniAppSession* session = NativeMiniAppSession::of(this);
    // The host's own rule wins if there is one. Otherwise a view outside any session counts as
    // presented, and one inside follows the session.
    const bool presented = context_.presented ? context_.presented() : (!session || session->isPresented());
    model_.setOpenLink(true, presented);
    // The store may refuse the request, so its answer is read back. A sheet already open or a
    // missing stack also ends it here.
    if (!model_.openLink() || openLinkSheet_ || !navigation_)
        return;
    QPointer<GoogleFileLibraryView> self(this);
    // The sheet does not close itself: its callbacks change the store, and render() then pops the
    // page. The QPointer makes them do nothing once the library is gone.
    auto* sheet = new GoogleOpenLinkView(
        model_.kind(),
        [self](const QString& id) {
            if (self)
                self->screen_.openByLink(id);
        },
        [self] {
            if (self)
                self->model_.setOpenLink(false);
        });
    openLinkSheet_ = sheet;
    // Going back from the sheet must clear the request in the store as well, or the next render
    // would still count it as open.
    push(sheet, [self] {
        if (self)
            self->model_.setOpenLink(false);
    });
}

void GoogleFileLibraryView::setNavigation(MiniAppPageStack* navigation)
{
    // With a null stack the page still lists files, but open(), openReader() and presentOpenLink()
    // return before they push anything.
    navigation_ = navigation;
    if (navigation)
        connect(navigation, &MiniAppPageStack::topChanged, this, &GoogleFileLibraryView::left);
}

void GoogleFileLibraryView::push(QWidget* page, std::function<void()> onLeave)
{
    // Callers check navigation_ first; this method does not. The depth is read after the push and
    // so includes the page: from depth 1, a reader is stored with 2, and its callback runs when
    // the depth falls back to 1.
    navigation_->push(page, page->windowTitle());
    if (onLeave)
        leaves_.emplace_back(navigation_->depth(), std::move(onLeave));
}

void GoogleFileLibraryView::left()
{
    // The newest entry is the deepest, so checking from the back is enough. A jump from depth 4 to
    // 1 runs the callbacks for 4, 3 and 2 in that order, while a push to a greater depth runs
    // none.
    while (!leaves_.empty() && leaves_.back().first > navigation_->depth()) {
        // The entry is moved out and removed before it is called, because the callback can lead to
        // another push or pop that changes leaves_.
        const auto leave = std::move(leaves_.back().second);
        leaves_.pop_back();
        leave();
    }
}

} // namespace tessary
