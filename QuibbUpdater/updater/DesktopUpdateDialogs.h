#pragma once

#include "QuibbUpdater/updater/DesktopUpdaterController.h"

#include <QString>

namespace tessary {

// What a check tells the user, in small windows of their own. An offered package can be saved to the
// downloads folder; nothing is installed or run.
class DesktopUpdateDialogs : public UpdateUserDriver {
public:
    void upToDate(const QString& current) override;
    void offer(const UpdateOffer& offer) override;
    void failed(const QString& title, const QString& message) override;

    // Writes the package into `folder` under its own name (or "name (2)" and so on, never over a file);
    // the path written, empty on failure.
    static QString save(const UpdateOffer& offer, const QString& folder);
};

} // namespace tessary
