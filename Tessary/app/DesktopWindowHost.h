#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QWidget>

#include <optional>

namespace tessary {

// Gives the main window its minimum size and keeps its size across launches
// ("macWindowWidth" / "macWindowHeight" in the settings).
class DesktopWindowHost : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 500;
    static constexpr int maximumSide = 8192;

    DesktopWindowHost(QWidget* window, QSettings* settings, QObject* parent = nullptr);
    ~DesktopWindowHost() override;

    // The saved size to apply, or none when it is missing or out of bounds.
    static std::optional<QSize> restorableSize(double width, double height);
    // Whether a window of this size is worth remembering on this screen.
    static bool shouldSave(const QSize& size, const QSize& screen);
    // The size a window opens at: the saved size, else two thirds of the screen's room for windows each
    // way, in either case no larger than that room (never below the minimum size, where the pages scroll
    // instead).
    static QSize openingSize(std::optional<QSize> saved, const QSize& available);
    // Where it opens: that size, centred in the room for windows.
    static QRect openingGeometry(std::optional<QSize> saved, const QRect& available);

    void restoreSize();
    // What the settings hold, as restorableSize reads it.
    std::optional<QSize> savedSize() const;
    void saveSize();
    bool restored() const { return restored_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QSettings* settings_;
    bool restored_ = false;
};

} // namespace tessary
