#pragma once

#include "QuibbFennickBridge/QuibbFennickBridge.h"

#include "TessaryCore/voice/LiveVoiceState.h"

#include <QColor>
#include <QDir>
#include <QObject>
#include <QPluginLoader>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

class ConversationStore;

// Feeds the desktop companion: its state from the main chat, the app state and live voice; replies
// while the user is away; clicks that open the chat; files and links dropped on it for the next message.
class FennickController : public QObject {
    Q_OBJECT
public:
    // A chat message as the companion reads it.
    struct Message {
        QString id;
        QString role;
        std::optional<QString> phase;
        std::optional<QString> status;
        QString copyableText;
    };
    struct Activity {
        QString label;
        bool busy = false;
        QString reaction = QStringLiteral("breathe"); // raw name of the avatar reaction
        QString lifecycle = QStringLiteral("idle");
    };
    struct LiveCall {
        using State = LiveVoice::State;
        State state = State::idle;
        bool speaking = false;
        QString label;
        QString reaction;
        bool reconnecting = false;
    };
    // What the controller reads of the app state, the bound chat store, live voice and the application.
    struct Sources {
        std::function<std::optional<QString>()> token;
        std::function<bool()> hasCompletedOnboarding;
        std::function<std::optional<bool>()> accessAllowed;
        std::function<bool()> isConversationVisible;
        std::function<bool()> previewsEnabled;
        std::function<QString()> assistantName;
        std::function<QColor()> assistantTint;
        std::function<void(const QUrl&)> handleIncomingURL;
        std::function<bool()> applicationActive;
        std::function<bool()> applicationInBackground;
        std::function<void()> activateWindow;
        std::function<LiveCall()> liveCall;
    };
    struct Store {
        // The newest completed final answer of the assistant, if any.
        std::function<std::optional<Message>()> finalReply;
        std::function<Activity()> activity;
        std::function<bool()> hasLoadedInitialHistory;
        std::function<void()> reset;
        std::function<void()> stopForBackground;
        std::function<void()> resumeFromBackground;
        std::function<void(QString token)> start;
        const void* identity = nullptr; // the store object, to tell stores apart
    };
    struct Drop {
        QString token;
        std::optional<QUuid> chatID;
        QList<QUrl> urls;
        QString directory;
    };
    struct Update {
        QString reaction, lifecycle, label, color, name;
        bool completed = false;
        bool visible = false;
        friend bool operator==(const Update&, const Update&) = default;
    };

    // What the controller reads of the main chat's store and may ask of it.
    static Store storeOf(ConversationStore& store);

    static constexpr qint64 largestDropBytes = 52'428'800;
    static constexpr int longestReply = 240;

    FennickController(QSettings* settings, Sources sources, QObject* parent = nullptr);
    ~FennickController() override;

    bool enabled() const { return enabled_; }
    const std::optional<QString>& notice() const { return notice_; }
    qint64 dropVersion() const { return dropVersion_; }
    QuibbFennickBridge* bridge() const { return bridge_; }
    bool completed() const { return completed_; }
    const std::optional<QString>& owner() const { return owner_; }
    const std::optional<QUuid>& chatID() const { return chatID_; }
    const std::optional<Drop>& pending() const { return pending_; }

    void connect(Store store, std::optional<QUuid> chatID);
    std::optional<std::pair<QList<QUrl>, QString>> takePendingDrop(const std::optional<QString>& token,
                                                                   const std::optional<QUuid>& chatID);
    void setEnabled(bool on);
    void openChat();
    bool receiveDrop(const QList<QUrl>& urls);
    void companionUnavailable();
    // Something the publication reads changed: publish again in a later turn of the event loop.
    void sourcesChanged();
    void publish();

    static QString colorText(const QColor& tint);
    static QString replyText(const QString& copyable, bool previewsEnabled);
    static std::optional<Message> finalReply(const QList<Message>& messages);
    static bool isFinalReply(const Message& message);
    // The chat composer takes PDFs, plain and comma-separated text, and images.
    static bool isAttachable(const QString& path);

signals:
    void changed();

private:
    void startObserving();
    void loadBridge();
    void reportLoadFailure(const QString& reason);
    void clearPending();
    void setNotice(std::optional<QString> notice);

    QSettings* settings_;
    Sources sources_;
    std::optional<Store> store_;
    bool enabled_ = false;
    std::optional<QString> notice_;
    qint64 dropVersion_ = 0;
    QuibbFennickBridge* bridge_ = nullptr;
    std::unique_ptr<QPluginLoader> loader_;
    std::optional<QUuid> chatID_;
    std::optional<QString> owner_;
    QUuid observation_ = QUuid::createUuid();
    std::optional<QString> lastReply_;
    bool hasHistory_ = false;
    bool completed_ = false;
    bool wasWorking_ = false;
    std::optional<Drop> pending_;
};

} // namespace tessary
