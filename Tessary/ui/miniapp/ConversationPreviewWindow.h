#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessary {

// A downloaded conversation file shown in a window of the application: PDFs page by page, pictures
// decoded within their budget, the start of a text file; anything else by its name, with a way
// to open it in the desktop's application for it. The content is read off the window's thread: the
// window opens at once and shows it when it arrives (`contentReady`).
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
    // The PDF's pages, once the document has opened; 0 otherwise.
    int pageCount() const;
    // The content has arrived (or turned out unreadable, and the file's name shows).
    bool isContentReady() const { return ready_; }

    // Bytes of a text file shown at most.
    static constexpr qint64 maxTextBytes = 1024 * 1024;
    static Content contentOf(const QString& path);

signals:
    void contentReady();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showOther();
    void showWidget(QWidget* widget);
    void settle();

    QString path_;
    std::function<void()> closed_;
    Content content_;
    QString shownText_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* shown_ = nullptr;
    bool ready_ = false;
};

} // namespace tessary
