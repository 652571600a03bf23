#pragma once

#include "Tessary/ui/miniapp/MiniAppReaderText.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class MiniDesignLabel;
class TextPreviewView;

// The body of one e-mail in a reader. Only the exact format "html" is laid out as HTML: the
// markup is first brought to a safe subset by the reader service's helper (no script, style sheet,
// link, form, frame or outside picture; tables, spans and nesting within budget), then laid out off
// the window's thread in a read-only view that fetches nothing and reads no file: the only pictures
// shown are the ones the mail carries, decoded within the picture budget. The view grows with its
// content between 80 and 24,000 points. Links go to `openURL` only for web and mail addresses
// without credentials; the view itself never navigates. Any other body is plain text, filled a
// slice at a time. Until the body is ready the reader reads "Loading…"; a body past the budget
// shows what fits and says "This message is too long to show here."
class MiniAppEmailReader : public QWidget {
    Q_OBJECT
public:
    MiniAppEmailReader(const QString& text, const std::optional<QString>& format, QWidget* parent = nullptr);

    void setOpenURL(std::function<void(const QUrl&)> open) { open_ = std::move(open); }

    // The HTML view, or nullptr for a plain-text body.
    MiniAppReaderText* htmlView() const { return html_; }
    // The plain-text view: a plain-text body's, or an HTML body's whose markup could not be
    // reduced in time (shown as its text); nullptr otherwise.
    TextPreviewView* plainView() const { return plain_; }
    // The body is on screen (not "Loading…").
    bool isReady() const;
    // The body was longer than what is shown.
    bool isCut() const { return cut_; }

    // The complete document an HTML body is shown in.
    static QString wrappedDocument(const QString& body);
    static QString placeholder() { return QStringLiteral("No text content returned."); }
    static QString tooLongText() { return QStringLiteral("This message is too long to show here."); }

    static constexpr int initialHeight = 120;
    static constexpr int minimumHeight = 80;
    static constexpr int maximumHeight = 24000;
    // A plain-text view lays out every line its height holds each time it changes: taller than
    // this, a body scrolls inside it.
    static constexpr int maximumPlainHeight = 2400;

signals:
    // The body is on screen.
    void ready();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPlain(const QString& text, bool cut);
    void showCut(bool cut);
    void fitPlain();

    std::function<void(const QUrl&)> open_;
    MiniAppReaderText* html_ = nullptr;
    TextPreviewView* plain_ = nullptr;
    MiniDesignLabel* notice_ = nullptr;
    bool cut_ = false;
    bool plainReady_ = false;
};

} // namespace tessary
