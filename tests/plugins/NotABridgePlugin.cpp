// A plug-in whose root object does not implement the bridge interface.
#include <QObject>
#include <QtPlugin>

class NotABridgePlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.tessaryhq.Unrelated/1.0")
};

#include "NotABridgePlugin.moc"
