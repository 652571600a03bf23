/*
 * Shows Google documents, workbooks and presentations for reading. Each reader builds on a shared
 * base in a fixed order: openPage(), its own blocks in loadedColumn_, addStatus(), setAsk(), then
 * a first render(). From then on the store's changed signal calls render(), which writes the
 * store's state into the widgets. A sheet's grid and a slide's picture are separate parts with
 * their own screen and store; the reader replaces them when their key changes, and a part that
 * loses access reports it to the reader's store. Document text is laid out in slices from the
 * event loop, so a long one does not hold up the interface.
 */
#include "Tessary/features/google/ui/files/GoogleEditorReaders.h"

#include "Tessary/features/google/ui/files/GoogleFileReaders.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/google/NativeGoogleFilesHandoff.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using DocContent = NativeGoogleDocumentContent;

// Line breaks inside a row stay inside its block; the one that ends a paragraph goes.
QString inline_(QString text)
{
    // QTextCursor::insertText() starts a new block at a newline but not at a line separator.
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// Drops every break at the end and keeps those inside: "Total\n\n" passed through inline_() ends
// as "Total".
QString withoutEnd(QString text)
{
    while (text.endsWith(QChar::LineSeparator) || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// A sub-view may be the one whose answer led here: it goes once its work has returned.
template <typename T>
void retire(QPointer<T>& view)
{
    // Null also covers a view that Qt has already destroyed, since QPointer clears itself.
    if (!view)
        return;
    view->hide();
    view->deleteLater();
    // Cleared now, though the object lives until the event loop deletes it, so the caller can
    // store a new view at once.
    view = nullptr;
}

// A holder for a part with its own read (a grid, a slide's picture); one part at a time.
QWidget* partHolder(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    // The constructor installs the layout on the holder; replacePart() relies on finding it there.
    new QVBoxLayout(holder);
    holder->layout()->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// The new part takes the place of the one before it; a part that loses Google access closes the
// reader's file too, while the reader lives.
template <typename Part, typename Reader, typename Open>
void replacePart(QPointer<Part>& part, QWidget* holder, Reader* reader, Open open)
{
    // The old part is hidden at once, and a hidden widget takes no room in a layout, so both may
    // sit in the holder until the old one is deleted.
    retire(part);
    QPointer<Reader> self(reader);
    std::function<void()> lost = [self] {
        if (self)
            self->model().accessLost();
    };
    part = new Part(open(std::move(lost)), holder);
    holder->layout()->addWidget(part);
    // A widget added to a parent that is already visible stays hidden until it is shown. The show
    // event is also what makes both kinds of part call their screen's shown().
    part->show();
}

// A flat link to the file in its editor, at the address `url` gives when it is clicked.
QPushButton* editorLink(const QString& title, QWidget* parent, std::function<std::optional<QUrl>()> url)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    QObject::connect(button, &QPushButton::clicked, button, [url = std::move(url)] {
        if (const auto address = url())
            URLOpener::open(*address);
    });
    return button;
}

// Unlike editorLink(), the address is fixed when the button is made, so the file's ID must be
// known by then. Without an address the button is hidden and unconnected.
QPushButton* linkButton(const QString& title, const std::optional<QUrl>& url, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setVisible(url.has_value());
    if (url)
        QObject::connect(button, &QPushButton::clicked, button, [url] { URLOpener::open(*url); });
    return button;
}

} // namespace

// ---- content ----

GoogleDocumentContentView::GoogleDocumentContentView(QWidget* parent) : QTextBrowser(parent)
{
    // The browser must not follow a link by itself; a click then does nothing but emit
    // anchorClicked, and the handler below decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The text is not edited, so the many inserts need not be kept as undo steps.
    document()->setUndoRedoEnabled(false);
    // The document reads on the page's own background, in the page's ink.
    setFrameShape(QFrame::NoFrame);
    makeSeeThroughText(this);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // Only addresses that passed the check became links; check again before leaving the app.
        if (const auto safe = NativeGoogleFilesInput::secureURL(url.toString(QUrl::FullyEncoded)))
            URLOpener::open(*safe);
    });
}

// Replaces the content, even while the last one is still being laid out. The first slice is laid
// out before this returns, so for short content completed() can be emitted during the call;
// connect to it beforehand.
void GoogleDocumentContentView::setContent(NativeGoogleDocumentContent content)
{
    // Makes a slice still waiting for the old content see another number and stop.
    ++generation_;
    content_ = std::move(content);
    // at_ indexes content_.rows, so it goes back to 0 together with the new content and the
    // cleared text.
    at_ = 0;
    clear();
    appendSlice();
}

// Lays out at most rowsPerSlice rows from at_ on, then lets the event loop run before the next
// slice. Content of two and a half slices takes three calls, and completed() follows the last.
void GoogleDocumentContentView::appendSlice()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const size_t end = std::min(content_.rows.size(), at_ + rowsPerSlice);
    // A cleared document already holds one empty block, which the first row uses; each later row
    // starts its own block.
    for (; at_ < end; ++at_) {
        if (at_ > 0 || !cursor.block().text().isEmpty())
            cursor.insertBlock();
        QTextBlockFormat block;
        block.setTopMargin(4);
        block.setBottomMargin(4);
        // Set for every row, since insertBlock() carries over the format of the block before it.
        cursor.setBlockFormat(block);
        const DocContent::Row& row = content_.rows[at_];
        if (const auto* p = std::get_if<DocContent::Paragraph>(&row)) {
            QTextCharFormat base;
            const QFont font = p->style == DocContent::Style::title ? MiniDesignText::font(TextStyle::largeTitle)
                               : p->style == DocContent::Style::heading
                                   ? MiniDesignText::font(TextStyle::title2, QFont::Bold)
                                   : MiniDesignText::font(TextStyle::body);
            base.setFont(font);
            // The prefix has the paragraph's font, without the bold, italics or link of its spans.
            cursor.insertText(p->prefix, base);
            for (size_t i = 0; i < p->spans.size(); ++i) {
                const DocContent::Span& span = p->spans[i];
                // Starts from the paragraph's format each time, so one span's bold or link does
                // not run on into the next.
                QTextCharFormat format = base;
                if (span.bold)
                    format.setFontWeight(QFont::Bold);
                if (span.italic)
                    format.setFontItalic(true);
                if (span.link) {
                    format.setAnchor(true);
                    format.setAnchorHref(span.link->toString(QUrl::FullyEncoded));
                    format.setFontUnderline(true);
                    format.setForeground(palette().link());
                }
                const QString text = inline_(span.text);
                // Only the last span loses its final breaks; those of an earlier span lie inside
                // the paragraph. Spans "Hello\n" and "world\n" become two lines of one block.
                cursor.insertText(i + 1 == p->spans.size() ? withoutEnd(text) : text, format);
            }
        } else if (const auto* t = std::get_if<DocContent::Table>(&row)) {
            // The widest row sets the width: rows of 2 and 3 cells make 3 columns, and the missing
            // cell stays empty. With no rows or no cells there is nothing to insert, and the loop
            // moves on.
            size_t columns = 0;
            for (const auto& cells : t->rows)
                columns = std::max(columns, cells.size());
            if (t->rows.empty() || columns == 0)
                continue;
            QTextTableFormat format;
            format.setCellPadding(10);
            format.setCellSpacing(0);
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(palette().color(QPalette::Mid));
            format.setAlignment(Qt::AlignLeft);
            format.setColumnWidthConstraints(
                QList<QTextLength>(qsizetype(columns), QTextLength(QTextLength::FixedLength, 160)));
            QTextTable* table = cursor.insertTable(int(t->rows.size()), int(columns), format);
            for (size_t r = 0; r < t->rows.size(); ++r)
                for (size_t c = 0; c < t->rows[r].size(); ++c)
                    table->cellAt(int(r), int(c)).firstCursorPosition().insertText(withoutEnd(inline_(t->rows[r][c])));
            // insertTable() leaves the cursor in the first cell, so without this move the next row
            // would land inside the table.
            cursor.movePosition(QTextCursor::End);
        } else if (const auto* contents = std::get_if<DocContent::Contents>(&row)) {
            QTextCharFormat plain;
            plain.setFont(MiniDesignText::font(TextStyle::body));
            cursor.insertText(withoutEnd(inline_(contents->text)), plain);
        }
    }
    if (isComplete()) {
        emit completed();
        return;
    }
    // The number is taken when the slice is scheduled and compared when it runs, so a slice left
    // over from older content ends there. With `this` as context the call is dropped if the view
    // is destroyed first.
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation == generation_)
            appendSlice();
    });
}

// ---- what every editor reader shares ----

GoogleEditorReaderView::GoogleEditorReaderView(GoogleReaderScreen* screen, const QString& title, QWidget* parent)
    : GoogleReaderPage(screen, parent), readerScreen_(*screen), context_(screen->context()),
      outer_(new QVBoxLayout(this))
{
    outer_->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(title);
}

// Makes the page and the block for loaded content. loaded_ is not in the page's column until
// addStatus(), so the readers fill loadedColumn_ between the two calls.
void GoogleEditorReaderView::openPage()
{
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer_->addWidget(page_, 1);
    loaded_ = new QWidget(page_);
    loadedColumn_ = new QVBoxLayout(loaded_);
    loadedColumn_->setContentsMargins(0, 0, 0, 0);
    title_ = textLabel(QString(), TextStyle::title2, loaded_, false, QFont::Bold);
    loadedColumn_->addWidget(title_);
}

// Stacks the loaded content, the skeleton, the refreshing line and the failure in that order, so
// openPage() must have run. With an empty `refreshing` no such line is made, and renderStatus()
// tests for it.
void GoogleEditorReaderView::addStatus(const QString& refreshing, std::function<void()> retry)
{
    QVBoxLayout* column = page_->column();
    column->addWidget(loaded_);
    skeleton_ = new NativeGoogleFilesSkeleton(page_);
    column->addWidget(skeleton_);
    if (!refreshing.isEmpty()) {
        refreshing_ = textLabel(refreshing, TextStyle::footnote, page_, true);
        column->addWidget(refreshing_);
    }
    failure_ = new NativeGoogleFilesFailure(
        std::move(retry),
        [this] {
            // Calling an empty std::function throws, so the callback is tested first; the readers
            // do the same with onAsk.
            if (context_.onManage)
                context_.onManage();
        },
        page_);
    column->addWidget(failure_);
}

void GoogleEditorReaderView::setAsk(std::function<void()> action)
{
    auto* ask = new AskQuibbButton(readerScreen_.assistantName(), std::nullopt, std::move(action));
    ask_ = ask;
    readerScreen_.followAssistantName(ask, [ask](const QString& name) { ask->setAssistantName(name); });
    // Pinned under the reader, inset from the page's edges.
    auto* bar = new QWidget;
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 10);
    // This also gives the button a parent. The readers' render() shows and hides that parent, so
    // setAsk() has to come before the first render().
    layout->addWidget(readableWidth(ask, MiniDesignPageLayout::reader));
    page_->setBottomBar(bar);
}

// `shown` means that content is loaded. A first load shows only the skeleton, and a reload keeps
// the content and adds the refreshing line if there is one. An error is independent of both, so
// after a failed reload the failure stands below the content.
void GoogleEditorReaderView::renderStatus(bool shown, bool loading, const std::optional<QString>& error)
{
    loaded_->setVisible(shown);
    skeleton_->setVisible(!shown && loading);
    if (refreshing_)
        refreshing_->setVisible(shown && loading);
    failure_->setVisible(error.has_value());
    failure_->setMessage(error.value_or(QString()));
}

// ---- document reader ----

GoogleDocumentReaderView::GoogleDocumentReaderView(GoogleDocumentReaderScreen* screen, QWidget* parent)
    : GoogleEditorReaderView(screen, QStringLiteral("Document"), parent), screen_(*screen), model_(screen->store())
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 8, 24, 0);
    bar->addStretch(1);
    refresh_ = new QPushButton(QStringLiteral("Refresh document"), this);
    connect(refresh_, &QPushButton::clicked, this, [this] { screen_.readAgain(); });
    bar->addWidget(refresh_);
    outer_->addLayout(bar);
    openPage();
    QVBoxLayout* loaded = loadedColumn_;
    loaded->addWidget(linkButton(QStringLiteral("Open in Google Docs"),
                                 NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()), loaded_),
                      0, Qt::AlignLeft);
    tabs_ = new QComboBox(loaded_);
    tabs_->setAccessibleName(QStringLiteral("Document tab"));
    // activated fires for the user's choice and not when render() sets the index.
    connect(tabs_, &QComboBox::activated, this,
            [this](int index) { model_.setTabID(tabs_->itemData(index).toString()); });
    loaded->addWidget(tabs_);
    section_ = textLabel(QString(), TextStyle::subheadline, loaded_, true, QFont::DemiBold);
    loaded->addWidget(section_);
    noBody_ = textLabel(QStringLiteral("No body text returned for this tab."), TextStyle::body, loaded_, true);
    loaded->addWidget(noBody_);
    content_ = new GoogleDocumentContentView(loaded_);
    content_->setMinimumHeight(320);
    loaded->addWidget(content_, 1);
    limited_ = textLabel(QStringLiteral("Preview is limited. Open Google Docs for the complete document."),
                         TextStyle::footnote, loaded_, true);
    loaded->addWidget(limited_);
    loaded->addWidget(new MiniAppFootnote(
        QStringLiteral("Text, headings, links and tables. Open Google Docs for images, comments and exact formatting."),
        loaded_));

    addStatus(QStringLiteral("Refreshing document"), [this] { screen_.readAgain(); });
    // Sits outside loaded_, which is hidden while there is no document, so the file can still be
    // opened when the read fails. render() shows it in just that case, so it never doubles the
    // link above.
    openLink_ = linkButton(QStringLiteral("Open in Google Docs"),
                           NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()), page_);
    page_->column()->addWidget(openLink_, 0, Qt::AlignLeft);
    page_->column()->addStretch(1);

    setAsk([this] {
        // Tested at the click, as the callback is set before a document has arrived.
        if (model_.document() && context_.onAsk)
            context_.onAsk(NativeGoogleFilesHandoff::document(*model_.document()));
    });

    connect(&model_, &ChangeNotifier::changed, this, &GoogleDocumentReaderView::render);
    render();
}

void GoogleDocumentReaderView::render()
{
    const auto& document = model_.document();
    renderStatus(document.has_value(), model_.loading(), model_.error());
    ask_->parentWidget()->setVisible(document.has_value());
    refresh_->setEnabled(!model_.loading());
    openLink_->setVisible(!document && NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()));
    if (!document) {
        // Forgets what was laid out, so a document that returns with the same version and tab is
        // laid out again.
        shown_.reset();
        return;
    }
    title_->setText(model_.shownTitle());
    const auto tabs = model_.tabs();
    // A single tab needs no chooser: the box is then hidden and left empty, findData() gives -1
    // and nothing is selected.
    tabs_->setVisible(tabs.size() >= 2);
    {
        // Clearing and filling the box moves its current index; its signals are held back
        // meanwhile.
        const QSignalBlocker quiet(tabs_);
        tabs_->clear();
        if (tabs.size() >= 2)
            for (const auto* tab : tabs)
                tabs_->addItem(tab->tabProperties.title, tab->tabProperties.tabId);
        const auto* selected = model_.selectedTab();
        if (selected)
            tabs_->setCurrentIndex(tabs_->findData(selected->tabProperties.tabId));
    }
    section_->setText(model_.sectionTitle());
    const auto& elements = model_.shownElements();
    noBody_->setVisible(elements.empty());
    // Laid out again only when other elements are shown.
    const auto* selected = model_.selectedTab();
    // A change in loading or error alone leaves this pair as it was, so the text is not laid out
    // again and the reader keeps their place.
    const std::pair<qint64, QString> now{model_.version(), selected ? selected->tabProperties.tabId : QString()};
    if (shown_ != now) {
        shown_ = now;
        DocContent content = DocContent::build(elements);
        // Read here because the next line moves the content away.
        limited_->setVisible(content.limited);
        content_->setContent(std::move(content));
    }
}

// ---- sheet reader ----

void GoogleSheetTableRows::setValues(const std::optional<NativeGoogleSheetValues>& values,
                                     std::optional<NativeGoogleFilesInput::Bounds> bounds)
{
    // The number of rows and columns and the headers can all change at once, so the table's views
    // are told to start over.
    beginResetModel();
    rows_ = values ? values->rows() : std::vector<std::vector<NativeGoogleSheetValues::Cell>>{};
    // Rows past the limit are dropped here, so the table never holds more than maxRows.
    if (rows_.size() > size_t(GoogleSheetGridStore::maxRows))
        rows_.resize(size_t(GoogleSheetGridStore::maxRows));
    bounds_ = bounds.value_or(NativeGoogleFilesInput::Bounds{1, 0, 1, 0});
    endResetModel();
}

int GoogleSheetTableRows::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

// The width comes from the range, both ends included: columns 2 to 4 make 3. A last column before
// the first gives 0 and not a negative count.
int GoogleSheetTableRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::max<qint64>(0, bounds_.lastColumn - bounds_.column + 1));
}

// Rows come from the answer and the width from the range, so a row may be shorter than the table;
// its missing cells read as an empty string. The tooltip repeats the text for cells too narrow to
// show it.
QVariant GoogleSheetTableRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const auto& row = rows_[size_t(index.row())];
    // The answer's first cell is the range's first column.
    return size_t(index.column()) < row.size() ? row[size_t(index.column())].text() : QString();
}

// Sections count from 0 and the labels from the start of the range: with bounds_.row 5, section 0
// reads 5 and section 2 reads 7.
QVariant GoogleSheetTableRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return NativeGoogleFilesInput::column(bounds_.column + section);
    return QString::number(bounds_.row + section);
}

GoogleSheetGridView::GoogleSheetGridView(GoogleSheetGridScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(*screen), context_(screen->context()), model_(screen->store())
{
    // The screen becomes a child of the grid, so retiring the grid also deletes the screen and the
    // store that model_ refers to.
    screen->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = textLabel(model_.title(), TextStyle::subheadline, this, true, QFont::DemiBold);
    layout->addWidget(title_);
    tableModel_ = new GoogleSheetTableRows(this);
    table_ = new QTableView(this);
    table_->setModel(tableModel_);
    table_->setAccessibleName(QStringLiteral("Spreadsheet formatted values"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->horizontalHeader()->setDefaultSectionSize(150);
    table_->verticalHeader()->setMinimumWidth(45);
    table_->setMinimumHeight(280);
    layout->addWidget(table_);
    noValues_ = textLabel(QStringLiteral("No values in this range."), TextStyle::body, this, true);
    layout->addWidget(noValues_);
    count_ = textLabel(QString(), TextStyle::footnote, this, true);
    layout->addWidget(count_);
    loadingValues_ = textLabel(QStringLiteral("Loading values"), TextStyle::footnote, this, true);
    layout->addWidget(loadingValues_);
    error_ = textLabel(QString(), TextStyle::body, this, true);
    layout->addWidget(error_);
    manage_ = new QPushButton(QStringLiteral("Manage Google access"), this);
    connect(manage_, &QPushButton::clicked, this, [this] {
        if (context_.onManage)
            context_.onManage();
    });
    layout->addWidget(manage_, 0, Qt::AlignLeft);
    refresh_ = new QPushButton(this);
    connect(refresh_, &QPushButton::clicked, this, [this] { screen_.readAgain(); });
    layout->addWidget(refresh_, 0, Qt::AlignLeft);
    connect(&model_, &ChangeNotifier::changed, this, &GoogleSheetGridView::render);
    render();
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored; it does not count as being shown anew.
void GoogleSheetGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        screen_.shown();
}

void GoogleSheetGridView::render()
{
    const auto& values = model_.values();
    const auto bounds = model_.bounds();
    // Filled first, because the visibility and the count below ask the table model for its rows.
    tableModel_->setValues(values, bounds);
    // Until both values and bounds are there, neither the table nor "No values" shows; an answer
    // without rows then picks the note.
    const bool rows = values && bounds && tableModel_->rows() > 0;
    table_->setVisible(rows);
    noValues_->setVisible(values && bounds && tableModel_->rows() == 0);
    count_->setVisible(rows);
    count_->setText(QStringLiteral("%1 rows returned · Formatted values").arg(tableModel_->rows()));
    loadingValues_->setVisible(model_.loading());
    // Does not affect the table, so values from before can stay above the error.
    error_->setVisible(model_.error());
    error_->setText(model_.errorText());
    manage_->setVisible(model_.error());
    refresh_->setText(model_.error() ? QStringLiteral("Retry values") : QStringLiteral("Refresh values"));
    refresh_->setEnabled(!model_.loading());
}

GoogleSheetReaderView::GoogleSheetReaderView(GoogleSheetReaderScreen* screen, QWidget* parent)
    : GoogleEditorReaderView(screen, QStringLiteral("Workbook"), parent), screen_(*screen), model_(screen->store())
{
    openPage();
    QVBoxLayout* loaded = loadedColumn_;
    // The ID comes with the workbook, after this button is made, so the address is worked out at
    // the click.
    openLink_ = editorLink(QStringLiteral("Open in Sheets"), loaded_, [this]() -> std::optional<QUrl> {
        if (!model_.workbook())
            return std::nullopt;
        return NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::sheets, model_.workbook()->spreadsheetId);
    });
    loaded->addWidget(openLink_, 0, Qt::AlignLeft);
    picker_ = new QWidget(loaded_);
    {
        auto* picker = new QVBoxLayout(picker_);
        picker->setContentsMargins(0, 0, 0, 0);
        tabs_ = new QComboBox(picker_);
        tabs_->setAccessibleName(QStringLiteral("Sheet tab"));
        connect(tabs_, &QComboBox::activated, this,
                [this](int index) { model_.selectTab(tabs_->itemData(index).toLongLong()); });
        picker->addWidget(tabs_);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        range_ = new QLineEdit(picker_);
        range_->setPlaceholderText(QStringLiteral("Range"));
        range_->setAccessibleName(QStringLiteral("Cell range"));
        range_->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
        // textEdited fires for typing and not for setText(), so the text that render() writes does
        // not come back as input.
        connect(range_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setInput(text); });
        // Typing only stores the input; Return or the View button applies it.
        connect(range_, &QLineEdit::returnPressed, this, [this] {
            range_->clearFocus();
            model_.applyRange();
        });
        row->addWidget(range_, 1);
        view_ = new QPushButton(QStringLiteral("View"), picker_);
        view_->setAccessibleName(QStringLiteral("View range"));
        connect(view_, &QPushButton::clicked, this, [this] {
            range_->clearFocus();
            model_.applyRange();
        });
        row->addWidget(view_);
        picker->addLayout(row);
        validation_ = textLabel(QString(), TextStyle::footnote, picker_);
        QPalette red = validation_->palette();
        red.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
        validation_->setPalette(red);
        picker->addWidget(validation_);
    }
    loaded->addWidget(picker_);
    gridHolder_ = partHolder(loaded_);
    loaded->addWidget(gridHolder_);
    noTabs_ = textLabel(QStringLiteral("No readable grid tabs. Open this workbook in Google Sheets."), TextStyle::body,
                        loaded_, true);
    loaded->addWidget(noTabs_);

    // The empty text means this reader has no refreshing line.
    addStatus(QString(), [this] { screen_.readAgain(); });
    page_->column()->addStretch(1);
    setAsk([this] {
        // The hand-off names the same tab title and cells that render() opens the grid with.
        // Without a tab there is nothing to ask about, and the bar is hidden too.
        const auto tab = model_.selectedTab();
        if (model_.workbook() && tab && context_.onAsk)
            context_.onAsk(NativeGoogleFilesHandoff::sheet(*model_.workbook(), tab->title, model_.cells()));
    });
    connect(&model_, &ChangeNotifier::changed, this, &GoogleSheetReaderView::render);
    render();
}

void GoogleSheetReaderView::render()
{
    const auto& workbook = model_.workbook();
    const auto tab = model_.selectedTab();
    renderStatus(workbook.has_value(), model_.loading(), model_.error());
    ask_->parentWidget()->setVisible(workbook && tab);
    if (!workbook) {
        // Access went: the grid goes with the workbook; tab and range stay for a retry.
        retire(grid_);
        // An empty key makes the next workbook open a grid again, even for the same tab and range.
        gridKey_.clear();
        return;
    }
    title_->setText(workbook->properties.title);
    openLink_->setVisible(
        NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::sheets, workbook->spreadsheetId).has_value());
    picker_->setVisible(tab.has_value());
    noTabs_->setVisible(!tab);
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->clear();
        for (const auto& t : workbook->readableTabs())
            tabs_->addItem(t.title, QVariant::fromValue(t.sheetId));
        if (tab)
            tabs_->setCurrentIndex(tabs_->findData(QVariant::fromValue(tab->sheetId)));
    }
    // setText() moves the cursor to the end, so it is called only when the text differs; otherwise
    // typing in the middle would lose its place.
    if (range_->text() != model_.input())
        range_->setText(model_.input());
    validation_->setVisible(model_.validation().has_value());
    validation_->setText(model_.validation().value_or(QString()));
    // A new tab or range is a new grid with fresh values.
    const QString key = tab ? model_.gridKey() : QString();
    // Renders for loading or validation keep the key, so the open grid and its scroll position
    // stay.
    if (key != gridKey_) {
        gridKey_ = key;
        // replacePart() retires the old grid as well; this call is for the case without a tab,
        // where no new grid follows.
        retire(grid_);
        if (tab)
            replacePart(grid_, gridHolder_, this, [&](std::function<void()> lost) {
                return screen_.openGrid(workbook->spreadsheetId, tab->title, model_.cells(), std::move(lost));
            });
    }
}

// ---- slides reader ----

GoogleSlideThumbnailView::GoogleSlideThumbnailView(GoogleSlideThumbnailScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(*screen), model_(screen->store())
{
    // As in the grid, the screen lives and dies with this view.
    screen->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textLabel(QStringLiteral("Preview"), TextStyle::subheadline, this, true, QFont::DemiBold));
    picture_ = new QLabel(this);
    picture_->setAccessibleName(QStringLiteral("Slide preview"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumHeight(120);
    layout->addWidget(picture_);
    status_ = textLabel(QString(), TextStyle::footnote, this, true);
    layout->addWidget(status_);
    unavailable_ = new QWidget(this);
    auto* stack = flatColumn(unavailable_, 12);
    stack->addWidget(textLabel(QStringLiteral("Preview unavailable"), TextStyle::body, unavailable_, true));
    retry_ = new QPushButton(QStringLiteral("Retry preview"), unavailable_);
    retry_->setFlat(true);
    connect(retry_, &QPushButton::clicked, this, [this] { screen_.readAgain(); });
    stack->addWidget(retry_, 0, Qt::AlignLeft);
    layout->addWidget(unavailable_);
    connect(&model_, &ChangeNotifier::changed, this, &GoogleSlideThumbnailView::render);
    // Answers are matched by address, so a picture that arrives late for an earlier address is
    // ignored.
    connect(screen, &GoogleSlideThumbnailScreen::pictureLoaded, this, [this](const QUrl& from, const QImage& image) {
        if (fetched_ != from)
            return;
        image_ = image;
        render();
    });
    connect(screen, &GoogleSlideThumbnailScreen::pictureFailed, this, [this](const QUrl& from) {
        if (fetched_ != from)
            return;
        // Set before the store is told, because a changed signal from that call would run
        // render(), which reads this flag.
        imageFailed_ = true;
        model_.imageFailed();
    });
    render();
}

void GoogleSlideThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        screen_.shown();
}

// The counterpart of showEvent(): minimising the window does not count as hidden, while hiding the
// part, as retire() does, is reported to the screen.
void GoogleSlideThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        screen_.hidden();
}

void GoogleSlideThumbnailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pixmap is scaled for one width. Each new width scales image_ again from its loaded size,
    // so enlarging does not blur a smaller copy.
    render();
}

// The old picture and failure are cleared first, and fetched_ is set before the screen is asked,
// so an answer given during the call already matches.
void GoogleSlideThumbnailView::fetch(const QUrl& url)
{
    image_ = QImage();
    imageFailed_ = false;
    fetched_ = url;
    screen_.fetch(url);
}

// Runs for store changes, answers and resizes alike. Comparing the address with fetched_ keeps
// those calls from fetching the same picture again.
void GoogleSlideThumbnailView::render()
{
    const auto& url = model_.url();
    if (url && url != fetched_ && !model_.error())
        fetch(*url);
    if (!url) {
        // Once the store has no address, the last one is forgotten, so the same address is fetched
        // anew when it returns.
        fetched_.reset();
        image_ = QImage();
    }
    // A store error does not count while the store is loading. A picture failure counts until
    // fetch() clears it.
    const bool failed = (model_.error() && !model_.loading()) || imageFailed_;
    const bool showing = url && !image_.isNull() && !failed;
    picture_->setVisible(showing);
    if (showing) {
        // At most 16:9 and 480 high: a width of 800 gives 800 × 450, where a 4:3 picture becomes
        // 600 × 450; a width of 1000 would give 562 and is cut to 480. The lower limit of 1 keeps
        // the size valid before the first layout.
        const QSize room(std::max(1, width()), std::max(1, std::min(width() * 9 / 16, 480)));
        picture_->setPixmap(QPixmap::fromImage(image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    status_->setVisible(!failed && (model_.loading() || (url && image_.isNull())));
    // There are two waits: first for the address, then for the picture behind it.
    status_->setText(url ? QStringLiteral("Loading slide image") : QStringLiteral("Loading slide preview"));
    unavailable_->setVisible(failed);
    retry_->setEnabled(!model_.loading());
}

GoogleSlidesReaderView::GoogleSlidesReaderView(GoogleSlidesReaderScreen* screen, QWidget* parent)
    : GoogleEditorReaderView(screen, QStringLiteral("Presentation"), parent), screen_(*screen), model_(screen->store())
{
    openPage();
    QVBoxLayout* loaded = loadedColumn_;
    openLink_ = editorLink(QStringLiteral("Open in Slides"), loaded_, [this] { return model_.providerURL(); });
    loaded->addWidget(openLink_, 0, Qt::AlignLeft);
    slideBlocks_ = new QWidget(loaded_);
    {
        auto* blocks = new QVBoxLayout(slideBlocks_);
        blocks->setContentsMargins(0, 0, 0, 0);
        slides_ = new QComboBox(slideBlocks_);
        slides_->setAccessibleName(QStringLiteral("Slide"));
        connect(slides_, &QComboBox::activated, this,
                [this](int index) { model_.setPageID(slides_->itemData(index).toString()); });
        blocks->addWidget(slides_);
        thumbnailHolder_ = partHolder(slideBlocks_);
        blocks->addWidget(thumbnailHolder_);
        blocks->addWidget(
            textLabel(QStringLiteral("Slide text"), TextStyle::subheadline, slideBlocks_, true, QFont::DemiBold));
        text_ = textLabel(QString(), TextStyle::body, slideBlocks_);
        blocks->addWidget(text_);
        limited_ = textLabel(QStringLiteral("Text preview is limited. Open Slides for the complete slide."),
                             TextStyle::footnote, slideBlocks_);
        blocks->addWidget(limited_);
    }
    loaded->addWidget(slideBlocks_);
    noSlides_ = textLabel(QStringLiteral("No slides returned."), TextStyle::body, loaded_, true);
    loaded->addWidget(noSlides_);
    addStatus(QStringLiteral("Refreshing presentation"), [this] { screen_.readAgain(); });
    page_->column()->addStretch(1);
    setAsk([this] {
        if (!model_.presentation() || !context_.onAsk)
            return;
        // There may be no current slide; the hand-off then names the presentation alone.
        const auto* slide = model_.currentSlide();
        context_.onAsk(NativeGoogleFilesHandoff::slides(
            *model_.presentation(), slide ? std::optional<QString>(slide->objectId) : std::nullopt));
    });
    connect(&model_, &ChangeNotifier::changed, this, &GoogleSlidesReaderView::render);
    render();
}

void GoogleSlidesReaderView::render()
{
    const auto& presentation = model_.presentation();
    renderStatus(presentation.has_value(), model_.loading(), model_.error());
    ask_->parentWidget()->setVisible(presentation.has_value());
    const auto* slide = model_.currentSlide();
    // Without a slide the picture goes, and its key with it, so the same slide opens a new one
    // later.
    if (!presentation || !slide) {
        retire(thumbnail_);
        thumbnailPage_.clear();
    }
    if (!presentation)
        return;
    title_->setText(model_.shownTitle());
    openLink_->setVisible(model_.providerURL().has_value());
    slideBlocks_->setVisible(slide != nullptr);
    noSlides_->setVisible(slide == nullptr);
    if (!slide)
        return;
    {
        const QSignalBlocker quiet(slides_);
        slides_->clear();
        // Reached only with a current slide, so the list is taken to be present.
        const auto& all = *presentation->slides;
        // Labels count from 1 and the index from 0: the first of three slides is slideLabel(1, 3).
        for (size_t i = 0; i < all.size(); ++i)
            slides_->addItem(GoogleSlidesReaderStore::slideLabel(qsizetype(i) + 1, qsizetype(all.size())),
                             all[i].objectId);
        slides_->setCurrentIndex(slides_->findData(slide->objectId));
    }
    const auto preview = slide->preview();
    // Text made of blanks alone counts as none and gets the note.
    const QString text = preview.text.trimmed();
    text_->setText(text.isEmpty() ? QStringLiteral("No text returned for this slide.") : text);
    limited_->setVisible(preview.truncated);
    // Another slide is another picture: the old one never lands on it.
    if (slide->objectId != thumbnailPage_) {
        // The page ID is the whole key, so a refreshed presentation that stays on this slide keeps
        // its picture part. It is recorded before the part opens, so a render() during the opening
        // would not open a second one.
        thumbnailPage_ = slide->objectId;
        replacePart(thumbnail_, thumbnailHolder_, this, [&](std::function<void()> lost) {
            return screen_.openThumbnail(presentation->presentationId, slide->objectId, std::move(lost));
        });
    }
}

} // namespace tessary
