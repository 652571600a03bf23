#pragma once

#include "TessaryCore/navigation/SettingsDestination.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessary {

// A settings page pushed on a navigation stack: the screen the routing table gives for its
// destination, or the "not available yet" page while that screen is still to come.
class SettingsDestinationView : public QWidget {
    Q_OBJECT
public:
    // The routing table: the screen of a destination, nullptr while there is none in this build.
    using Router = std::function<QWidget*(SettingsDestination, QWidget* parent)>;

    SettingsDestinationView(SettingsDestination destination, Router router, QWidget* parent = nullptr);

    SettingsDestination destination() const { return destination_; }
    QWidget* content() const { return content_; }
    // False while the destination's screen is not part of this build.
    bool screenAvailable() const { return available_; }
    // Destinations whose screen starts afresh with each session.
    static bool keyedByToken(SettingsDestination destination);
    // The destination's screen made afresh (another session, for one keyed by it).
    void rebuild();

private:
    SettingsDestination destination_;
    Router router_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    bool available_ = false;
};

} // namespace tessary
