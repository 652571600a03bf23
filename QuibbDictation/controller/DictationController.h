#pragma once

#include "QuibbDictation/insertion/FocusedInsertion.h"
#include "QuibbDictation/presentation/RecordingPresentation.h"
#include "QuibbDictation/recording/TakeRecorder.h"
#include "QuibbDictation/shortcut/GlobalShortcut.h"
#include "TessaryCore/dictation/DictationChannel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace tessary {

class DesktopBrowserWindow;
class RecordingPanel;
class DictationSetup;

// How long each step of a take may take; tests shorten them.
struct DictationTimings {
    std::chrono::milliseconds beginDeadline{20'000};
    std::chrono::milliseconds meter{80};
    std::chrono::milliseconds autoStop{600'000};
    std::chrono::milliseconds transcriptionDeadline{150'000};
    std::chrono::milliseconds transcriptExpiry{600'000};
    std::chrono::milliseconds failureDismissal{30'000};
    std::chrono::milliseconds copyDismissal{2'000};
};

// What the helper needs of the desktop. `DesktopHelperEnvironment::system()` gives the real one.
struct HelperEnvironment {
    QString socketPath;
    QString expectedPeer; // the application's executable: the only peer accepted
    QString commandPeer; // the program whose runs may toggle a take; empty: this one
    QString recordingFolder;
    QSettings* defaults = nullptr;
    std::shared_ptr<KeyboardHook> keyboard;
    std::shared_ptr<AccessibilityBackend> accessibility;
    std::shared_ptr<PasteBackend> paste;
    std::shared_ptr<TypingBackend> typing; // where the paste keys cannot be pressed
    std::function<std::unique_ptr<TakeRecorder>()> makeRecorder;
    std::function<bool()> microphoneAvailable;
    std::function<void()> requestTrust = [] {};
    // Runs `program` with `arguments`, detached.
    std::function<void(const QString&, const QStringList&)> launch = [](const QString&, const QStringList&) {};
    std::function<void(const QUrl&)> openUrl = [](const QUrl&) {};
    std::function<void(qint64)> terminate = [](qint64) {};
    std::function<std::optional<QString>(qint64)> executableOf;
    std::function<void()> quit = [] {};
    DictationTimings timings{};
    // The status item, the pill and the windows; tests go without.
    bool showSurfaces = true;
};

// The helper: listens for the application, keeps its newest verified connection as the one peer,
// answers its requests, runs takes from the global shortcut to the pasted text, and drives the
// pill, the status menu and the setup window. Main thread only.
class DictationController : public QObject {
    Q_OBJECT
public:
    explicit DictationController(HelperEnvironment environment, QObject* parent = nullptr);
    ~DictationController() override;

    // Listens on the socket and shows the status item. False when another helper answers there
    // or the socket cannot be made; a socket that does not answer within `takeOverAfter` is taken over.
    bool start();
    static constexpr std::chrono::milliseconds takeOverAfter{300};
    // Whether a live helper (this program, answering within `takeOverAfter`) listens at `path`.
    static bool helperAnswersAt(const QString& path);
    // What `quibb-dictation --toggle` does: asks the helper at `path` to start or stop a hands-free
    // take. 0 when it did, 1 when it refused, none when no helper answered `within`.
    static std::optional<int> sendToggle(const QString& path, std::chrono::milliseconds within);

    // ---- requests and permissions ----
    void refreshPermissions();
    bool installShortcut();
    void openSettings();
    void setEnabled(bool allowed);
    void setLaunchAtLogin(bool allowed);
    void shortcutChanged();
    void setupCompleted();
    void metric(DictationMetric metric);

    // ---- takes ----
    void handle(DictationShortcutState::Action action);
    void toggle();
    void cancel(bool report);
    void copyLast();
    void hideResult();
    bool busy() const;

    // ---- status menu ----
    void updateStatus();
    // Rebuilds `menu` for the current state (what opening the status menu does).
    void menuWillOpen(QMenu* menu);
    void openQuillet(const QString& path);
    void openPrivacy(const QString& section);
    void quit();
    // A take never survives sleep, a locked screen or a session switch.
    void sleep() { cancel(true); }

    // ---- for the setup window and tests ----
    RecordingPresentation& model() { return model_; }
    GlobalShortcut& shortcut() { return shortcut_; }
    DictationChannel* connection() const { return connection_; }
    std::optional<qint64> hostPID() const { return hostPID_; }
    QUuid generation() const { return generation_; }
    std::optional<QString> lastTranscript() const { return lastTranscript_; }
    std::optional<QString> audioPath() const { return audioPath_; }
    DesktopBrowserWindow& browser() { return *browser_; }
    QWidget* settingsWindow() const;
    void setPracticeField(QPlainTextEdit* field) { practiceField_ = field; }
    DictationTrigger storedTrigger() const;

private:
    enum class TaskKind { none, beginDeadline, autoStop, finishing, transcriptionDeadline, insertion };
    struct PracticeTarget {
        QPointer<QPlainTextEdit> field;
        QString text;
        int start = 0;
        int end = 0;
    };

    void accept(QLocalSocket* socket);
    void acceptCommand(QLocalSocket* socket, const QString& self);
    void handleRequest(const DictationMessage& message, DictationChannel::Reply reply, DictationChannel* channel);
    void connectHandshake(const DictationMessage& message, DictationChannel* channel);
    void makeCurrent(DictationChannel* channel);
    void peerLost(DictationChannel* channel);
    void send(const DictationMessage& message, DictationChannel::Reply reply = {});

    void startTake();
    void beginAnswered(const QUuid& take, bool allowed);
    void stopTake();
    QCoro::Task<> finishRecording(QUuid take, std::shared_ptr<TakeRecorder> recorder);
    void transcribeAnswered(const QUuid& take, const DictationMessage& answer);
    void insert(const QString& text, const QUuid& take);
    static QCoro::Task<> runInsertion(QPointer<DictationController> self, QUuid take, QString text,
                                      std::shared_ptr<FocusedInsertion> target, std::shared_ptr<bool> cancelled);
    void insertionFinished(const QUuid& take, DictationMetric result);
    bool insertPractice(const QString& text);
    void fail(const QString& message, bool retryRecording);
    void sample();
    void deleteAudio();
    void expireTranscript(const QUuid& take);
    void dismissAfter(const QUuid& take, std::chrono::milliseconds after);
    void setTask(TaskKind kind, std::chrono::milliseconds after = {}, std::function<void()> action = {});
    void clearTask();
    void resetPill();
    void modelChanged();

    HelperEnvironment env_;
    std::unique_ptr<DesktopBrowserWindow> browser_;
    QLocalServer listener_;
    QPointer<DictationChannel> connection_;
    std::optional<qint64> hostPID_;
    GlobalShortcut shortcut_;
    RecordingPresentation model_;
    RecordingPanel* panel_ = nullptr;
    QPointer<QPlainTextEdit> practiceField_;
    std::optional<PracticeTarget> practiceTarget_;
    QPointer<QWidget> settings_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;

    std::shared_ptr<TakeRecorder> recorder_;
    std::optional<QString> audioPath_;
    std::shared_ptr<FocusedInsertion> target_;
    QUuid generation_ = QUuid::createUuid();
    QElapsedTimer takeStarted_;
    QElapsedTimer recordingStarted_;
    TaskKind task_ = TaskKind::none;
    QTimer taskTimer_;
    std::shared_ptr<bool> taskCancelled_;
    QTimer meter_;
    std::optional<QString> lastTranscript_;
    QTimer expiry_;
    QTimer dismissal_;
    bool authorizing_ = false;
    bool releaseRequested_ = false;
    std::optional<DictationPermissionSnapshot> lastPermissions_;
};

} // namespace tessary
