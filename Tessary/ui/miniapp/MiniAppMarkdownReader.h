#pragma once

#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

class MiniAppImageLoader;

// A body written in GitHub-flavoured Markdown, shown read-only and selectable. The source goes
// through cmark-gfm with every piece of raw HTML cut out, and is laid out as Markdown with HTML
// switched off: nothing in it is ever read as HTML. Links open outside through `openURL` only when
// they are web or mail addresses without credentials; pictures load only over the web without
// credentials, fetched with no cookie or token. A source that cannot be sanitised shows as plain text.
class MiniAppMarkdownReader : public MiniAppReaderText {
    Q_OBJECT
public:
    MiniAppMarkdownReader(const QString& text, std::optional<QUrl> baseURL, QWidget* parent = nullptr);

    // The environment's open-URL action; the desktop's handler unless replaced.
    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }
    // Whether the source showed as plain text because it could not be sanitised.
    bool isPlainFallback() const { return plainFallback_; }
    MiniAppImageLoader* images() const { return images_; }
    // Pictures named by the source that the picture rule refused and that are not shown.
    int refusedImages() const { return refusedImages_; }

    // Fills `document` from the source (no pictures fetched); returns false when it fell back to
    // plain text. For the reader and for measuring the cost of a body.
    using Sanitizer = std::optional<QString> (*)(const QString&);
    static bool render(QTextDocument& document, const QString& text, const std::optional<QUrl>& baseURL,
                       QList<QUrl>* images = nullptr, int* refused = nullptr, Sanitizer sanitize = nullptr);

private:
    std::function<void(const QUrl&)> open_;
    MiniAppImageLoader* images_;
    bool plainFallback_ = false;
    int refusedImages_ = 0;
};

} // namespace tessary
