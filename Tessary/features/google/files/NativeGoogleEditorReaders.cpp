/*
 * Shows a Google document as read-only text inside the app. The reader view owns a model and
 * redraws from it on each change signal; showing the view starts a load and hiding it stops the
 * task behind that load. When the version or the selected tab differs from what was last laid out,
 * it builds content rows from the model's elements and gives them to the content view. That view
 * appends them in slices across event loop turns, so a long document does not hold up the
 * interface in one go.
 */
#include "Tessary/features/google/files/NativeGoogleEditorReaders.h"

#include "Tessary/features/google/files/NativeGoogleFileReaders.h"
#include "Tessary/features/google/files/NativeGoogleFilesBlocks.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/google/NativeGoogleFilesHandoff.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Content = NativeGoogleDocumentContent;

// Plain text format matters because titles come from the document: a title such as `<b>Plan</b>`
// shows as typed and is not rendered as rich text.
QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent, bool secondary = false,
                  QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(MiniDesignText::font(style, weight));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Line breaks inside a row stay inside its block; the one that ends a paragraph goes.
QString inline_(QString text)
{
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// Strips every trailing break, in both forms, as callers run `inline_` first. "Total" followed by
// two breaks becomes "Total", while breaks between words stay.
QString withoutEnd(QString text)
{
    while (text.endsWith(QChar::LineSeparator) || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// With no URL the button is still created, so layouts need no special case, but it is hidden and
// has no click handler.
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

// Only documents have a reader here; any other kind gets the placeholder screen.
QWidget* makeEditorReader(const NativeGoogleFilesContext& context, NativeGoogleFileKind kind, const QString& id,
                          QWidget* parent)
{
    if (kind == NativeGoogleFileKind::docs)
        return new NativeGoogleDocumentReaderView(context, id, parent);
    return new PendingScreen(PendingScreen::unavailableText(), parent);
}

// ---- content ----

NativeGoogleDocumentContentView::NativeGoogleDocumentContentView(QWidget* parent) : QTextBrowser(parent)
{
    // Keeps QTextBrowser from navigating to a clicked link itself, which would replace the shown
    // document. `anchorClicked` is still emitted and handled below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The text is filled by code alone, so an undo history would only cost memory as slices are
    // inserted.
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // Only addresses that passed the check became links; check again before leaving the app.
        if (const auto safe = NativeGoogleFilesInput::secureURL(url.toString(QUrl::FullyEncoded)))
            URLOpener::open(*safe);
    });
}

// The generation goes up first, so a slice still queued for the previous content finds a different
// number and does nothing. The first slice is laid out before this returns, so `completed` may be
// emitted during the call: connect to it beforehand.
void NativeGoogleDocumentContentView::setContent(NativeGoogleDocumentContent content)
{
    ++generation_;
    content_ = std::move(content);
    at_ = 0;
    clear();
    appendSlice();
}

// Lays out the next rows from `at_` and queues itself until all are done. If a slice were 20 rows,
// 45 rows would go in as 0 to 19, 20 to 39 and 40 to 44, the last end being clamped to the row
// count.
void NativeGoogleDocumentContentView::appendSlice()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const size_t end = std::min(content_.rows.size(), at_ + rowsPerSlice);
    for (; at_ < end; ++at_) {
        // A cleared document already holds one empty block. Row 0 uses it, and later rows each
        // start a new one; otherwise the text would open with a blank line.
        if (at_ > 0 || !cursor.block().text().isEmpty())
            cursor.insertBlock();
        QTextBlockFormat block;
        block.setTopMargin(4);
        block.setBottomMargin(4);
        cursor.setBlockFormat(block);
        const Content::Row& row = content_.rows[at_];
        if (const auto* p = std::get_if<Content::Paragraph>(&row)) {
            QTextCharFormat base;
            const QFont font = p->style == Content::Style::title     ? MiniDesignText::font(TextStyle::largeTitle)
                               : p->style == Content::Style::heading ? MiniDesignText::font(TextStyle::title2, QFont::Bold)
                                                                     : MiniDesignText::font(TextStyle::body);
            base.setFont(font);
            cursor.insertText(p->prefix, base);
            for (size_t i = 0; i < p->spans.size(); ++i) {
                const Content::Span& span = p->spans[i];
                // Each span starts again from the base format, so bold, italics or a link in one
                // span does not run on into the next.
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
                // Only the last span loses its trailing break. For the spans "Hello " and "world"
                // plus a break, the second is trimmed, while a break ending an earlier span is
                // kept as a line break within the paragraph.
                cursor.insertText(i + 1 == p->spans.size() ? withoutEnd(text) : text, format);
            }
        } else if (const auto* t = std::get_if<Content::Table>(&row)) {
            // Rows may differ in length, so the widest sets the column count: rows of 3, 1 and 2
            // cells give 3 columns, with the missing cells left blank.
            size_t columns = 0;
            for (const auto& cells : t->rows)
                columns = std::max(columns, cells.size());
            // Qt makes no table without rows or columns, and the result is used unchecked below.
            // `continue` still advances `at_`, so the row is passed over.
            if (t->rows.empty() || columns == 0)
                continue;
            QTextTableFormat format;
            format.setCellPadding(10);
            format.setCellSpacing(0);
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(palette().color(QPalette::Mid));
            format.setAlignment(Qt::AlignLeft);
            // Fixed widths let a table grow wider than the view instead of squeezing its text: 3
            // columns take 480 before padding and borders.
            format.setColumnWidthConstraints(
                QList<QTextLength>(qsizetype(columns), QTextLength(QTextLength::FixedLength, 160)));
            QTextTable* table = cursor.insertTable(int(t->rows.size()), int(columns), format);
            for (size_t r = 0; r < t->rows.size(); ++r)
                for (size_t c = 0; c < t->rows[r].size(); ++c)
                    table->cellAt(int(r), int(c)).firstCursorPosition().insertText(withoutEnd(inline_(t->rows[r][c])));
            // `insertTable` leaves the cursor in the first cell. Without this move the next row
            // would be written inside the table.
            cursor.movePosition(QTextCursor::End);
        } else if (const auto* contents = std::get_if<Content::Contents>(&row)) {
            QTextCharFormat plain;
            plain.setFont(MiniDesignText::font(TextStyle::body));
            cursor.insertText(withoutEnd(inline_(contents->text)), plain);
        }
    }
    if (isComplete()) {
        emit completed();
        return;
    }
    // The zero timer lets pending events run between slices. With `this` as context, a destroyed
    // view gets no call, and the captured generation drops slices of replaced content.
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation == generation_)
            appendSlice();
    });
}

// ---- document reader ----

NativeGoogleDocumentReaderView::NativeGoogleDocumentReaderView(NativeGoogleFilesContext context, QString id,
                                                               QWidget* parent)
    : QWidget(parent), context_(std::move(context)), model_(*context_.client, std::move(id), context_.token)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(textLabel(QStringLiteral("Document"), TextStyle::title2, this, false, QFont::DemiBold), 1);
    refresh_ = new QPushButton(QStringLiteral("Refresh document"), this);
    // Loads without the token from `task_`, so hiding the view does not cancel this load through
    // it.
    connect(refresh_, &QPushButton::clicked, this, [this] { model_.load(); });
    bar->addWidget(refresh_);
    outer->addLayout(bar);
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    outer->addWidget(page, 1);
    QVBoxLayout* column = page->column();

    // Everything that needs a document sits in this one widget, so `render` shows or hides it as a
    // whole.
    loaded_ = new QWidget(page);
    auto* loaded = new QVBoxLayout(loaded_);
    loaded->setContentsMargins(0, 0, 0, 0);
    title_ = textLabel(QString(), TextStyle::title2, loaded_, false, QFont::Bold);
    loaded->addWidget(title_);
    loaded->addWidget(linkButton(QStringLiteral("Open in Google Docs"),
                                 NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()), loaded_),
                      0, Qt::AlignLeft);
    tabs_ = new QComboBox(loaded_);
    tabs_->setAccessibleName(QStringLiteral("Document tab"));
    // `activated` fires only when the user picks an entry, not when code changes the index, so
    // refilling the box in `render` cannot select a tab in the model.
    connect(tabs_, &QComboBox::activated, this, [this](int index) { model_.setTabID(tabs_->itemData(index).toString()); });
    loaded->addWidget(tabs_);
    section_ = textLabel(QString(), TextStyle::subheadline, loaded_, true, QFont::DemiBold);
    loaded->addWidget(section_);
    noBody_ = textLabel(QStringLiteral("No body text returned for this tab."), TextStyle::body, loaded_, true);
    loaded->addWidget(noBody_);
    content_ = new NativeGoogleDocumentContentView(loaded_);
    content_->setMinimumHeight(320);
    loaded->addWidget(content_, 1);
    limited_ = textLabel(QStringLiteral("Preview is limited. Open Google Docs for the complete document."),
                         TextStyle::footnote, loaded_, true);
    loaded->addWidget(limited_);
    loaded->addWidget(new MiniAppFootnote(
        QStringLiteral("Text, headings, links and tables. Open Google Docs for images, comments and exact formatting."),
        loaded_));
    column->addWidget(loaded_);

    skeleton_ = new NativeGoogleFilesSkeleton(page);
    column->addWidget(skeleton_);
    refreshing_ = textLabel(QStringLiteral("Refreshing document"), TextStyle::footnote, page, true);
    column->addWidget(refreshing_);
    failure_ = new NativeGoogleFilesFailure([this] { model_.load(); },
                                            [this] {
                                                if (context_.onManage)
                                                    context_.onManage();
                                            },
                                            page);
    column->addWidget(failure_);
    // A second link outside `loaded_`, so the document can still be opened in Google Docs when
    // nothing could be read here.
    openLink_ = linkButton(QStringLiteral("Open in Google Docs"),
                           NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()), page);
    column->addWidget(openLink_, 0, Qt::AlignLeft);
    column->addStretch(1);

    ask_ = new AskQuibbButton(context_.appState, std::nullopt, [this] {
        if (model_.document() && context_.onAsk)
            context_.onAsk(NativeGoogleFilesHandoff::document(*model_.document()));
    });
    page->setBottomBar(ask_);

    // `render` also runs once directly, as no change has been signalled yet and the widgets need
    // their starting visibility.
    connect(&model_, &ChangeNotifier::changed, this, &NativeGoogleDocumentReaderView::render);
    render();
}

// Spontaneous events come from the window system, for example when a minimised window is restored,
// and start no load. The key joins token and document id, so a change of either counts as a
// different read.
void NativeGoogleDocumentReaderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && task_.moveTo(context_.token + u':' + model_.id()))
        model_.load(task_.token());
}

// Minimising the window leaves a running read alone; only hiding the view within the application
// stops it.
void NativeGoogleDocumentReaderView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        task_.stop();
}

// Brings every widget in line with the model, and may run at any time. A first load shows the
// skeleton; a later one keeps the old document visible with the refreshing note. An error can
// appear beside a document that was read earlier.
void NativeGoogleDocumentReaderView::render()
{
    const auto& document = model_.document();
    loaded_->setVisible(document.has_value());
    ask_->setVisible(document.has_value());
    skeleton_->setVisible(!document && model_.loading());
    refreshing_->setVisible(document && model_.loading());
    refresh_->setEnabled(!model_.loading());
    failure_->setVisible(model_.error().has_value());
    failure_->setMessage(model_.error().value_or(QString()));
    openLink_->setVisible(!document && NativeGoogleFileKinds::providerURL(NativeGoogleFileKind::docs, model_.id()));
    if (!document) {
        // Forgets what was laid out, so a document that comes back with the same version and tab
        // is still laid out again.
        shown_.reset();
        return;
    }
    title_->setText(model_.shownTitle());
    const auto tabs = model_.tabs();
    tabs_->setVisible(tabs.size() >= 2);
    {
        // The box is refilled on every render, and clearing and adding entries changes its current
        // index. Blocking its signals keeps that internal; the selection lost by clearing is then
        // restored from the model.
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
    // Version and tab id together identify the layout. Going from version 3, tab "a" to tab "b"
    // lays out again, while a mere change of the loading state leaves the pair equal and so keeps
    // the text and the reader's scroll position.
    const std::pair<qint64, QString> now{model_.version(), selected ? selected->tabProperties.tabId : QString()};
    if (shown_ != now) {
        shown_ = now;
        Content content = Content::build(elements);
        // Read `limited` before the next line moves the content away.
        limited_->setVisible(content.limited);
        content_->setContent(std::move(content));
    }
}

} // namespace tessary
