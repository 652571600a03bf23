#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QAbstractButton>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

namespace tessary {

// What the bubble shows: the reply, and on which side of the companion it sits.
class ReplyPresentation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QString& text() const { return text_; }
    bool below() const { return below_; }
    double tailOffset() const { return tailOffset_; }
    void setText(const QString& text);
    void setPlacement(bool below, double tailOffset);

signals:
    void changed();

private:
    QString text_;
    bool below_ = false;
    double tailOffset_ = 0;
};

// The bubble itself: the text in a rounded card with a tail pointing at the companion. A click opens the chat.
class ReplyBubbleView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize frameSize{300, 156};
    static constexpr int maximumLines = 4;

    explicit ReplyBubbleView(ReplyPresentation* model, QWidget* parent = nullptr);
    void setOpen(std::function<void()> open) { open_ = std::move(open); }
    // The text as drawn: at most four lines, the last cut with an ellipsis.
    QStringList lines() const;
    // The card's rectangle inside the view, and the card with its tail.
    QRectF card() const;
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReplyPresentation* model_;
    std::function<void()> open_;
};

// Shows a finished reply in a bubble beside the companion for eight seconds, following the companion
// when it moves. A reply that ran out is not shown again for the same identifier.
class FennickReplyBubble : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds showFor{8000};
    static constexpr int longestText = 240; // characters as the user sees them
    static constexpr double widestTail = 120;

    explicit FennickReplyBubble(Clock& clock, QObject* parent = nullptr);
    ~FennickReplyBubble() override;

    void show(const QString& id, const QString& text, QWidget* above, std::function<void()> open);
    void dismiss();

    ReplyPresentation& model() { return model_; }
    QWidget* panel() const { return panel_; }
    ReplyBubbleView* view() const { return view_; }
    const std::optional<QString>& replyID() const { return replyID_; }

    struct Placement {
        QPoint origin;
        bool below = false;
        double tailOffset = 0;
    };
    // Where the bubble goes on a screen whose free area is `visible`, for a companion at `anchor`.
    static Placement place(const QRect& visible, const QRect& anchor, const QSize& bubble);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void position();
    QCoro::Task<> expire(CancellationToken cancel);

    Clock& clock_;
    ReplyPresentation model_;
    QPointer<QWidget> panel_;
    ReplyBubbleView* view_ = nullptr;
    QPointer<QWidget> anchor_;
    std::optional<CancellationToken> expiry_;
    std::optional<QString> replyID_;
};

} // namespace tessary
