// The root object of the updater plug-in the application loads: the bridge's four members, each a
// single call into the update controller.
#include "QuibbUpdater/QuibbUpdaterBridge.h"
#include "QuibbUpdater/updater/DesktopUpdateDialogs.h"

#include <QObject>

class QuibbUpdaterPlugin : public QObject, public tessary::QuibbUpdaterBridge {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuibbUpdaterBridge_iid)
    Q_INTERFACES(tessary::QuibbUpdaterBridge)
public:
    QuibbUpdaterPlugin() : controller_(tessary::DesktopUpdaterController::deployment(), &dialogs_) { }

    bool canCheckForUpdates() const override { return controller_.canCheckForUpdates(); }
    void startUpdater() override { controller_.startUpdater(); }
    void checkForUpdates() override { controller_.checkForUpdates(); }

private:
    tessary::DesktopUpdateDialogs dialogs_;
    tessary::DesktopUpdaterController controller_;
};

#include "QuibbUpdaterPlugin.moc"
