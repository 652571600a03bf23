#pragma once

#include "QuibbCharacter/QuibbFrameTimer.h"
#include "QuibbCompanion/presentation/FennickPresentation.h"

#include <QWidget>

namespace tessary {

// Draws the companion: the avatar at twice its size, the waving arms, the completion mark, the status
// capsule and the drop highlight, moving as the presentation says. It draws a frame only when one
// would differ from the last (at most 24 a second for the figure, 30 for the avatar), and none while
// hidden, covered or under reduced motion.
class FennickCharacter : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize frameSize{240, 176};
    static constexpr QSize areaSize{220, 132};
    static constexpr int frameMs = 1000 / 24;
    static constexpr double hoverSeconds = 0.22;
    static constexpr double pressSeconds = 0.08;

    explicit FennickCharacter(FennickPresentation* model, QWidget* parent = nullptr);

    // Seconds from now to the next frame that would differ from this one; none while nothing moves.
    std::optional<double> nextFrame() const;
    bool scheduled() const { return frames_->active(); }
    // The capsule's opacity: 1 with a status, 0 without (it keeps its place).
    double capsuleOpacity() const { return model_->status().isEmpty() ? 0 : 1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void stateChanged();
    double avatarTime(const QDateTime& now) const;
    // 0…1 of the hover growth and the press, eased, at `now`.
    double transition(const QDateTime& since, bool on, double seconds, bool easeInOut, const QDateTime& now) const;

    FennickPresentation* model_;
    FennickPresentation::State shown_;
    QDateTime reactionStarted_;
    QDateTime hoverChanged_;
    QDateTime pressChanged_;
    QuibbFrameTimer* frames_;
};

} // namespace tessary
