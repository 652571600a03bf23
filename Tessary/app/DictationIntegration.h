#pragma once

#include <QObject>
#include <QPointer>
#include <QSettings>

#include <QUuid>

#include <memory>
#include <optional>

namespace tessary {

class AppState;
class ConversationDictationModel;
class DesktopGlobalDictation;
class QuilletModel;

// Ties dictation to the application: the shared dictation model and the system-wide dictation
// client follow the account, the keyboard bridge is watched while the application runs, and a
// consent change reaches the helper.
class DictationIntegration : public QObject {
    Q_OBJECT
public:
    explicit DictationIntegration(QSettings* settings, QObject* parent = nullptr);
    ~DictationIntegration() override;

    QuilletModel& model() const { return *model_; }
    DesktopGlobalDictation& desktop() const { return *desktop_; }

    // Follows `state` from now on: binds at once and on every change of the account's values.
    void attach(AppState* state);

    // The composer dictation of one chat (the main chat without an id), recording into its own
    // folder under the data folder: "Dictation", or "Dictation-side-" and the chat's id.
    ConversationDictationModel* makeComposerDictation(const std::optional<QUuid>& chatID, QObject* parent);
    static QString composerDictationFolder(const QString& dataFolder, const std::optional<QUuid>& chatID);

private:
    void accountChanged();

    QPointer<AppState> state_;
    QuilletModel* model_ = nullptr;
    DesktopGlobalDictation* desktop_ = nullptr;
    bool consent_ = false;
    std::shared_ptr<void> watch_;
};

} // namespace tessary
