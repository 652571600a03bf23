/*
 * Turns a Markdown source into the content of a read-only text view and connects its pictures and
 * links. The constructor hands the base class a job that calls build, which cuts the source to
 * length, has MiniAppMarkdown write the HTML and fills the document. The job's result names the
 * pictures, which are fetched once the content is ready. The static render runs the same build
 * directly, with no deadline.
 */
#include "Tessary/ui/miniapp/MiniAppMarkdownReader.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppImageLoader.h"
#include "Tessary/ui/miniapp/MiniAppLinkRule.h"
#include "Tessary/ui/miniapp/MiniAppMarkdown.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/base/TextRuns.h"

namespace tessary {

MiniAppMarkdownReader::MiniAppMarkdownReader(const QString& text, std::optional<QUrl> baseURL, QWidget* parent)
    : MiniAppReaderText(0, 0, 24000, parent), open_(&URLOpener::open), images_(new MiniAppImageLoader(this))
{
    setObjectName(QStringLiteral("mini-app-markdown-reader"));
    if (baseURL)
        setBaseURL(*baseURL);
    makeSeeThroughText(this);

    const QFont body = MiniDesignText::font(TextStyle::body);
    setFont(body);
    // The job holds its own copies of the text, address and font, since it runs away from the
    // window's thread and must not reach into the widget.
    setContent([text, baseURL, body](QTextDocument& document, const ReaderDeadline& deadline, ReaderBuild& result) {
        build(document, text, baseURL, body, nullptr, &deadline, result);
    });
    connect(images_, &MiniAppImageLoader::loaded, this, &MiniAppMarkdownReader::setImage);
    // The pictures are asked for once the first layout names them.
    connect(this, &MiniAppReaderText::contentReady, this, [this] {
        // contentReady may come again after a later layout; the exchange lets only the first one
        // start the fetches.
        if (std::exchange(fetched_, true))
            return;
        for (const QUrl& url : lastBuild().pictures)
            images_->load(url);
    });
    connect(this, &MiniAppReaderText::linkActivated, this, [this](const QUrl& url) {
        // The address is checked again at the click, and open_ may be empty because setOpenURL
        // takes any function.
        if (MiniAppLinkRule::allowsLink(url) && open_)
            open_(url);
    });
}

void MiniAppMarkdownReader::build(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                                  const QFont& body, Sanitizer sanitize, const ReaderDeadline* deadline,
                                  ReaderBuild& result)
{
    document.setDefaultFont(body);
    MiniAppReaderDocument::drawPicturesFromResourcesOnly(document);
    const QString source = QStringView(text).left(ReaderBudget::maxMarkdownCharacters).toString();
    // The cut source is shorter than the text only when something was left off; a text of exactly
    // the limit is not marked as longer.
    const bool longer = source.size() < text.size();
    // Without a sanitizer the source goes on as it is, and MiniAppMarkdown::render drops the raw
    // HTML itself. A sanitizer that returns none leads to the plain text below.
    const std::optional<QString> sanitized = sanitize ? sanitize(source) : std::optional<QString>(source);
    std::optional<MiniAppMarkdown::Rendered> rendered;
    if (sanitized)
        rendered = MiniAppMarkdown::render(
            *sanitized, baseURL, {}, [deadline] { return deadline && deadline->passed(); },
            &MiniAppLinkRule::allowsLink, &MiniAppLinkRule::allowsImage);
    // Shown as typed, never as markup: the raw source must not reach the document because parsing failed.
    if (!rendered) {
        document.setPlainText(TextRuns::broken(source));
        result.plainFallback = true;
        result.cut = longer;
        return;
    }
    QString html = std::move(rendered->html);
    result.cut = longer || rendered->cut;
    if (result.cut) {
        html += QStringLiteral("<p><i>") + tooLongText() + QStringLiteral("</i>");
        // The notice appears whenever something was cut, but its link only with a base address
        // that passes the check. The address is escaped through append because it goes inside an
        // attribute.
        if (baseURL && isSafeLink(*baseURL)) {
            QString address;
            int run = 0;
            TextRuns::append(address, baseURL->toString(QUrl::FullyEncoded), run, true, 0);
            html += QStringLiteral(" <a href=\"") + address + QStringLiteral("\">") + openInBrowserText()
                    + QStringLiteral("</a>");
        }
        html += QStringLiteral("</p>");
    }
    document.setHtml(html);
    result.pictures = std::move(rendered->pictures);
    result.refusedPictures = rendered->refusedPictures;
}

bool MiniAppMarkdownReader::render(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                                   QList<QUrl>* images, int* refused, Sanitizer sanitize)
{
    ReaderBuild result;
    // The null deadline means the stop test never fires, so only the size budget bounds this call.
    build(document, text, baseURL, MiniDesignText::font(TextStyle::body), sanitize, nullptr, result);
    if (images)
        *images = result.pictures;
    if (refused)
        *refused = result.refusedPictures;
    // A shortened body still counts as success; only the plain text fallback returns false.
    return !result.plainFallback;
}

} // namespace tessary
