#pragma once

#include "TessaryCore/navigation/SettingsDestination.h"

#include <QWidget>

namespace tessary {

// A settings page pushed on a navigation stack.
class SettingsDestinationView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDestinationView(SettingsDestination destination, QWidget* parent = nullptr);

    SettingsDestination destination() const { return destination_; }

private:
    SettingsDestination destination_;
};

} // namespace tessary
