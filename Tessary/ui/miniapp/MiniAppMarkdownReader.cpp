#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppHTMLBudget.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"
#include "Tessary/ui/style/Palette.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>

namespace tessary {

namespace {

struct ImageAt {
    int position;
    QTextImageFormat format;
};

void styleHeadings(QTextDocument& document, double bodySize)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level != 1 && level != 2)
            continue;
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.setTopMargin(level == 1 ? 20 : 16);
        blockFormat.setBottomMargin(8);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat charFormat;
        charFormat.setFontPointSize(bodySize * (level == 1 ? 1.5 : 1.2));
        charFormat.setFontWeight(QFont::DemiBold);
        charFormat.setProperty(QTextFormat::FontSizeAdjustment, 0);
        cursor.mergeCharFormat(charFormat);
    }
}

} // namespace

MiniAppMarkdownReader::MiniAppMarkdownReader(const QString& text, std::optional<QUrl> baseURL, QWidget* parent)
    : MiniAppReaderText(0, 0, 24000, parent), open_(&URLOpener::open), images_(new MiniAppImageLoader(this))
{
    setObjectName(QStringLiteral("mini-app-markdown-reader"));
    if (baseURL)
        setBaseURL(*baseURL);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Palette::primaryText().current());
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);

    QList<QUrl> pictures;
    plainFallback_ = !render(*readerDocument(), text, baseURL, &pictures, &refusedImages_);
    connect(images_, &MiniAppImageLoader::loaded, this,
            [this](const QUrl& url, const QImage& image) { readerDocument()->setImage(url, image); });
    for (const QUrl& url : std::as_const(pictures))
        images_->load(url);
    connect(this, &MiniAppReaderText::linkActivated, this, [this](const QUrl& url) {
        if (MiniAppLinkRule::allowsLink(url) && open_)
            open_(url);
    });
}

bool MiniAppMarkdownReader::render(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                                   QList<QUrl>* images, int* refused, Sanitizer sanitize)
{
    const QFont body = MiniDesignText::font(TextStyle::body);
    document.setDefaultFont(body);
    MiniAppReaderDocument::drawPicturesFromResourcesOnly(document);
    const std::optional<QString> sanitized = sanitize ? sanitize(text) : MiniAppMarkdown::sanitize(text, MiniAppHTMLBudget::maxRun);
    // Shown as typed, never as markup: the raw source must not reach the renderer because sanitising failed.
    if (!sanitized) {
        document.setPlainText(MiniAppHTMLBudget::breakLongRuns(text));
        return false;
    }
    document.setMarkdown(*sanitized, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                                     | QTextDocument::MarkdownNoHTML));
    styleHeadings(document, body.pointSizeF());

    // Every picture is named by its resolved address, or taken out when the rule refuses it.
    std::vector<ImageAt> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                for (int i = 0; i < fragment.length(); ++i)
                    found.push_back({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    QTextCursor cursor(&document);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const QUrl named(it->format.name());
        const QUrl resolved = baseURL ? baseURL->resolved(named) : named;
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        if (!MiniAppLinkRule::allowsImage(resolved)) {
            cursor.removeSelectedText();
            if (refused)
                ++*refused;
            continue;
        }
        QTextImageFormat format = it->format;
        format.setName(resolved.toString(QUrl::FullyEncoded));
        cursor.setCharFormat(format);
        if (images)
            images->prepend(QUrl(format.name()));
    }
    return true;
}

} // namespace tessary
