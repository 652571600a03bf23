#include "Tessary/ui/miniapp/MiniAppEmailReader.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/TextPreviewView.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// The height the text's lines take at `width`, laid out as the plain view lays out its blocks,
// counted only up to `limit`: past it the view scrolls inside anyway, so a long body costs no more
// than the lines a screen holds.
double laidOutHeight(const QTextDocument& document, const QFont& font, double width, double limit)
{
    double height = 0;
    for (QTextBlock block = document.begin(); block.isValid() && height <= limit; block = block.next()) {
        QTextLayout layout(block.text(), font);
        layout.setTextOption(document.defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    return height;
}

} // namespace

MiniAppEmailReader::MiniAppEmailReader(const QString& text, const std::optional<QString>& format, QWidget* parent)
    : QWidget(parent), open_(&URLOpener::open)
{
    setObjectName(QStringLiteral("mini-app-email-reader"));
    auto* layout = flatColumn(this, 8);
    notice_ =
        new MiniDesignLabel(tooLongText(), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), this);
    notice_->setObjectName(QStringLiteral("mail-too-long"));
    notice_->setWordWrap(true);
    notice_->hide();
    layout->addWidget(notice_);
    if (format != QStringLiteral("html")) {
        const QStringView shown = QStringView(text).left(ReaderBudget::maxPlainCharacters);
        showPlain(text.isEmpty() ? placeholder() : shown.toString(), shown.size() < text.size());
        return;
    }
    html_ = new MiniAppReaderText(initialHeight, minimumHeight, maximumHeight, this);
    QPalette colours = html_->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0x20, 0x24, 0x20));
    html_->setPalette(colours);
    connect(html_, &MiniAppReaderText::linkActivated, this, [this](const QUrl& url) {
        if (MiniAppLinkRule::allowsLink(url) && open_)
            open_(url);
    });
    connect(html_, &MiniAppReaderText::contentReady, this, &MiniAppEmailReader::ready);
    layout->insertWidget(0, html_);
    // The markup is reduced in the reader service's helper, then laid out off the window's
    // thread; nothing of it is parsed here.
    DecodingService::deliver(ReaderService::shared().reduceMail(text), this, [this](const ReaderService::Mail& mail) {
        if (!mail.reduced) {
            html_->hide();
            showPlain(mail.plainText.isEmpty() ? placeholder() : mail.plainText, true);
            return;
        }
        const QString document = wrappedDocument(mail.reduced->html);
        html_->setContent(
            [document](QTextDocument& built, const ReaderDeadline&, ReaderBuild&) { built.setHtml(document); },
            mail.pictures);
        showCut(mail.cut);
    });
}

bool MiniAppEmailReader::isReady() const
{
    if (plain_)
        return plain_->isComplete() && !plain_->previewText().isEmpty();
    return html_ && html_->isReady();
}

void MiniAppEmailReader::showCut(bool cut)
{
    cut_ = cut;
    notice_->setVisible(cut);
}

void MiniAppEmailReader::showPlain(const QString& text, bool cut)
{
    plain_ = new TextPreviewView(this);
    plain_->setObjectName(QStringLiteral("mail-plain-text"));
    plain_->setFrameShape(QFrame::NoFrame);
    plain_->setFont(MiniDesignText::font(TextStyle::body));
    plain_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    plain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    makeSeeThroughText(plain_);
    // Its height follows the width its text is wrapped at.
    plain_->viewport()->installEventFilter(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, plain_);
    connect(plain_, &TextPreviewView::completed, this, &MiniAppEmailReader::ready);
    // A body that fills in several slices is measured again once it is all in.
    connect(plain_, &TextPreviewView::completed, this, [this] {
        if (plain_->height() < maximumPlainHeight)
            fitPlain();
    });
    showCut(cut);
    // Filled from the next turn of the event loop, a slice a turn: what made the reader does not
    // pay for the first slice as well.
    QMetaObject::invokeMethod(
        plain_,
        [this, text] {
            plain_->setPreviewText(text);
            fitPlain();
        },
        Qt::QueuedConnection);
}

void MiniAppEmailReader::fitPlain()
{
    const QTextDocument& document = *plain_->document();
    const double margin = document.documentMargin();
    const double width = std::max(1.0, plain_->viewport()->width() - 2 * margin);
    // The view scrolls unless its viewport holds every line below the top margin, and a point more.
    const double chrome = 2 * margin + 2 * plain_->frameWidth() + 1;
    const double lines = laidOutHeight(document, plain_->font(), width, maximumPlainHeight);
    const double least = QFontMetricsF(plain_->font()).lineSpacing();
    plain_->setFixedHeight(
        int(std::ceil(std::clamp(std::max(lines, least) + chrome, 0.0, double(maximumPlainHeight)))));
}

bool MiniAppEmailReader::eventFilter(QObject* watched, QEvent* event)
{
    if (plain_ && watched == plain_->viewport() && event->type() == QEvent::Resize)
        fitPlain();
    return QWidget::eventFilter(watched, event);
}

QString MiniAppEmailReader::wrappedDocument(const QString& body)
{
    return QStringLiteral(
               "<!doctype html><html><head>\n"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
               "style-src 'unsafe-inline'; img-src https: http: data:; font-src 'none'; frame-src 'none'; "
               "form-action 'none'; base-uri 'none'\">\n"
               "<meta name=\"referrer\" content=\"no-referrer\">\n"
               "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
               "<style>body{margin:0;font:16px/1.5 -apple-system,sans-serif;color:#202420;background:white;"
               "overflow-wrap:anywhere}img{max-width:100%;height:auto}table{max-width:100%}pre{white-space:pre-wrap}"
               "</style>\n"
               "</head><body>\n")
           + body + QStringLiteral("</body></html>");
}

} // namespace tessary
