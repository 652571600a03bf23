#pragma once

#include "Tessary/features/settings/AssistantVoiceSelectionStore.h"
#include "TessaryCore/account/AssistantPreferences.h"
#include "TessaryCore/account/AssistantVoice.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessary {

class APIClient;
class AppState;
class ConversationStore;

// "Your assistant": a draft of the account's preferences against the last value the backend gave,
// the two voice lists, and the save that resets the main chat when the name changes. Every result
// is dropped when the session changed while it was on its way. Main thread.
class AssistantSettingsStore : public ChangeNotifier {
    Q_OBJECT
public:
    struct Services {
        QPointer<AppState> appState;
        QPointer<ConversationStore> store;
        APIClient* api = nullptr;
        // What the voice picker plays samples with.
        AssistantVoiceSelectionStore::Audio audio;
        // The assistant mailbox's settings, shown under the voice; made afresh for every account.
        std::function<QWidget*(QWidget* parent)> mailboxSections;
        // The "Phone number" section of the assistant's own number; made afresh for every account.
        std::function<QWidget*(QWidget* parent)> numberSection;
    };

    static constexpr const char* loadFailedText = "Could not load your assistant. Please reopen this page to retry.";
    static constexpr const char* saveFailedText = "Could not save your assistant. Please try again.";
    static constexpr const char* voicesFailedText = "Voice list unavailable. You can still save your name and color.";
    static constexpr const char* liveVoicesFailedText =
        "Live voices are unavailable. You can still save your name and color.";

    explicit AssistantSettingsStore(Services services, QObject* parent = nullptr);

    const AssistantPreferences& draft() const { return draft_; }
    const AssistantPreferences& saved() const { return saved_; }
    const std::vector<AssistantVoice>& voices() const { return voices_; }
    const std::vector<AssistantVoice>& liveVoices() const { return liveVoices_; }
    bool loadingVoices() const { return loadingVoices_; }
    const std::optional<QString>& voiceError() const { return voiceError_; }
    const std::optional<QString>& liveVoiceError() const { return liveVoiceError_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& error() const { return read_.error(); }

    bool dirty() const { return loaded_ && !(draft_ == saved_); }
    bool nameValid() const;
    bool savable() const { return !saving_ && nameValid() && !(draft_ == saved_); }
    // The header's title: the draft name as typed, "Your assistant" while it is empty.
    QString headerTitle() const;
    QString voiceButtonTitle() const;
    QString caption() const;

    static bool isValidName(const QString& name);
    // The five colour names, in the order they are offered.
    static const QStringList& colours();

    void setDraftName(const QString& name);
    void setDraftColor(const QString& color);
    // The voices the picker hands back replace the whole draft.
    void applyPicked(const AssistantPreferences& preferences);

    QCoro::Task<> load();
    QCoro::Task<> loadVoices(QString token);
    // The save button: a new name asks first (nameConfirmationRequested), anything else saves.
    void saveTapped();
    QCoro::Task<> save(bool confirmSessionReset);
    // The session changed while the screen shows: back to the defaults until the new account loads.
    void accountChanged();
    // What the voice picker is given of this screen.
    AssistantVoiceSelectionStore::Inputs pickerInputs() const;
    const Services& services() const { return services_; }

signals:
    void nameConfirmationRequested();

private:
    bool tokenIs(const QString& token) const;
    std::optional<QString> token() const;
    // The session's token as it reads at any moment: what an answer is checked against.
    std::function<std::optional<QString>()> session() const;

    Services services_;
    AssistantPreferences draft_;
    AssistantPreferences saved_;
    std::vector<AssistantVoice> voices_;
    std::vector<AssistantVoice> liveVoices_;
    bool loadingVoices_ = false;
    std::optional<QString> voiceError_;
    std::optional<QString> liveVoiceError_;
    bool loaded_ = false;
    bool saving_ = false;
    StoreRead read_{this};
};

} // namespace tessary
