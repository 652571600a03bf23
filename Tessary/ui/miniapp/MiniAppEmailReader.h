#pragma once

#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tessary {

class MiniAppImageLoader;

// The body of one e-mail in a reader. Only the exact format "html" is laid out as HTML, in a
// read-only rich-text view with no script engine that fetches nothing and reads no file: the only
// pictures shown are data: ones, decoded off the window's thread with an allocation limit. The view
// grows with its content between 80 and 24,000 points. Links go to `openURL` only for web and mail
// addresses without credentials; the view itself never navigates. Any other body is plain text.
class MiniAppEmailReader : public QWidget {
    Q_OBJECT
public:
    MiniAppEmailReader(const QString& text, const std::optional<QString>& format, QWidget* parent = nullptr);

    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }

    // The HTML view, or nullptr for a plain-text body.
    MiniAppReaderText* htmlView() const { return html_; }
    // The plain-text view, or nullptr for an HTML body.
    QLabel* plainView() const { return plain_; }
    MiniAppImageLoader* images() const { return images_; }

    // The complete document an HTML body is shown in.
    static QString wrappedDocument(const QString& body);
    static QString placeholder() { return QStringLiteral("No text content returned."); }

    static constexpr int initialHeight = 120;
    static constexpr int minimumHeight = 80;
    static constexpr int maximumHeight = 24000;

private:
    std::function<void(const QUrl&)> open_;
    MiniAppReaderText* html_ = nullptr;
    QLabel* plain_ = nullptr;
    MiniAppImageLoader* images_ = nullptr;
};

} // namespace tessary
