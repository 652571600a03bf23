/*
 * Chooses how to show a file from its name alone, then starts the matching reader in the
 * constructor. Pictures and text come back through callbacks that build a widget, hand it to
 * showWidget and call settle, while a PDF view goes in at once and settles when it reports itself
 * opened. The failure paths of all three lead to showOther, which leaves a name and a button.
 * shown_ holds the current view, and ready_ lets contentReady out only once.
 */
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"

#include "Tessary/ui/miniapp/ConversationPdfPagesView.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/platform/media/TextPreview.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

// The order decides when a name passes more than one test: PDF wins over picture, and picture over
// text. The file is not opened here, so a misleading name shows up only when reading it fails.
ConversationPreviewWindow::Content ConversationPreviewWindow::contentOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (ConversationLibraryItem::isPDFFilename(name))
        return Content::pdf;
    if (ConversationLibraryItem::isImageFilename(name))
        return Content::image;
    if (ConversationLibraryItem::isTextFilename(name))
        return Content::text;
    return Content::other;
}

ConversationPreviewWindow::ConversationPreviewWindow(const QString& path, std::function<void()> closed, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(path), closed_(std::move(closed)), content_(contentOf(path))
{
    // Closing only hides the window. Its parent or whoever holds it has to delete it, and the
    // closed callback tells them when it has closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    KitKeyboardReturn::watch(this);
    setWindowTitle(QFileInfo(path).fileName());
    setObjectName(QStringLiteral("file-preview"));
    resize(720, 820);
    // Escape closes it, as it closes the application's sheets.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    auto& decoding = DecodingService::shared();
    switch (content_) {
    case Content::pdf: {
        // The view is shown before the document opens, so pageCount() starts at 0 and settle waits
        // for the opened signal.
        auto* pages = new ConversationPdfPagesView(path, [this] { showOther(); });
        connect(pages, &ConversationPdfPagesView::opened, this, &ConversationPreviewWindow::settle);
        showWidget(pages);
        break;
    }
    case Content::image:
        DecodingService::deliver(decoding.decodeFile(path, PicturePurpose::preview, {}, Qt::KeepAspectRatio, this),
                                 this, [this](const Picture& picture) {
                                     if (!picture.ok()) {
                                         showOther();
                                         return;
                                     }
                                     auto* label = new QLabel;
                                     label->setPixmap(QPixmap::fromImage(picture.image));
                                     label->setAlignment(Qt::AlignCenter);
                                     auto* scroll = new QScrollArea;
                                     scroll->setWidget(label);
                                     // The label fills the viewport, so a small picture sits in
                                     // the middle and one larger than the window scrolls.
                                     scroll->setWidgetResizable(true);
                                     showWidget(scroll);
                                     settle();
                                 });
        break;
    case Content::text:
        // The task holds its own copy of path because it runs off this thread, where the window's
        // members must not be read.
        DecodingService::deliver(decoding.run([path] { return TextPreview::shownFile(path, maxTextBytes); }, this),
                                 this, [this](const std::optional<QString>& text) {
                                     // Only a missing result is a failure; an empty string that
                                     // did arrive is still shown as text.
                                     if (!text) {
                                         showOther();
                                         return;
                                     }
                                     shownText_ = *text;
                                     auto* view = new TextPreviewView;
                                     view->setFont(QFont(QStringLiteral("monospace")));
                                     view->setPreviewText(shownText_);
                                     showWidget(view);
                                     settle();
                                 });
        break;
    // With nothing to wait for, contentReady is emitted inside the constructor, before a caller
    // can connect to it. Callers have to check isContentReady() as well.
    case Content::other: showOther(); break;
    }
}

void ConversationPreviewWindow::showWidget(QWidget* widget)
{
    // Deletion waits for the event loop because the view being replaced may be the PDF view whose
    // own failure callback led here.
    if (shown_)
        shown_->deleteLater();
    shown_ = widget;
    layout_->addWidget(widget);
}

void ConversationPreviewWindow::settle()
{
    // The flag is set before the signal goes out, so a slot sees isContentReady() as true, and a
    // later fallback to showOther does not announce the content twice.
    if (std::exchange(ready_, true))
        return;
    emit contentReady();
}

void ConversationPreviewWindow::showOther()
{
    // content() stops reporting the kind guessed from the name once that kind could not be shown.
    content_ = Content::other;
    shownText_ = QFileInfo(path_).fileName();
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    auto* name = new QLabel(shownText_);
    // A file name may hold characters such as "<b>", which a label would otherwise be free to read
    // as markup.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    auto* open = new QPushButton(tr("Open in Default App"));
    connect(open, &QPushButton::clicked, this,
            [path = path_] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    v->addStretch(1);
    v->addWidget(name);
    v->addWidget(open, 0, Qt::AlignHCenter);
    v->addStretch(1);
    showWidget(box);
    settle();
}

int ConversationPreviewWindow::pageCount() const
{
    // The cast gives null for any other view and while nothing is shown, so after a fallback the
    // count is 0 again.
    const auto* pages = qobject_cast<const ConversationPdfPagesView*>(shown_);
    return pages ? pages->pageCount() : 0;
}

// Destroying a window that was never closed does not run closed_.
ConversationPreviewWindow::~ConversationPreviewWindow() = default;

void ConversationPreviewWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Taking the callback out first makes it run at most once, even if the window is shown and
    // closed again. No member is touched after the call.
    if (auto closed = std::exchange(closed_, {}))
        closed();
}

} // namespace tessary
