#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// Covers the window while the main chat opens, then docks the avatar into the chat header.
class QuibbStartupPresentation : public QObject {
    Q_OBJECT
public:
    // What the cover reads of the app state, the main chat store and live voice.
    struct Inputs {
        std::optional<QString> token;
        bool hasCompletedOnboarding = false;
        std::optional<bool> accessAllowed;
        std::optional<QString> accessError;
        bool mainChatSelected = true; // no side chat selected
        std::optional<QString> storeErrorMessage;
        std::optional<QString> liveVoiceRequestToken;
        bool liveVoiceIdle = true;
        bool hasPresentedHistory = false;
        bool assistantAppearanceKnown = false;
        bool reduceMotion = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    struct LoadKey {
        std::optional<QString> token;
        bool waiting = false;
        friend bool operator==(const LoadKey&, const LoadKey&) = default;
    };

    // A delayed step the owner must run with wake(); a newer request replaces it.
    struct Wake {
        int milliseconds = 0;
        quint64 generation = 0;
    };

    static constexpr int slowHintMs = 5000;
    static constexpr int dockMs = 450;
    static constexpr int reducedDockMs = 200;

    explicit QuibbStartupPresentation(std::function<qint64()> monotonicMs = {}, QObject* parent = nullptr);

    // Applies new inputs: a token change resets the cover; a key change restarts the start-up task.
    void update(const Inputs& inputs);
    void wake(quint64 generation);
    void setHeaderFrame(std::optional<QRectF> frame) { headerFrame_ = frame; }

    const Inputs& inputs() const { return inputs_; }
    bool isEligible() const;
    bool waiting() const { return isEligible() && !inputs_.hasPresentedHistory; }
    bool isVisible() const { return isEligible() && !finished_ && (waiting() || presented_); }
    bool presented() const { return presented_; }
    bool docking() const { return docking_; }
    bool finished() const { return finished_; }
    bool showSlowHint() const { return showSlowHint_ && !docking_; }
    std::optional<qint64> dockingStartedAt() const { return dockingStartedAt_; }
    std::optional<Wake> pendingWake() const { return wake_; }
    qint64 nowMs() const { return now_(); }
    // The root screen below is hidden from accessibility while this holds.
    bool hidesContent() const { return isVisible() && !docking_; }
    bool showsAvatar() const { return inputs_.assistantAppearanceKnown; }

    // Resting point and docking point for a cover of the given size.
    static QPointF origin(const QSizeF& size) { return {0.5 * size.width(), 0.43 * size.height()}; }
    QPointF destination(const QSizeF& size) const;
    static QPointF hintCentre(const QSizeF& size) { return origin(size) + QPointF(0, 140); }

signals:
    void changed();
    void wakeRequested(int milliseconds, quint64 generation);

private:
    void runTask();
    void requestWake(int ms);

    std::function<qint64()> now_;
    Inputs inputs_;
    std::optional<LoadKey> key_;
    bool presented_ = false;
    bool docking_ = false;
    std::optional<qint64> dockingStartedAt_;
    bool finished_ = false;
    bool showSlowHint_ = false;
    std::optional<QRectF> headerFrame_;
    std::optional<Wake> wake_;
    quint64 generation_ = 0;
    enum class Step { slowHint, finishDocking } step_ = Step::slowHint;
};

// One frame of the startup avatar: bob, scale and where it is centred.
struct QuibbStartupAvatar {
    struct Frame {
        double bob = 0;
        double scale = 1.55;
        QPointF centre;
    };
    // `elapsed` since the avatar appeared and `sinceDocking` (none before docking), in seconds.
    static Frame frame(double elapsed, std::optional<double> sinceDocking, bool reducedMotion, bool sceneActive,
                       QPointF origin, QPointF destination);
};

} // namespace tessary
