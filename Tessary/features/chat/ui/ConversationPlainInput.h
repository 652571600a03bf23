#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace tessary {

class ConversationScreen;
class ConversationContextCard;
class KitTextButton;
class MiniDesignLabel;

// A plain composer: a text field bound to the page's draft, send and stop, the attached context's
// chip and the files taken from a drop. Stands where the full composer goes.
class ConversationPlainInput : public QWidget {
    Q_OBJECT
public:
    explicit ConversationPlainInput(ConversationScreen* page, QWidget* parent = nullptr);

    // Brings the input in line with the page.
    void sync();

    QLineEdit* field() const { return field_; }
    KitTextButton* sendButton() const { return send_; }
    KitTextButton* stopButton() const { return stop_; }
    MiniDesignLabel* attachmentsLabel() const { return attachments_; }

    // The largest file the composer attaches.
    static constexpr qint64 maxAttachmentBytes = 3'145'728;

signals:
    // The field took the keyboard focus.
    void focused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void importDroppedFiles();
    void syncChip();

    ConversationScreen* page_;
    QLineEdit* field_;
    KitTextButton* send_;
    KitTextButton* stop_;
    KitTextButton* clearAttachments_;
    MiniDesignLabel* attachments_;
    QWidget* attachmentsRow_;
    ConversationContextCard* chip_ = nullptr;
    std::optional<QuibbHandoff> chipShown_;
    QWidget* chipHost_;
};

} // namespace tessary
