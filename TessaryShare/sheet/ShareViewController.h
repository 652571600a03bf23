#pragma once

#include "TessaryShare/model/ShareModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tessary {

class QuibbShareView;

// The share's window: it makes the model, starts it with what was shared, and ends the share either
// way: completed once the turn was sent, cancelled by "Cancel" (or by closing the window while
// nothing is being sent).
class ShareViewController : public QObject {
    Q_OBJECT
public:
    enum class Outcome { sent, cancelled };

    explicit ShareViewController(ShareModel::Services services, QObject* parent = nullptr);
    ~ShareViewController() override;

    // Shows the sheet and starts the model with the attachments.
    void start(std::vector<ShareAttachment> attachments);
    void cancel();
    void complete();

    ShareModel& model() { return model_; }
    QWidget* window() const { return window_; }
    QuibbShareView* view() const { return view_; }
    const std::optional<Outcome>& outcome() const { return outcome_; }

signals:
    void finished(tessary::ShareViewController::Outcome outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(Outcome outcome);

    ShareModel model_;
    QPointer<QWidget> window_;
    QuibbShareView* view_ = nullptr;
    CancellationToken work_;
    std::optional<Outcome> outcome_;
};

} // namespace tessary
