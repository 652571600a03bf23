#pragma once

#include "TessaryCore/dictation/DictationSession.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class BottomEdgeSwipeCue;
class QuilletModel;

// What the keyboard-ready screen shows for an offered height and a moment.
struct KeyboardReadyPresentation {
    static bool compact(double height) { return height < 500; }
    static double illustrationScale(double height);
    static int spacing(double height) { return compact(height) ? 12 : 24; }
    static QString instruction(const std::optional<DictationSession>& current, ReferenceTime at);
};

// The notice shown when the dictation keyboard brought the application forward to start the
// microphone: the microphone is on, swipe back to dictate. Closed by its button.
class KeyboardReadyView : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardReadyView(QuilletModel* model, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return close_; }
    QLabel* instruction() const { return instruction_; }
    BottomEdgeSwipeCue* cue() const { return cue_; }
    double illustrationScale() const { return scale_; }
    bool ticking() const { return tick_.isActive(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void relayout();

    QPointer<QuilletModel> model_;
    QScrollArea* scroll_;
    QVBoxLayout* stack_;
    QWidget* illustration_;
    QWidget* lowerSpace_;
    QLabel* instruction_;
    QAbstractButton* close_;
    QWidget* bottom_;
    BottomEdgeSwipeCue* cue_;
    QTimer tick_;
    double scale_ = 1;
};

} // namespace tessary
