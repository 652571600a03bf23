#pragma once

#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include <QFont>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

class MiniAppImageLoader;

// A body written in GitHub-flavoured Markdown, shown read-only and selectable. The source goes
// through cmark-gfm with every piece of raw HTML cut out, and only what the Markdown means reaches
// the document: nothing in it is ever read as HTML. Links open outside through `openURL` only when
// they are web or mail addresses without credentials; pictures load only over the web without
// credentials, fetched with no cookie or token. A source that cannot be parsed shows as plain text.
// The first 256 KiB of a source are shown; past them the reader says so and offers the body's web
// address ("Open in browser") when it has a safe one. Parsing and laying out run off the window's
// thread within the reader service's budget.
class MiniAppMarkdownReader : public MiniAppReaderText {
    Q_OBJECT
public:
    MiniAppMarkdownReader(const QString& text, std::optional<QUrl> baseURL, QWidget* parent = nullptr);

    // The environment's open-URL action; the desktop's handler unless replaced.
    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }
    // Whether the source showed as plain text because it could not be parsed.
    bool isPlainFallback() const { return lastBuild().plainFallback; }
    MiniAppImageLoader* images() const { return images_; }
    // Pictures named by the source that the picture rule refused and that are not shown.
    int refusedImages() const { return lastBuild().refusedPictures; }

    // Fills `document` from the source (no pictures fetched), as the reader's building thread
    // does; returns false when it fell back to plain text. For the reader and for measuring the
    // cost of a body; `sanitize` stands in for the parse's first step when given.
    using Sanitizer = std::optional<QString> (*)(const QString&);
    static bool render(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                       QList<QUrl>* images = nullptr, int* refused = nullptr, Sanitizer sanitize = nullptr);

    // What the reader's building thread does: the document from the source, within the deadline.
    static void build(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                      const QFont& body, Sanitizer sanitize, const ReaderDeadline* deadline, ReaderBuild& result);

    static QString tooLongText() { return QStringLiteral("This message is too long to show here."); }
    static QString openInBrowserText() { return QStringLiteral("Open in browser"); }

private:
    std::function<void(const QUrl&)> open_;
    MiniAppImageLoader* images_;
    bool fetched_ = false;
};

} // namespace tessary
