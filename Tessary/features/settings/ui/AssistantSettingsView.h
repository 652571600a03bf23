#pragma once

#include "Tessary/features/settings/AssistantSettingsStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tessary {

class AssistantBlob;
class AssistantVoiceSelectionView;
class KitAlert;
class MiniAppDetailPage;
class MiniDesignAction;
class MiniDesignExitProtection;
class MiniDesignFooter;
class MiniDesignLabel;
class MiniDesignNotice;

// "Your assistant": name, colour and voice of the account's assistant. Unsaved edits are guarded:
// the back control asks before they go, and the surrounding modal knows of them.
class AssistantSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* exitOwner = "assistant";

    // What the screen makes for the view.
    struct Parts {
        // The assistant mailbox's sections and the number's, made afresh for every account.
        std::function<QWidget*(QWidget* parent)> mailboxSections;
        std::function<QWidget*(QWidget* parent)> numberSection;
        // The store of a voice picker about to open; none leaves the picker closed.
        std::function<AssistantVoiceSelectionStore*()> voiceSelection;
    };

    // The view keeps `store` (it becomes the store's parent).
    AssistantSettingsView(AssistantSettingsStore* store, Parts parts, QWidget* parent = nullptr);
    ~AssistantSettingsView() override;

    // "Make <name> yours": the name the assistant has now, not the one being typed.
    void setAssistantName(const QString& name);
    // Another account: an open question or picker closes, and the mailbox's and number's sections
    // are made afresh.
    void closeQuestions();
    void rebuildMailbox();

    AssistantSettingsStore* model() const { return model_; }
    QLineEdit* nameField() const { return name_; }
    QAbstractButton* swatch(const QString& color) const;
    MiniDesignAction* voiceButton() const { return voice_; }
    MiniDesignAction* saveButton() const { return save_; }
    MiniDesignLabel* captionLine() const { return caption_; }
    MiniDesignLabel* headerTitle() const { return title_; }
    MiniDesignLabel* headerSubtitle() const { return subtitle_; }
    MiniDesignFooter* nameRule() const { return rule_; }
    QWidget* form() const { return form_; }
    QWidget* loadingView() const { return loading_; }
    QWidget* errorView() const { return errorBox_; }
    QWidget* bottomBar() const { return bar_; }
    // The open "Start a new chat?" or "Discard unsaved changes?" question, else nullptr.
    KitAlert* question() const;
    // The back control: asks when there are unsaved edits; true when it may leave now.
    bool allowsBack();

    // The open voice picker, else nullptr.
    AssistantVoiceSelectionView* voicePicker() const;
    // Where the assistant mailbox's sections sit, when the screen has them.
    QWidget* mailboxSections() const { return mailbox_; }
    QWidget* numberSection() const { return number_; }

signals:
    // The page showed for the first time, or "Try again": the assistant is read.
    void readRequested();
    // "Retry voices" in the picker.
    void voicesRetryRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void reportExitGuard();
    void askRename();
    void askDiscard();
    void openVoicePicker();

    Parts parts_;
    AssistantSettingsStore* model_ = nullptr;
    QPointer<MiniDesignExitProtection> exitProtection_;
    MiniAppDetailPage* page_ = nullptr;
    QWidget* form_ = nullptr;
    AssistantBlob* blob_ = nullptr;
    MiniDesignLabel* title_ = nullptr;
    MiniDesignLabel* subtitle_ = nullptr;
    QLineEdit* name_ = nullptr;
    MiniDesignFooter* rule_ = nullptr;
    std::map<QString, QAbstractButton*> swatches_;
    MiniDesignAction* voice_ = nullptr;
    QWidget* mailbox_ = nullptr;
    QWidget* number_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* errorBox_ = nullptr;
    MiniDesignNotice* notice_ = nullptr;
    MiniDesignAction* retry_ = nullptr;
    QWidget* bar_ = nullptr;
    MiniDesignAction* save_ = nullptr;
    MiniDesignLabel* caption_ = nullptr;
    QPointer<KitAlert> question_;
    QPointer<AssistantVoiceSelectionView> pickerView_;
    bool everShown_ = false;
};

} // namespace tessary
