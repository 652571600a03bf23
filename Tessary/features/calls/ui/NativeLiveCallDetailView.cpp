/*
 * Shows one saved call as a scrolling page that is thrown away and built anew from the store
 * whenever the store or the assistant changes. Clicks go to the store or the screen and never edit
 * the page directly; what they alter comes back through the store's changed signal. That signal
 * first rebuilds the page, then opens or closes the two file sheets to match the store's paths,
 * then reports the load outcome. The sheets hang off the view itself and not off the page, so a
 * rebuild leaves an open sheet alone. Previews are filled later, once decoding or reading has
 * finished.
 */
#include "Tessary/features/calls/ui/NativeLiveCallDetailView.h"

#include "Tessary/features/calls/CallsScreens.h"
#include "Tessary/features/calls/CallsStyle.h"
#include "Tessary/features/calls/ui/CallsSheet.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/TextPreview.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/calls/LiveCallDetailStore.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimeZone>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Text is not selectable unless the caller asks for it; here only the transcript's spoken lines
// do.
QLabel* plainLabel(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent,
                   bool selectable = false)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QPushButton* rowButton(const QString& text, const QString& glyph, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setMinimumHeight(44);
    setSymbolIcon(button, glyph, Palette::primaryText(), SystemSymbol::points(16));
    // A push button centres its text by default, and has no alignment property of its own, so the
    // style sheet moves it to the left.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// What the preview shows of a staged file: its text, or its picture decoded within its budget. Both
// are read off the window's thread and arrive in the widget returned at once.
QWidget* previewOf(const QString& path)
{
    // The kind of preview is chosen from the file's name alone, not from its contents. The
    // returned widget has no parent yet: the caller must hand it to an owner, as syncSheets() does
    // through setContent().
    auto& decoding = DecodingService::shared();
    if (ConversationLibraryItem::isImageFilename(QFileInfo(path).fileName())) {
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        auto* scroll = new QScrollArea;
        // The scroll area takes ownership of the label, so returning the scroll area is enough to
        // hand over both.
        scroll->setWidget(label);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        DecodingService::deliver(
            decoding.decodeFile(path, PicturePurpose::preview, {}, Qt::KeepAspectRatio, label), label,
            [label](const Picture& picture) { label->setPixmap(QPixmap::fromImage(picture.image)); });
        return scroll;
    }
    auto* view = new TextPreviewView;
    view->setFrameShape(QFrame::NoFrame);
    // The lambda holds its own copy of the path because it runs later on another thread, when the
    // caller's string may be gone. Reading is bounded by the store's text limit, and a file that
    // yields no text leaves the view empty.
    DecodingService::deliver(
        decoding.run([path] { return TextPreview::shownFile(path, LiveCallDetailStore::maxTextBytes); }, view), view,
        [view](const std::optional<QString>& text) { view->setPreviewText(text.value_or(QString())); });
    return view;
}

} // namespace

NativeLiveCallDetailView::NativeLiveCallDetailView(LiveCallDetailScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), store_(&screen.store())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    column_ = paddedColumn(page, {20, 20, 20, 20}, 24);
    // This stretch stays the last entry in the column. Each page is inserted at index 0, above it,
    // so a short page keeps to the top and isn't spread over the height.
    column_->addStretch(1);
    scroll->setWidget(readableWidth(page, MiniDesignPageLayout::reader));
    // The scroll area must not paint a background of its own, or it would cover the canvas drawn
    // in paintEvent().
    makeSeeThrough(scroll);
    outer->addWidget(scroll);

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { screen_.refresh(); });
    // The assistant supplies only wording on the page, such as its name, so this change needs
    // neither the sheets nor the outcome looked at.
    connect(&screen_, &LiveCallDetailScreen::assistantChanged, this, &NativeLiveCallDetailView::rebuild);
    connect(store_, &LiveCallDetailStore::changed, this, [this] {
        rebuild();
        syncSheets();
        outcome_.report(this, store_->outcome());
    });
    // The first page is drawn from whatever the store holds already, without waiting for a signal.
    // It needs column_ to be set by now.
    rebuild();
}

NativeLiveCallDetailView::~NativeLiveCallDetailView() = default;

const QString& NativeLiveCallDetailView::id() const
{
    return store_->id();
}

void NativeLiveCallDetailView::startLive()
{
    screen_.startLive();
}

void NativeLiveCallDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    screen_.setShown(true);
}

void NativeLiveCallDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Qt also sends hide events when an ancestor is hidden, so the screen hears of it when the
    // whole page is covered by another in a stack, not just when this widget is hidden directly.
    screen_.setShown(false);
}

void NativeLiveCallDetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

// Builds the whole page from the store's current state. Nothing is carried over from the previous
// page, so anything that must outlast a change has to live in the store or in this view.
void NativeLiveCallDetailView::rebuild()
{
    // The old page may be running the click that changed the state: it goes afterwards.
    if (body_) {
        // Deletion waits for the event loop, so the old page is still in the column when the new
        // one is inserted. Hiding it takes it out of the layout's reckoning, and the two never
        // show together.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget;
    auto* layout = flatColumn(body_, 24);
    const QString name = screen_.assistantName();
    const std::optional<NativeVoiceDetail>& detail = store_->detail();

    if (detail) {
        auto* header = new QWidget(body_);
        auto* headerLayout = flatColumn(header, 8);
        headerLayout->addWidget(plainLabel(name, MiniDesignText::serifFont(TextStyle::largeTitle, QFont::DemiBold),
                                           Palette::primaryText(), header));
        headerLayout->addWidget(plainLabel(QStringLiteral("Your conversation \u00B7 ") + store_->durationText(),
                                           MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(),
                                           header));
        // A start time that can't be parsed simply leaves this line out. The time is shown in the
        // computer's own zone: a call begun at 23:30 UTC reads as 01:30 the next day where clocks
        // are two hours ahead.
        if (const auto started = parseInternetDateTime(detail->started_at))
            headerLayout->addWidget(plainLabel(formatDateTemplate(*started, u"MMMdjm", QTimeZone::systemTimeZone()),
                                               MiniDesignText::font(TextStyle::caption), Palette::secondaryText(),
                                               header));
        // sharedButtons() leaves this button out by its "Call " prefix, so the wording here and
        // the test there must change together.
        auto* call = rowButton(QStringLiteral("Call ") + name, QStringLiteral("phone"), header);
        connect(call, &QPushButton::clicked, this, &NativeLiveCallDetailView::startLive);
        headerLayout->addWidget(call, 0, Qt::AlignLeft);
        layout->addWidget(header);

        const auto& items = store_->results().items();
        if (!items.empty()) {
            layout->addWidget(plainLabel(QStringLiteral("Shared with you"),
                                         MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::primaryText(),
                                         body_));
            for (const ConversationLiveResult& item : items) {
                if (item.file) {
                    auto* button = rowButton(item.file->filename, QStringLiteral("doc"), body_);
                    // The state is read once, when the row is built. While a file is opening all
                    // file rows are disabled, and they are enabled again by a later rebuild; link
                    // rows stay usable throughout.
                    button->setEnabled(!store_->opening());
                    // The click keeps its own copy, since item refers into the store's results,
                    // which may be replaced before the user clicks.
                    const ConversationFile file = *item.file;
                    connect(button, &QPushButton::clicked, this, [this, file] { store_->open(file); });
                    layout->addWidget(button);
                } else {
                    const QString host = item.url.host();
                    auto* button =
                        rowButton(host.isEmpty() ? QStringLiteral("Open link") : host, QStringLiteral("link"), body_);
                    const QUrl url = item.url;
                    connect(button, &QPushButton::clicked, this, [this, url] { screen_.openLink(url); });
                    layout->addWidget(button);
                }
            }
        }

        layout->addWidget(plainLabel(QStringLiteral("Transcript"),
                                     MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::primaryText(),
                                     body_));
        if (detail->transcript.empty())
            layout->addWidget(new MiniDesignNotice(QStringLiteral("No saved transcript"),
                                                   QStringLiteral("A transcript wasn\u2019t saved for this call."),
                                                   QStringLiteral("text.bubble"), body_));
        for (const ConversationVoiceTranscript::Part& part : detail->transcript) {
            auto* row = new QWidget(body_);
            auto* rowLayout = flatColumn(row, 8);
            // Only the exact speaker value "assistant" gets the assistant's name; every other
            // value is shown as "You".
            rowLayout->addWidget(plainLabel(part.speaker == u"assistant" ? name : QStringLiteral("You"),
                                            MiniDesignText::font(TextStyle::caption, QFont::DemiBold),
                                            Palette::secondaryText(), row));
            rowLayout->addWidget(
                plainLabel(part.text, MiniDesignText::font(TextStyle::body), Palette::primaryText(), row, true));
            layout->addWidget(row);
        }
    } else if (!store_->error()) {
        layout->addWidget(new MiniDesignLoading(QStringLiteral("Loading your call"), 4, body_));
    }
    // Checked apart from the detail, not as its alternative: with both present, the saved call
    // stays on the page and the notice with its retry button follows below it. With neither, only
    // the loading placeholder shows.
    if (const std::optional<QString>& error = store_->error()) {
        layout->addWidget(new MiniDesignNotice(QStringLiteral("Call couldn\u2019t load"), *error,
                                               QStringLiteral("exclamationmark.circle"), body_));
        layout->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { store_->retry(); }, body_));
    }
    column_->insertWidget(0, body_);
}

// Searches the current page only, so neither an old page awaiting deletion nor an open sheet adds
// its texts.
QStringList NativeLiveCallDetailView::texts() const
{
    QStringList texts;
    for (const QLabel* label : body_->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    for (const QPushButton* button : body_->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

QList<QAbstractButton*> NativeLiveCallDetailView::sharedButtons() const
{
    QList<QAbstractButton*> buttons;
    for (QPushButton* button : body_->findChildren<QPushButton*>())
        if (!button->text().startsWith(QStringLiteral("Call ")))
            buttons << button;
    return buttons;
}

// Brings each sheet in line with its path in the store: a path without a sheet opens one, a sheet
// without a path is dismissed. When both or neither exist nothing happens, so repeated change
// signals don't stack up sheets.
void NativeLiveCallDetailView::syncSheets()
{
    const std::optional<QString>& preview = store_->previewPath();
    if (preview && !preview_) {
        preview_ = new CallsSheet(QFileInfo(*preview).fileName(), QStringLiteral("Done"), QString(), this);
        preview_->setContent(previewOf(*preview));
        // The sheet isn't closed here. The request goes to the store, and the sheet is dismissed
        // when a later sync finds no preview path.
        connect(preview_, &CallsSheet::dismissRequested, this, [this] { store_->closePreview(); });
    } else if (!preview && preview_) {
        preview_->dismiss();
        // Cleared at once, so that the next path gets a new sheet even if the dismissed one still
        // exists.
        preview_ = nullptr;
    }

    const std::optional<QString> unsupported = store_->unsupportedPath();
    if (unsupported && !unsupported_) {
        unsupported_ = new CallsSheet(QString(), QStringLiteral("Done"), QString(), this);
        auto* content = new QWidget;
        auto* layout = paddedColumn(content, {24, 24, 24, 24}, 20);
        layout->addStretch(1);
        auto* title =
            plainLabel(QStringLiteral("Preview unavailable"),
                       MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), Palette::primaryText(), content);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto* save = rowButton(QStringLiteral("Save or share file"), QStringLiteral("square.and.arrow.up"), content);
        // Copied for the click handlers, which run after this function's local value is gone.
        const QString path = *unsupported;
        // The desktop's share is a copy saved where the user chooses.
        connect(save, &QPushButton::clicked, this, [this, path] {
            auto* dialog = new QFileDialog(this, QStringLiteral("Save or share file"), QFileInfo(path).fileName());
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            // open() returns at once, so the dialog can't live on the stack; it deletes itself
            // when closed. Its parent is the view, not the button or the sheet, so it doesn't go
            // away with them.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The dialog has asked before replacing a file there.
            connect(dialog, &QFileDialog::fileSelected, dialog, [path](const QString& target) {
                QFile::remove(target);
                PrivateFiles::copy(path, target);
            });
            KitKeyboardReturn::watch(dialog);
            dialog->open();
        });
        layout->addWidget(save, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        unsupported_->setContent(readableWidth(content, MiniDesignPageLayout::form));
        connect(unsupported_, &CallsSheet::dismissRequested, this, [this] { store_->closeUnsupported(); });
    } else if (!unsupported && unsupported_) {
        unsupported_->dismiss();
        unsupported_ = nullptr;
    }
}

} // namespace tessary
