#pragma once

#include "Tessary/features/chat/QuibbHeaderReporter.h"

#include "TessaryCore/conversation/QuibbActivityState.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace tessary {

class MiniDesignLabel;
class ProgressSpinner;
class QuibbAvatarView;

// The assistant at the top of the chat: its avatar reacting to what it does, its name and a line
// of its current activity. Reports each distinct state the user sees while the window is active.
class QuibbHeaderView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QuibbActivityState activity;
        QString name;
        QColor color;
        bool voiceMode = false;
        bool connecting = false;
        bool appearanceKnown = false;
        bool tracksDisplay = true;

        bool operator==(const Fields&) const = default;
    };
    using Capture = std::function<void(AnalyticsEventName, const std::map<AnalyticsPropertyKey, AnalyticsValue>&)>;

    QuibbHeaderView(Fields fields, Capture capture, QWidget* parent = nullptr);

    void setFields(const Fields& fields);
    void setReduceMotion(bool reduce);
    void setSceneActive(bool active);
    // The startup cover's avatar is on screen: the header turns invisible but keeps its place.
    void setEntranceVisible(bool visible);
    // Whether the avatar moves (its blink included): only while the window is active, motion isn't
    // reduced and nothing covers the chat (a mini app or the settings over it leave the chat disabled
    // beneath them). Whatever draws the avatar follows this one decision.
    bool avatarAnimates() const { return !reduceMotion_ && sceneActive_ && !covered_; }

    QuibbHeaderDisplay display() const { return QuibbHeaderDisplay{fields_.activity, reduceMotion_}; }
    // The stack's spacing: the text block overlaps the avatar by 16 points, by 8 with a prop.
    double spacing() const;
    // The avatar's slot, in this widget's coordinates: where the startup cover docks its avatar.
    QRect avatarSlot() const;
    const QuibbHeaderReporter& reporter() const { return reporter_; }
    QuibbAvatarView* avatar() const { return avatar_; }
    ProgressSpinner* placeholder() const { return spinner_; }
    MiniDesignLabel* nameLabel() const { return name_; }
    MiniDesignLabel* statusLabel() const { return status_; }

    QSize sizeHint() const override;
    // The height the page lays out for: that of the header with a status line, whether or not one shows.
    int steadyHeight() const;

signals:
    // The height the page lays out for (steadyHeight) changed.
    void heightChanged(int height);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();
    void place();
    void report();

    Fields fields_;
    Capture capture_;
    QuibbHeaderReporter reporter_;
    bool reduceMotion_ = false;
    bool sceneActive_ = true;
    bool entranceVisible_ = false;
    bool covered_ = false;
    QuibbAvatarView* avatar_;
    ProgressSpinner* spinner_;
    MiniDesignLabel* name_;
    MiniDesignLabel* status_;
};

} // namespace tessary
