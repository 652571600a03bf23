/*
 * Presents Notion's pages as one list, either a home in sections or a single collection, and a
 * chosen page as read-only text. NotionPageRows turns the store into rows: sync picks the mode and
 * resets or adjusts the list, follow passes on changes inside a collection, and target says what a
 * chosen row stands for. The list page sends searches, sections, retries and paging to its screen
 * and redraws when the store changes. A database opens outside through an accepted link; another
 * page opens in the reader, which lays out copies of its blocks off the window's thread.
 */
#include "Tessary/features/notes/ui/NativeNotionView.h"

#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/features/notes/ui/NotesBlocks.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReaderText.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextRuns.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

QString lowerTitle(NativeNotionSection section)
{
    return NativeNotionSections::title(section).toLower();
}

const QString unavailableCollection = QStringLiteral("This collection isn’t available for this connection.");

} // namespace

// ---- rows ----

QString NativeNotionRow::title(const NativeNotionPage& page)
{
    return page.title.isEmpty() ? QStringLiteral("Untitled") : page.title;
}

bool NativeNotionRow::isDatabase(const NativeNotionPage& page)
{
    return page.kind == u"database";
}

// The first line that applies wins: a database gets the fixed line even when it has a path, a page
// with both path and edit date shows only the path, and a page with neither gives no value, so its
// row has no second line.
std::optional<QString> NativeNotionRow::subtitle(const NativeNotionPage& page, bool database)
{
    if (database)
        return QStringLiteral("Database · Opens in Notion");
    if (page.path && !page.path->isEmpty())
        return *page.path;
    if (page.edited_at)
        return QStringLiteral("Edited ") + readerDateLabel(page.edited_at, QStringLiteral("Date unavailable"));
    return std::nullopt;
}

// Accepts exactly one grapheme, so a flag or a joined family counts as one though it is several
// code points, while two emoji in a row are refused and give no value.
std::optional<QString> NativeNotionRow::emoji(const std::optional<NativeNotionIcon>& icon)
{
    if (icon && icon->type == u"emoji" && icon->emoji && graphemeCount(*icon->emoji) == 1)
        return icon->emoji;
    return std::nullopt;
}

QString NativeNotionRow::fallbackSymbol(bool database)
{
    return database ? QStringLiteral("tablecells") : QStringLiteral("doc.text");
}

NotionPageRows::NotionPageRows(const NotionPagesStore& model, QObject* parent) : ListRows(parent), model_(model)
{
    // Row changes and general changes arrive by separate signals: follow keeps the rows in step
    // within a collection, and sync decides which kind of list is shown and whether it has a
    // paging row.
    connect(&model_.store(), &RowsNotifier::rowsChanged, this, &NotionPageRows::follow);
    connect(&model_, &ChangeNotifier::changed, this, &NotionPageRows::sync);
}

int NotionPageRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (mode_ == Mode::home)
        return int(home_.size());
    // The paging row is no page and so isn't part of followedCount(): 30 pages with more to come
    // make 31 rows, and the paging row has index 30.
    return mode_ == Mode::collection ? followedCount() + (progress_ ? 1 : 0) : 0;
}

// Lists the sections in the order of NativeNotionSections::all, each under a header. A ready
// section with two pages adds a header and the page rows 0 and 1; one with status error adds
// header, notice and retry; one the home lacks adds header and footnote. A home must be present,
// which sync tests before the call.
void NotionPageRows::buildHome(std::vector<HomeRow>& rows) const
{
    const NativeNotionHome& home = *model_.store().home();
    for (const NativeNotionSection section : NativeNotionSections::all) {
        const auto found = home.sections.find(NativeNotionSections::rawValue(section));
        // Only a ready section gets “View all”. target reads that text back as the sign that the
        // header can be opened, so a header without it leads nowhere.
        const bool ready = found != home.sections.end() && found->second.status == u"ready";
        rows.push_back({Entry::header, section, -1, NativeNotionSections::title(section),
                        ready ? QStringLiteral("View all") : QString()});
        if (found == home.sections.end()) {
            rows.push_back({Entry::footnote, section, -1, unavailableCollection, {}});
            continue;
        }
        const NativeNotionCollection& collection = found->second;
        if (ready && !collection.pages.empty()) {
            // A row keeps the page's index and no pointer; homePage looks the page up at each
            // read.
            for (size_t i = 0; i < collection.pages.size(); ++i)
                rows.push_back({Entry::page, section, int(i), {}, {}});
        } else if (ready) {
            rows.push_back({Entry::footnote,
                            section,
                            -1,
                            section == NativeNotionSection::favorites
                                ? QStringLiteral("Pages you favorite in Notion will appear here.")
                                : QStringLiteral("No pages to show."),
                            {}});
        } else {
            rows.push_back({Entry::notice, section, -1, collection.notice.value_or(unavailableCollection), {}});
            if (collection.status == u"error")
                rows.push_back({Entry::retry, section, -1, QStringLiteral("Retry ") + lowerTitle(section), {}});
        }
    }
}

// Resolves a home row against the store's present home. The rows may be older than that home, so
// section and index are tested again and a page that is gone gives null. Rows that aren't pages
// carry -1 and give null as well.
const NativeNotionPage* NotionPageRows::homePage(const HomeRow& row) const
{
    const auto& home = model_.store().home();
    if (!home || row.page < 0)
        return nullptr;
    const auto found = home->sections.find(NativeNotionSections::rawValue(row.section));
    if (found == home->sections.end() || size_t(row.page) >= found->second.pages.size())
        return nullptr;
    return &found->second.pages[size_t(row.page)];
}

// Applied in another mode, the changes would announce page rows that rowCount doesn't count there.
void NotionPageRows::follow(const std::vector<RowChange>& changes)
{
    // A list that is not shown yet comes in whole when the page shows it.
    if (mode_ == Mode::collection)
        applyRowChanges(changes);
}

// Replaces mode, home rows, paging flag and followed count inside one model reset, so a view
// doesn't read the new mode with the old count. The followed count becomes the size of the
// collection in collection mode and 0 otherwise.
void NotionPageRows::resetTo(Mode mode, std::vector<HomeRow> home, bool progress)
{
    const auto& collection = model_.store().collection();
    beginResetModel();
    mode_ = mode;
    home_ = std::move(home);
    progress_ = progress;
    adoptRows(mode == Mode::collection && collection ? int(collection->pages.size()) : 0);
    endResetModel();
}

// Chooses the mode from the store: an access status empties the list, otherwise a home wins over a
// collection, and with neither the list is empty. A reset happens only when the mode or the home's
// rows change, since it costs the views their selection and persistent indexes.
void NotionPageRows::sync()
{
    const NativeNotionStore& store = model_.store();
    if (store.home() && !store.accessStatus()) {
        std::vector<HomeRow> rows;
        buildHome(rows);
        bool same = mode_ == Mode::home && rows.size() == home_.size();
        for (size_t i = 0; same && i < rows.size(); ++i)
            same = rows[i].entry == home_[i].entry && rows[i].section == home_[i].section
                   && rows[i].page == home_[i].page && rows[i].text == home_[i].text
                   && rows[i].detail == home_[i].detail;
        if (same) {
            // The same rows: only what they show may have changed.
            if (!home_.empty())
                emit dataChanged(index(0), index(int(home_.size()) - 1));
            return;
        }
        resetTo(Mode::home, std::move(rows), false);
        return;
    }
    const auto& collection = store.collection();
    if (!collection || store.accessStatus()) {
        // Without this test, each change of a store with nothing to show would reset a list that
        // is already empty.
        if (mode_ != Mode::none)
            resetTo(Mode::none, {}, false);
        return;
    }
    // The paging row needs a cursor, a ready collection and no error. An error thus takes the row
    // away, and it comes back once the error is cleared if the cursor remains.
    const bool progress = collection->next_cursor && collection->status == u"ready" && !store.error();
    if (mode_ != Mode::collection) {
        resetTo(Mode::collection, {}, progress);
        return;
    }
    // The paging row sits just past the pages, so with 30 pages index 30 is removed. The flag
    // changes between begin and end because rowCount reads it and views expect the count to change
    // there.
    if (progress_ && !progress) {
        beginRemoveRows({}, followedCount(), followedCount());
        progress_ = false;
        endRemoveRows();
    }
    if (progress && !progress_) {
        beginInsertRows({}, followedCount(), followedCount());
        progress_ = true;
        endInsertRows();
    }
}

// Says what a row stands for when it is chosen. A row out of range is reported as a footnote,
// which NativeNotionView::open ignores. The page pointer leads into the store's own data, so use
// it at once and don't keep it across a change of the store.
NotionPageRows::Target NotionPageRows::target(int row) const
{
    if (row < 0 || row >= rowCount())
        return {Entry::footnote, std::nullopt, nullptr, false};
    if (mode_ == Mode::home) {
        const HomeRow& r = home_[size_t(row)];
        return {r.entry, r.section, homePage(r), !r.detail.isEmpty()};
    }
    if (row == followedCount())
        return {Entry::progress, std::nullopt, nullptr, false};
    return {Entry::page, std::nullopt, &model_.store().collection()->pages[size_t(row)], false};
}

QVariant NotionPageRows::pageData(const NativeNotionPage& page, bool featured, int role) const
{
    const bool database = NativeNotionRow::isDatabase(page);
    switch (role) {
    case NotesRow::kindRole: return int(NotesRow::Kind::page);
    case Qt::DisplayRole: return NativeNotionRow::title(page);
    case NotesRow::linesRole: {
        const auto subtitle = NativeNotionRow::subtitle(page, database);
        return subtitle ? QStringList{*subtitle} : QStringList{};
    }
    case NotesRow::featuredRole: return featured;
    case NotesRow::emojiRole: return NativeNotionRow::emoji(page.display_icon).value_or(QString());
    // An accepted emoji takes precedence, so no address is given beside it. An icon without an
    // image address gives nothing either, and symbolRole still names a symbol to paint.
    case NotesRow::iconURLRole: {
        if (NativeNotionRow::emoji(page.display_icon) || !page.display_icon)
            return {};
        const auto url = page.display_icon->imageURL();
        return url ? QVariant(*url) : QVariant();
    }
    case NotesRow::symbolRole: return NativeNotionRow::fallbackSymbol(database);
    case NotesRow::trailingRole: return database ? QStringLiteral("arrow.up.right") : QString();
    case Qt::AccessibleTextRole: {
        const auto subtitle = NativeNotionRow::subtitle(page, database);
        return NativeNotionRow::title(page) + (subtitle ? QStringLiteral(", ") + *subtitle : QString());
    }
    default: return {};
    }
}

QVariant NotionPageRows::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= rowCount())
        return {};
    if (mode_ == Mode::collection) {
        // This can be true only while the paging row is counted, because the row was already
        // tested against rowCount(). Every smaller row indexes the collection's pages directly, so
        // the followed count must not run ahead of the store's list.
        if (row == followedCount()) {
            if (role == NotesRow::kindRole)
                return int(NotesRow::Kind::progress);
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("Loading more pages…")) : QVariant();
        }
        return pageData(model_.store().collection()->pages[size_t(row)], false, role);
    }
    const HomeRow& r = home_[size_t(row)];
    if (r.entry == Entry::page) {
        const NativeNotionPage* page = homePage(r);
        return page ? pageData(*page, r.section == NativeNotionSection::favorites, role) : QVariant();
    }
    switch (role) {
    case NotesRow::kindRole:
        switch (r.entry) {
        case Entry::header: return int(NotesRow::Kind::header);
        case Entry::notice: return int(NotesRow::Kind::notice);
        case Entry::retry: return int(NotesRow::Kind::action);
        default: return int(NotesRow::Kind::footnote);
        }
    // A notice row has a fixed title and carries its message in the second line; the other kinds
    // show their text directly.
    case Qt::DisplayRole: return r.entry == Entry::notice ? QStringLiteral("Collection unavailable") : r.text;
    case NotesRow::linesRole: return r.entry == Entry::notice ? QStringList{r.text} : QStringList{};
    case NotesRow::symbolRole: return r.entry == Entry::notice ? QStringLiteral("info.circle") : QString();
    case NotesRow::detailRole: return r.detail;
    case Qt::AccessibleTextRole:
        // A header is read as “View all” only when choosing it does something.
        if (r.entry == Entry::header && !r.detail.isEmpty())
            return QStringLiteral("View all ") + lowerTitle(r.section);
        if (r.entry == Entry::notice)
            return QStringLiteral("Collection unavailable, ") + r.text;
        return r.text;
    default: return {};
    }
}

// ---- pages ----

NativeNotionView::NativeNotionView(NotionPagesScreen& screen, QWidget* parent)
    : NotesListPage(screen, parent), screen_(screen), session_(screen.session()), model_(&screen.model()),
      rows_(new NotionPageRows(*model_, this))
{
    QVBoxLayout* layout = addSearch(QStringLiteral("Search pages"));
    connect(search_, &QLineEdit::textChanged, &screen_, &NotionPagesScreen::setQuery);
    auto* headerRow = paddedRow(nullptr, {20, 6, 20, 6}, 10);
    headerRow->addWidget(new MiniAppIcon(QStringLiteral("notion"), 24, QStringLiteral("notion"), this));
    header_ = notesLabel(QStringLiteral("Pages shared with ") + session_.assistantName(),
                         MiniDesignText::font(TextStyle::subheadline), true, this);
    connect(&session_, &MiniAppSession::assistantNameChanged, header_, [this, label = header_] {
        label->setText(QStringLiteral("Pages shared with ") + session_.assistantName());
    });
    headerRow->addWidget(header_, 1);
    layout->addLayout(headerRow);
    addNotice(layout, QStringLiteral("Notion"), [this] { openConnectionSheet(); });
    sample_ = notesLabel(QStringLiteral("Sample data"), MiniDesignText::font(TextStyle::caption), true, this);
    sample_->setContentsMargins(20, 0, 20, 4);
    layout->addWidget(sample_);
    listHeader_ = notesLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold), true, this);
    listHeader_->setContentsMargins(20, 8, 20, 4);
    layout->addWidget(listHeader_);

    layout = addList(QStringLiteral("Pages"), rows_, &session_.icons(), [this](int row) { open(row); });
    // Icons can arrive after the rows are painted, so the visible part is painted again when one
    // has loaded. With the list as receiver the connection ends with it, though the cache may be
    // shared and live on.
    connect(&session_.icons(), &ConnectorArtworkCache::loaded, list_, [list = list_] { list->viewport()->update(); });
    // The cursor is read from the store when the paging row shows, not when the row was made, so
    // it belongs to the collection now loaded. No cursor, or one that newPageToken doesn't accept,
    // means no request.
    connect(list_, &NotesList::pagingShown, this, [this] {
        const auto& collection = model_->store().collection();
        if (!collection || !collection->next_cursor)
            return;
        if (auto token = newPageToken(*collection->next_cursor))
            screen_.more(std::move(*token));
    });

    auto* extras = paddedColumn(nullptr, {20, 0, 20, 0}, 12);
    collectionNotice_ = new MiniAppFootnote(QString(), this);
    extras->addWidget(collectionNotice_);
    retryCollection_ = new MiniDesignAction(
        QStringLiteral("Retry collection"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { screen_.retry(); }, this);
    extras->addWidget(retryCollection_);
    emptyHolder_ = new QVBoxLayout;
    extras->addLayout(emptyHolder_);
    layout->addLayout(extras);
    addLoadStates(layout, QStringLiteral("Loading pages"), QStringLiteral("Refreshing pages…"),
                  QStringLiteral("Couldn’t load pages"), [this] { screen_.retry(); });

    QToolButton* options = addBarButton(QStringLiteral("Notion options"));
    options->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(options);
    menu_->addSection(QStringLiteral("Collection"));
    sections_ = new QActionGroup(menu_);
    sections_->setExclusive(true);
    const auto addSection = [this](const QString& title, std::optional<NativeNotionSection> section) {
        QAction* action = menu_->addAction(title, this, [this, section] { setSection(section); });
        action->setCheckable(true);
        // Holds the section's raw value, or QString() for Home, which has no section; render
        // compares it with the store's section to set the check mark.
        action->setData(section ? NativeNotionSections::rawValue(*section) : QString());
        sections_->addAction(action);
    };
    addSection(QStringLiteral("Home"), std::nullopt);
    for (const NativeNotionSection section : NativeNotionSections::all)
        addSection(NativeNotionSections::title(section), section);
    menu_->addSeparator();
    setSymbolIcon(menu_->addAction(QStringLiteral("Manage Notion"), this, [this] { openConnectionSheet(); }), menu_,
                  QStringLiteral("link"), Palette::label(), 14);
    options->setMenu(menu_);

    connect(model_, &ChangeNotifier::changed, this, &NativeNotionView::render);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, &screen_, &NotionPagesScreen::retry);
    render();
}

std::optional<QString> NativeNotionView::backTo() const
{
    return model_->section() ? std::optional(QStringLiteral("Home")) : std::nullopt;
}

void NativeNotionView::setSection(std::optional<NativeNotionSection> section)
{
    screen_.setSection(section);
}

// A header opens its section if that is ready, a retry row loads its section again and a page row
// opens its page. Notices, footnotes and the paging row do nothing when chosen.
void NativeNotionView::open(int row)
{
    const NotionPageRows::Target target = rows_->target(row);
    switch (target.entry) {
    case NotionPageRows::Entry::header:
        if (target.actionable)
            setSection(target.section);
        return;
    case NotionPageRows::Entry::retry: screen_.retrySection(target.section); return;
    case NotionPageRows::Entry::page: break;
    default: return;
    }
    if (!target.page)
        return;
    if (NativeNotionRow::isDatabase(*target.page)) {
        // A database opens in Notion, and only through an accepted link.
        if (const auto url = safeNotionURL(target.page->url))
            session_.open(*url);
        return;
    }
    screen_.openPage(target.page->id);
}

void NativeNotionView::render()
{
    // render runs at each change of the store, so the bar is told only when the title really
    // differs.
    if (const QString shown = model_->navigationTitle(); shown != shownTitle_) {
        shownTitle_ = shown;
        emit barChanged();
    }
    // setChecked doesn't trigger an action, so marking the current section here doesn't call
    // setSection again.
    for (QAction* action : sections_->actions())
        action->setChecked(action->data().toString()
                           == (model_->section() ? NativeNotionSections::rawValue(*model_->section()) : QString()));
    const NativeNotionStore& store = model_->store();
    const auto& access = store.accessStatus();
    notice_->show(access);
    // An access status blanks both, and a home hides the collection, so at most one of the two is
    // set below. The copies live as long as the references bound to them.
    const auto& home = access ? std::nullopt : store.home();
    const auto& collection = access || home ? std::nullopt : store.collection();
    sample_->setVisible((home && home->sample.value_or(false)) || (collection && collection->sample.value_or(false)));
    listHeader_->setVisible(collection.has_value());
    listHeader_->setText(model_->listHeader());
    list_->setVisible(rows_->rowCount() > 0);

    const bool loading = store.loading();
    collectionNotice_->setVisible(collection && collection->notice);
    if (collection && collection->notice)
        collectionNotice_->setText(*collection->notice);
    retryCollection_->setVisible(collection && collection->status == u"error");
    retryCollection_->setEnabled(!loading);
    // A collection in error has its retry button instead, and one still loading may yet bring
    // pages, so neither counts as empty.
    const bool empty = collection && collection->pages.empty() && collection->status != u"error" && !loading;
    const QString status = collection ? collection->status : QString();
    // The block's texts depend only on the status, so a new one is made only when that changes:
    // going from one empty search to another keeps the widget, while a change from ready to an
    // unavailable status replaces it.
    if (empty && (!empty_ || status != emptyStatus_)) {
        if (empty_)
            empty_->deleteLater();
        const bool unavailable = isUnavailable(status);
        empty_ = new MiniDesignEmpty(QStringLiteral("doc.text.magnifyingglass"),
                                     unavailable ? QStringLiteral("Collection unavailable")
                                                 : QStringLiteral("No matching pages"),
                                     unavailable ? QStringLiteral("Search for a page or browse another collection.")
                                                 : QStringLiteral("Try another search or collection."),
                                     std::nullopt, notesTitle3Font(), this);
        emptyHolder_->addWidget(empty_);
        emptyStatus_ = status;
    }
    if (empty_)
        empty_->setVisible(empty);
    // Asks the store itself, because the local copies are blank during an access status even when
    // data is loaded.
    showLoad(loading, store.home() || store.collection(), store.error(), !loading);
    reportOutcome(model_->outcome());
}

// ---- one page ----

QString NativeNotionDetailView::blockText(const NativeNotionBlock& block)
{
    // Gives a block's plain text with its mark: a to-do “Buy milk” becomes “☐  Buy milk”, also
    // when its checked state is missing. Another type gets the fixed sentence, with its text on
    // the next line if it has any. fillBlocks writes that sentence itself to style it apart, so
    // the wording stands in two places.
    const QString& type = block.type;
    if (type == u"heading" || type == u"quote" || type == u"paragraph")
        return block.text;
    if (type == u"bullet")
        return QStringLiteral("•  ") + block.text;
    if (type == u"todo")
        return (block.checked.value_or(false) ? QStringLiteral("☑  ") : QStringLiteral("☐  ")) + block.text;
    QString out = QStringLiteral("Content not supported in this preview");
    if (!block.text.isEmpty())
        out += u'\n' + block.text;
    return out;
}

NativeNotionDetailView::NativeNotionDetailView(NotionPageScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, &screen, parent), screen_(screen), session_(screen.session()),
      model_(&screen.model())
{
    QVBoxLayout* column = this->column();

    content_ = new QWidget(this);
    auto* contentLayout = flatColumn(content_, 28);
    auto* header = new QWidget(content_);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    title_ = notesLabel(QString(), MiniDesignText::font(TextStyle::largeTitle, QFont::Bold), false, header);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_ = notesLabel(QString(), MiniDesignText::font(TextStyle::caption), true, header);
    headerLayout->addWidget(title_);
    headerLayout->addWidget(path_);
    contentLayout->addWidget(new MiniAppSection(std::nullopt, header, content_));
    blocks_ = new MiniAppReaderText(0, 0, 24000, content_);
    makeSeeThroughText(blocks_);
    noContent_ =
        notesLabel(QStringLiteral("No page content returned."), MiniDesignText::font(TextStyle::body), true, content_);
    moreBlocks_ = notesLabel(QString(), MiniDesignText::font(TextStyle::caption), true, content_);
    auto* blocksHolder = new QWidget(content_);
    auto* blocksLayout = new QVBoxLayout(blocksHolder);
    blocksLayout->setContentsMargins(0, 0, 0, 0);
    blocksLayout->addWidget(blocks_);
    blocksLayout->addWidget(noContent_);
    blocksLayout->addWidget(moreBlocks_);
    contentLayout->addWidget(new MiniAppSection(std::nullopt, blocksHolder, content_));
    notice_ = new MiniDesignFooter(QString(), false, content_);
    contentLayout->addWidget(notice_);
    open_ = new MiniDesignAction(
        QStringLiteral("Open in Notion"), QStringLiteral("arrow.up.right"), MiniDesignActionKind::secondary, false,
        std::nullopt, std::nullopt,
        [this] {
            if (const auto url = model_->openAddress())
                session_.open(*url);
        },
        content_);
    contentLayout->addWidget(open_, 0, Qt::AlignLeft);
    column->addWidget(content_);

    skeleton_ = new MiniDesignLoading(QStringLiteral("Loading page"), 4, this);
    column->addWidget(skeleton_);
    failure_ = new NotesFailureBlock(
        QStringLiteral("Couldn’t load"), QStringLiteral("Try again"), [this] { screen_.retry(); }, this);
    column->addWidget(failure_);
    column->addStretch(1);

    askBar_ = new QWidget(this);
    auto* barLayout = new QHBoxLayout(askBar_);
    barLayout->setContentsMargins(16, 10, 16, 10);
    ask_ = new AskQuibbButton(
        session_.assistantName(), std::nullopt,
        [this] {
            if (model_->data())
                session_.ask(model_->handoff());
        },
        askBar_);
    connect(&session_, &MiniAppSession::assistantNameChanged, ask_,
            [this, ask = ask_] { ask->setAssistantName(session_.assistantName()); });
    barLayout->addWidget(ask_, 0, Qt::AlignCenter);
    setBottomBar(askBar_);

    connect(model_, &ChangeNotifier::changed, this, &NativeNotionDetailView::render);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, &screen_, &NotionPageScreen::retry);
    render();
}

// Hands the reader at most maxBlocks blocks and states how many are left out: with 7 more than the
// limit the line says 7. Without data the list is empty, so the text of a former page is replaced
// by an empty document.
void NativeNotionDetailView::fillBlocks()
{
    const auto& data = model_->data();
    const std::vector<NativeNotionBlock> none;
    const std::vector<NativeNotionBlock>& blocks = data ? data->blocks : none;
    const size_t shown = std::min(blocks.size(), size_t(maxBlocks));
    moreBlocks_->setVisible(blocks.size() > shown);
    moreBlocks_->setText(QStringLiteral("%1 more blocks aren’t shown in this reader.").arg(blocks.size() - shown));
    // Built and laid out by the reader service off the window's thread, from copies only.
    std::vector<NativeNotionBlock> kept(blocks.begin(), blocks.begin() + qsizetype(shown));
    // Fonts and the secondary colour are fetched here, on the window's thread, and go into the
    // builder as copies.
    const QFont body = MiniDesignText::font(TextStyle::body);
    const QFont heading = MiniDesignText::font(TextStyle::title2, QFont::Bold);
    const QFont caption = MiniDesignText::font(TextStyle::caption);
    const QColor secondary = Palette::secondaryText().current();
    blocks_->setContent([kept = std::move(kept), body, heading, caption,
                         secondary](QTextDocument& document, const ReaderDeadline& deadline, ReaderBuild& build) {
        document.setDefaultFont(body);
        QTextCursor cursor(&document);
        for (size_t i = 0; i < kept.size(); ++i) {
            // When time is up the blocks written so far stay in the document and the build is
            // marked as cut.
            if (deadline.passed()) {
                build.cut = true;
                return;
            }
            const NativeNotionBlock& block = kept[i];
            QTextBlockFormat paragraph;
            paragraph.setTopMargin(block.type == u"heading" ? 14 : 4);
            paragraph.setBottomMargin(4);
            // A new document already has one empty block. The first text takes it over and the
            // others insert their own, so three blocks make three paragraphs with no blank one on
            // top.
            if (i == 0)
                cursor.setBlockFormat(paragraph);
            else
                cursor.insertBlock(paragraph);
            QTextCharFormat format;
            format.setFont(body);
            if (block.type == u"heading") {
                format.setFont(heading);
            } else if (block.type == u"quote") {
                format.setForeground(secondary);
            } else if (block.type != u"paragraph" && block.type != u"bullet" && block.type != u"todo") {
                // An unsupported type still shows its text, in the body style under a small
                // secondary note. Without text the note stands alone.
                QTextCharFormat note = format;
                note.setFont(caption);
                note.setForeground(secondary);
                cursor.insertText(QStringLiteral("Content not supported in this preview"), note);
                if (block.text.isEmpty())
                    continue;
                // A line separator breaks the line inside the paragraph, so the note and the text
                // share one set of margins.
                cursor.insertText(QString(QChar::LineSeparator));
                cursor.insertText(TextRuns::broken(block.text), format);
                continue;
            }
            // Every text is shown as it is: never read as Markdown or markup.
            cursor.insertText(TextRuns::broken(blockText(block)), format);
        }
    });
}

void NativeNotionDetailView::render()
{
    const auto& data = model_->data();
    // The blocks are rebuilt only for a new revision, so a change that leaves the revision alone
    // keeps the laid-out text. When the data is gone, title and path keep their old text but are
    // hidden with the content.
    if (builtRevision_ != model_->dataRevision()) {
        builtRevision_ = model_->dataRevision();
        fillBlocks();
        if (data) {
            title_->setText(data->page.title.isEmpty() ? QStringLiteral("Untitled page") : data->page.title);
            path_->setVisible(data->page.path.has_value());
            path_->setText(data->page.path.value_or(QString()));
            notice_->setVisible(data->notice.has_value());
            notice_->setText(data->notice.value_or(QString()));
        }
    }
    content_->setVisible(data.has_value());
    if (data) {
        blocks_->setVisible(!data->blocks.empty());
        noContent_->setVisible(data->blocks.empty());
        if (data->blocks.empty())
            moreBlocks_->hide();
        open_->setVisible(model_->openAddress().has_value());
    }
    askBar_->setVisible(data.has_value());
    // The skeleton needs both data and error to be missing, while the failure block is given the
    // error alone, whether or not a page is loaded.
    skeleton_->setVisible(!data && !model_->error());
    failure_->show(model_->error());
}

} // namespace tessary
