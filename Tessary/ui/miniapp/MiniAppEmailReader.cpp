#include "Tessary/ui/miniapp/MiniAppEmailReader.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppHTMLBudget.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "Tessary/ui/style/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessary {

MiniAppEmailReader::MiniAppEmailReader(const QString& text, const std::optional<QString>& format, QWidget* parent)
    : QWidget(parent), open_(&URLOpener::open)
{
    setObjectName(QStringLiteral("mini-app-email-reader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (format != QStringLiteral("html")) {
        plain_ = new QLabel(text.isEmpty() ? placeholder() : MiniAppHTMLBudget::breakLongRuns(text), this);
        plain_->setTextFormat(Qt::PlainText);
        plain_->setWordWrap(true);
        plain_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        plain_->setFont(MiniDesignText::font(TextStyle::body));
        layout->addWidget(plain_);
        return;
    }
    images_ = new MiniAppImageLoader(this);
    html_ = new MiniAppReaderText(initialHeight, minimumHeight, maximumHeight, this);
    QPalette colours = html_->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0x20, 0x24, 0x20));
    html_->setPalette(colours);
    connect(images_, &MiniAppImageLoader::loaded, html_,
            [this](const QUrl& url, const QImage& image) { html_->readerDocument()->setImage(url, image); });
    connect(html_, &MiniAppReaderText::linkActivated, this, [this](const QUrl& url) {
        if (MiniAppLinkRule::allowsLink(url) && open_)
            open_(url);
    });
    html_->setHtml(wrappedDocument(MiniAppHTMLBudget::prepare(text).html));
    // Only data: pictures stay, decoded on the decoding pool; every other picture is taken out
    // before anything asks for it, so nothing is fetched and no file is read.
    const QList<QUrl> pictures = MiniAppReaderDocument::removePictures(
        *html_->readerDocument(), [](const QUrl& url) { return url.scheme().toLower() == QLatin1StringView("data"); });
    for (const QUrl& url : pictures)
        images_->loadData(url);
    layout->addWidget(html_);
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
