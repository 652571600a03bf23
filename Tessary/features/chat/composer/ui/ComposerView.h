#pragma once

#include "Tessary/features/chat/composer/ComposerAttachments.h"
#include "Tessary/features/chat/composer/ComposerDelegate.h"
#include "Tessary/features/chat/composer/ComposerPresentation.h"
#include "Tessary/features/chat/composer/ComposerState.h"
#include "Tessary/ui/kit/KitBinding.h"
#include "Tessary/ui/navigation/DesktopMenuCommand.h"
#include "TessaryCore/conversation/QuibbComposerContext.h"
#include "TessaryCore/dictation/ConversationDictation.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;
class QAction;

namespace tessary {

class ComposerAttachmentStrip;
class ComposerCircleButton;
class ComposerDictationBar;
class ComposerSendButton;
class ComposerTextEdit;
class ConversationContextCard;
class DesktopMenuTarget;
class MiniDesignLabel;
class QuibbComposerContextView;

// The bar at the bottom of a chat in which the user writes to the assistant: the text field with
// its 4,000-unit limit, the attach menu, dictation, send and stop, the context card, the waiting
// attachments, the notice line, the error line and the composer's menu commands. It owns no
// durable data: the page's ComposerState holds what is composed and the chat's flags, the
// delegate receives every effect, and the dictation model (optional) drives the dictation bar.
//
// Plugging it into a chat page:
//     auto* composer = new ComposerView(state, delegate, dictation, this);
// and keep `state->setFlags(...)` current from the chat's store.
class ComposerView : public QWidget {
    Q_OBJECT
public:
    ComposerView(ComposerState* state, ComposerDelegate* delegate, ConversationDictation* dictation,
                 QWidget* parent = nullptr);
    ~ComposerView() override;

    // Shows the context chips above the composer, bound to the page's context and to the draft;
    // the composer's own context card then follows the context's attached hand-off.
    void setContextBinding(KitBinding<QuibbComposerContext> context);
    // The page changed the context behind the binding.
    void contextChanged();
    void setAccessibilitySize(bool accessibilitySize);

    ComposerPresentation presentation() const;
    ComposerAttachments& attachments() const { return *attachments_; }

    // The send button and the send command: does nothing unless sending is possible.
    void send();
    void dismissNotice();
    void perform(DesktopMenuCommand command);
    // The attach menu's actions.
    void chooseFiles();
    void chooseFromPictures();
    void pasteImages();
    void openCamera();

    ComposerTextEdit* textEdit() const { return text_; }
    ComposerSendButton* sendButton() const { return send_; }
    ComposerCircleButton* stopButton() const { return stop_; }
    ComposerCircleButton* extraStopButton() const { return extraStop_; }
    ComposerCircleButton* dictateButton() const { return dictate_; }
    ComposerCircleButton* attachButton() const { return attach_; }
    QMenu* attachMenu() const { return menu_; }
    QAction* filesAction() const { return filesAction_; }
    QAction* pasteAction() const { return pasteAction_; }
    QAction* cameraAction() const { return cameraAction_; }
    QAction* photosAction() const { return photosAction_; }
    ComposerAttachmentStrip* strip() const { return strip_; }
    ComposerDictationBar* dictationBar() const { return bar_; }
    MiniDesignLabel* noticeLabel() const { return notice_; }
    QWidget* noticeRow() const { return noticeRow_; }
    MiniDesignLabel* errorLabel() const { return error_; }
    QWidget* contextRow() const { return contextRow_; }
    DesktopMenuTarget* menuTarget() const { return menuTarget_; }
    QuibbComposerContextView* contextChips() const { return chips_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ComposerInputs inputs() const;
    void refresh();
    void syncText();
    void textEdited();
    void rebuildContextCard();
    void dictationChanged();
    ConversationDictation::State dictationState() const;

    QPointer<ComposerState> state_;
    ComposerDelegate* delegate_;
    QPointer<ConversationDictation> dictation_;
    ComposerAttachments* attachments_ = nullptr;
    std::optional<KitBinding<QuibbComposerContext>> context_;
    std::optional<ConversationDictation::State> dismissedNotice_;
    std::optional<ConversationDictation::State> lastDictationState_;
    std::optional<QuibbHandoff> shownContext_;
    bool accessibilitySize_ = false;
    bool cameraAvailable_ = false;
    bool syncing_ = false;

    QWidget* box_ = nullptr;
    QWidget* noticeRow_ = nullptr;
    MiniDesignLabel* notice_ = nullptr;
    QWidget* contextRow_ = nullptr;
    ConversationContextCard* contextCard_ = nullptr;
    QuibbComposerContextView* chips_ = nullptr;
    ComposerAttachmentStrip* strip_ = nullptr;
    QWidget* textRow_ = nullptr;
    QWidget* controls_ = nullptr;
    ComposerTextEdit* text_ = nullptr;
    ComposerCircleButton* attach_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* filesAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* cameraAction_ = nullptr;
    QAction* photosAction_ = nullptr;
    ComposerCircleButton* dictate_ = nullptr;
    ComposerCircleButton* extraStop_ = nullptr;
    ComposerCircleButton* stop_ = nullptr;
    ComposerSendButton* send_ = nullptr;
    ComposerDictationBar* bar_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    DesktopMenuTarget* menuTarget_ = nullptr;
};

} // namespace tessary
