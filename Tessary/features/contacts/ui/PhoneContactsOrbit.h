#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tessary {

// The onboarding illustration: the accent tile with its sparkle, circled by six letter bubbles that
// bob while it is on screen and breathe while a sync runs. Each frame is a pure function of the
// phase; the next frame is asked for only once one was drawn (at most 30 a second), so an orbit out
// of view or under reduced motion keeps no timer.
class PhoneContactsOrbit : public QWidget {
    Q_OBJECT
public:
    explicit PhoneContactsOrbit(QWidget* parent = nullptr);

    void setSyncing(bool syncing);
    bool syncing() const { return syncing_; }
    // The phase in seconds; by default the time since the orbit was made.
    void setPhaseSource(std::function<double()> phase) { phase_ = std::move(phase); }
    // Whether a next frame is asked for.
    bool animating() const { return tick_.isActive(); }
    quint64 frames() const { return frames_; }

    static constexpr int frameIntervalMs = 34; // under 30 frames a second

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static bool reduceMotion();

    bool syncing_ = false;
    QElapsedTimer clock_;
    std::function<double()> phase_;
    QTimer tick_;
    quint64 frames_ = 0;
};

} // namespace tessary
