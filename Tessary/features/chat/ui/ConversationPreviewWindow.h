#pragma once

#include <QWidget>

#include <functional>

class QPdfDocument;

namespace tessary {

// A downloaded conversation file shown in a window of the application: PDFs page by page, pictures
// decoded within the memory bound, the start of a text file; anything else by its name, with a way
// to open it in the desktop's application for it.
class ConversationPreviewWindow : public QWidget {
    Q_OBJECT
public:
    enum class Content { pdf, image, text, other };

    ConversationPreviewWindow(const QString& path, std::function<void()> closed, QWidget* parent = nullptr);
    ~ConversationPreviewWindow() override;

    Content content() const { return content_; }
    const QString& path() const { return path_; }
    // What the window shows as text (the text content, or the name of a file it can't show).
    QString shownText() const { return shownText_; }
    QPdfDocument* pdf() const { return pdf_; }

    // Bytes of a text file shown at most.
    static constexpr qint64 maxTextBytes = 1024 * 1024;
    static Content contentOf(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString path_;
    std::function<void()> closed_;
    Content content_;
    QString shownText_;
    QPdfDocument* pdf_ = nullptr;
};

} // namespace tessary
