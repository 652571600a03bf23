// An updater plug-in that records what the application asks of it.
#include "QuibbUpdater/QuibbUpdaterBridge.h"

#include <QObject>

// The counters and the switch are properties, so a test reaches them by name on the loaded object.
// Setting canCheck to false changes only what canCheckForUpdates reports; checkForUpdates still
// counts every call.
class FakeUpdaterPlugin : public QObject, public tessary::QuibbUpdaterBridge {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuibbUpdaterBridge_iid)
    Q_INTERFACES(tessary::QuibbUpdaterBridge)
    Q_PROPERTY(int started MEMBER started_)
    Q_PROPERTY(int checks MEMBER checks_)
    Q_PROPERTY(bool canCheck MEMBER canCheck_)
public:
    bool canCheckForUpdates() const override { return canCheck_; }
    void startUpdater() override { ++started_; }
    void checkForUpdates() override { ++checks_; }

private:
    int started_ = 0;
    int checks_ = 0;
    bool canCheck_ = true;
};

#include "FakeUpdaterPlugin.moc"
