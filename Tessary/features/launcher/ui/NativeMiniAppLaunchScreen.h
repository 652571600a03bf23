#pragma once

#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

class MiniAppIcon;

// The branded screen a mini app shows while it loads for the first time: its artwork fading and
// growing in and then floating gently, its name, three softly pulsing dots and a small footer, over
// the watercolour background with a glow of the app's tint. It animates at most 30 frames a second,
// and only while it is visible in the active window and motion is welcome; otherwise no timer runs.
class NativeMiniAppLaunchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSide = 84;
    static constexpr int frameMs = 34; // at most 30 frames a second

    // The connector catalogue's entry for an id, or none; the connection store's, installed once.
    using Catalogue = std::function<std::optional<ConnectorPresentation>(const QString& id)>;
    static void setCatalogue(Catalogue catalogue);

    explicit NativeMiniAppLaunchScreen(QString appID, QWidget* parent = nullptr);
    ~NativeMiniAppLaunchScreen() override;

    const QString& appID() const { return appID_; }
    // The catalogue's name for the id, else the launcher connector's, else "App".
    static QString name(const QString& appID);
    // "Opening " and the name.
    static QString accessibilityLabel(const QString& appID);
    // The glow and shadow colour: the palette's launch tint, else its last background colour
    // unless white, else the kit's ink.
    static QColor tint(const std::optional<ConnectorPresentation>& presentation, const ThemeTraits& traits);
    static bool shouldPulse(bool reduceMotion, bool visible, bool windowActive);
    bool isPulsing() const { return frames_.isActive(); }

    // The animation's state at `seconds` since the screen was made.
    struct Frame {
        double iconScale;
        double iconOpacity;
        double iconDrop; // points the artwork sits below its place
        double dotOpacity[3];
    };
    static Frame frame(double seconds, bool reduceMotion);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updatePulse();

    QString appID_;
    // Never shown itself: drawn into this widget, which stays one element.
    std::unique_ptr<MiniAppIcon> icon_;
    QPixmap iconPixmap_;
    ThemeTraits iconTraits_;
    QTimer frames_;
    QElapsedTimer started_;
};

} // namespace tessary
