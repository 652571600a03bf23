/*
 * Shows one downloaded file in its own top-level window. The constructor picks a kind of content
 * from the file name, then tries to load it, and a file that can't be loaded falls back to a view
 * with its name and a button for the desktop's application. That fallback also resets content_, so
 * content() tells what is shown rather than what the name promised. Closing hides the window and
 * runs the callback once; deleting it is left to the owner.
 */
#include "Tessary/features/chat/ui/ConversationPreviewWindow.h"

#include "Tessary/features/chat/ConversationImageDecoder.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Size bound handed to the image decoder. A picture for which the decoder gives a null image gets
// the name view instead.
constexpr QSize imageLimit(8192, 8192);

} // namespace

// Goes by the file name alone and opens nothing, so the answer is a first guess that the
// constructor may lower to Content::other when loading fails.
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
    // The object outlives its closing, so a pointer to it stays usable after closeEvent until the
    // owner or the parent deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QFileInfo(path).fileName());
    setObjectName(QStringLiteral("file-preview"));
    resize(720, 820);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Runs only inside the constructor, which makes capturing by reference valid here. The
    // button's handler runs later, so it captures its own copy of the path.
    const auto showOther = [&] {
        content_ = Content::other;
        shownText_ = QFileInfo(path).fileName();
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        auto* name = new QLabel(shownText_);
        // A file name holding markup such as <b> is shown literally instead of being rendered.
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
        auto* open = new QPushButton(tr("Open in Default App"));
        connect(open, &QPushButton::clicked, this, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
        v->addStretch(1);
        v->addWidget(name);
        v->addWidget(open, 0, Qt::AlignHCenter);
        v->addStretch(1);
        layout->addWidget(box);
    };

    switch (content_) {
    case Content::pdf: {
        pdf_ = new QPdfDocument(this);
        pdf_->load(path);
        // Any status but Ready leads to the name view, before a QPdfView is made. pdf_ is still
        // set then, so pdf() being non-null doesn't prove that pages are shown.
        if (pdf_->status() != QPdfDocument::Status::Ready) {
            showOther();
            break;
        }
        auto* view = new QPdfView(this);
        view->setDocument(pdf_);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        layout->addWidget(view);
        break;
    }
    case Content::image: {
        QFile file(path);
        // A file that won't open and one that won't decode both end as a null image, so one check
        // covers the two.
        const QImage image = file.open(QIODevice::ReadOnly) ? ConversationImageDecoder::decode(file.readAll(), imageLimit)
                                                            : QImage();
        if (image.isNull()) {
            showOther();
            break;
        }
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image));
        label->setAlignment(Qt::AlignCenter);
        auto* scroll = new QScrollArea;
        scroll->setWidget(label);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        break;
    }
    case Content::text: {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            showOther();
            break;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Reads no more than maxTextBytes. If the limit cuts a multi-byte character, the stateful
        // decoder holds back its incomplete bytes instead of showing a replacement character at
        // the end.
        shownText_ = utf8(file.read(maxTextBytes));
        auto* text = new QPlainTextEdit;
        text->setReadOnly(true);
        text->setPlainText(shownText_);
        text->setFont(QFont(QStringLiteral("monospace")));
        layout->addWidget(text);
        break;
    }
    case Content::other:
        showOther();
        break;
    }
}

ConversationPreviewWindow::~ConversationPreviewWindow() = default;

void ConversationPreviewWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // closed_ is emptied before the call, so a second close, even one made from inside the
    // callback, finds nothing to run. The local copy keeps the function alive while it runs.
    // Destroying the window without closing it doesn't run it.
    if (auto closed = std::exchange(closed_, {}))
        closed();
}

} // namespace tessary
