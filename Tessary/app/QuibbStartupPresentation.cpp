/*
 * Runs the start-up cover as a small state machine that owns no timer. update() stores a snapshot
 * of the inputs and restarts the task when the token or the waiting state differs from the last
 * key. The task asks the owner for a delayed call through wakeRequested, and the owner answers
 * with wake(), passing back the generation it was given. The avatar's frame is computed apart from
 * this, from elapsed times alone.
 */
#include "Tessary/app/QuibbStartupPresentation.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary {

QuibbStartupPresentation::QuibbStartupPresentation(std::function<qint64()> monotonicMs, QObject* parent)
    : QObject(parent), now_(std::move(monotonicMs))
{
    if (!now_) {
        now_ = [] {
            static QElapsedTimer timer = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return timer.elapsed();
        };
    }
}

bool QuibbStartupPresentation::isEligible() const
{
    // Unknown access (nullopt) still counts as eligible; only an explicit false rules the cover
    // out.
    return inputs_.mainChatSelected && inputs_.token && inputs_.hasCompletedOnboarding
           && inputs_.accessAllowed != std::optional<bool>(false) && !inputs_.accessError && !inputs_.storeErrorMessage
           && !inputs_.liveVoiceRequestToken && inputs_.liveVoiceIdle;
}

QPointF QuibbStartupPresentation::destination(const QSizeF& size) const
{
    if (headerFrame_)
        return headerFrame_->center();
    return {0.5 * size.width(), 48};
}

void QuibbStartupPresentation::update(const Inputs& inputs)
{
    // Must be compared before inputs_ is overwritten. The first update has no key yet and so never
    // counts as a token change.
    const bool tokenChanged = key_ && inputs.token != inputs_.token;
    inputs_ = inputs;
    if (tokenChanged) {
        presented_ = false;
        docking_ = false;
        dockingStartedAt_.reset();
        finished_ = false;
        showSlowHint_ = false;
    }
    const LoadKey key{inputs_.token, waiting()};
    if (!key_ || !(*key_ == key)) {
        key_ = key;
        runTask();
    }
    emit changed();
}

void QuibbStartupPresentation::requestWake(int ms)
{
    wake_ = Wake{ms, ++generation_};
    emit wakeRequested(ms, generation_);
}

void QuibbStartupPresentation::runTask()
{
    // A restart cancels the previous run's pending sleep.
    wake_.reset();
    ++generation_;
    if (waiting()) {
        // Once finished, the cover stays away for this token, even if history is awaited again.
        if (finished_)
            return;
        presented_ = true;
        docking_ = false;
        dockingStartedAt_.reset();
        showSlowHint_ = false;
        step_ = Step::slowHint;
        requestWake(slowHintMs);
        return;
    }
    if (!presented_)
        return;
    if (isEligible() && inputs_.hasPresentedHistory) {
        dockingStartedAt_ = now_();
        docking_ = true;
        step_ = Step::finishDocking;
        requestWake(inputs_.reduceMotion ? reducedDockMs : dockMs);
    } else {
        // Waiting ended for another reason than history arriving, such as an error or a side chat,
        // so the cover goes without docking.
        presented_ = false;
        docking_ = false;
    }
}

void QuibbStartupPresentation::wake(quint64 generation)
{
    // Drops an answer to a request that has since been replaced or cancelled.
    if (!wake_ || wake_->generation != generation)
        return;
    wake_.reset();
    if (step_ == Step::slowHint) {
        showSlowHint_ = true;
    } else {
        finished_ = true;
        presented_ = false;
    }
    emit changed();
}

QuibbStartupAvatar::Frame QuibbStartupAvatar::frame(double elapsed, std::optional<double> sinceDocking,
                                                    bool reducedMotion, bool sceneActive, QPointF origin,
                                                    QPointF destination)
{
    const bool animating = !reducedMotion && sceneActive;
    double p = 0;
    if (!reducedMotion && sinceDocking)
        p = std::clamp(*sinceDocking / 0.45, 0.0, 1.0);
    // Cubic ease-out: 0.225 s into docking p is 0.5 and q is 0.875, giving a scale of about 1.07.
    // With reduced motion p stays 0, so the avatar rests at the origin at 1.55.
    const double q = 1 - std::pow(1 - p, 3);
    Frame f;
    // Swings between 0 and 6 with a period of 1.6 s, and fades out as q nears 1 so the avatar
    // lands exactly on the destination.
    f.bob = animating ? 3 * (1 - std::cos(2 * std::numbers::pi * elapsed / 1.6)) * (1 - q) : 0;
    f.scale = 1.55 - 0.55 * q;
    f.centre = origin + (destination - origin) * q - QPointF(0, f.bob);
    return f;
}

} // namespace tessary
