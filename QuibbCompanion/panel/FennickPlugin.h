#pragma once

#include "QuibbCompanion/bubble/FennickReplyBubble.h"
#include "QuibbCompanion/presentation/FennickPresentation.h"
#include "QuibbFennickBridge/QuibbFennickHandlers.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

namespace tessary {

class FennickInteractionView;

// The companion's side of the bridge interface: it keeps what the panel shows, makes the floating panel
// on the first visible update, applies updates, hands replies to the bubble and opens the chat.
class FennickPlugin : public QObject, public QuibbFennickHandlers {
    Q_OBJECT
    Q_INTERFACES(tessary::QuibbFennickBridge)
public:
    static constexpr QSize panelSize{240, 176};
    static constexpr const char* frameKey = "QuibbDesktopCompanion";

    // `settings` keeps the panel's place between runs.
    FennickPlugin(Clock& clock, QSettings* settings, bool reduceMotion, QObject* parent = nullptr);
    ~FennickPlugin() override;

    void update(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                const QString& name, bool completed, bool visible) override;
    void showReply(const QString& id, const QString& text) override;

    // The user wants the chat.
    void open();
    // The user chose to hide the companion.
    void hide();
    // Dropped URLs, already filtered to files and web links; whether the companion took them.
    bool drop(const QList<QUrl>& urls);

    FennickPresentation& model() { return model_; }
    FennickReplyBubble& replyBubble() { return bubble_; }
    QWidget* panel() const { return panel_; }
    FennickInteractionView* interaction() const { return interaction_; }
    QSettings* settings() const { return settings_; }
    // Saves the panel's place for the next run.
    void saveFrame();

private:
    void makePanel();

    Clock& clock_;
    QSettings* settings_;
    FennickPresentation model_;
    FennickReplyBubble bubble_;
    QPointer<QWidget> panel_;
    FennickInteractionView* interaction_ = nullptr;
};

} // namespace tessary
