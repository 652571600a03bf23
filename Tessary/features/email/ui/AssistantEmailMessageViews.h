#pragma once

#include "TessaryCore/mailbox/AssistantEmailRecords.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tessary {

class MiniDesignLabel;

// A message's "Details" row, which opens to its addressing lines and full date.
class AssistantEmailDetails : public QWidget {
    Q_OBJECT
public:
    AssistantEmailDetails(const AssistantEmailMessage& message, const QLocale& locale, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QAbstractButton* toggle() const { return toggle_; }
    QWidget* lines() const { return lines_; }
    // "From: …", "To: …", then "CC: …", "BCC: …" and "Date: …" when there are any.
    static QStringList detailLines(const AssistantEmailMessage& message, const QLocale& locale);

private:
    bool expanded_ = false;
    QAbstractButton* toggle_;
    QWidget* lines_;
};

// A message's text, always as plain text: `text`, else `stripped_text`, else "No text content.".
QWidget* assistantEmailBody(const AssistantEmailMessage& message, QWidget* parent = nullptr);

// One attachment of a message: its preview (the picture, a PDF's first page or the start of a text),
// name and type; a tap opens it. The card asks for its preview when it first shows; its screen
// fetches it and hands it over.
class AssistantEmailAttachmentCard : public QAbstractButton {
    Q_OBJECT
public:
    AssistantEmailAttachmentCard(AssistantEmailAttachment file, std::function<void()> open, QWidget* parent = nullptr);

    const AssistantEmailAttachment& file() const { return file_; }
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    const std::optional<QImage>& image() const { return image_; }
    const std::optional<QString>& snippet() const { return snippet_; }
    // The preview drawn in place of the generic symbol.
    void setPreview(std::optional<QImage> image, std::optional<QString> snippet);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

signals:
    // The card is on screen for the first time: its preview is wanted.
    void previewWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AssistantEmailAttachment file_;
    bool busy_ = false;
    bool asked_ = false;
    std::optional<QImage> image_;
    std::optional<QString> snippet_;
};

} // namespace tessary
