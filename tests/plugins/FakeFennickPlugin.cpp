// A companion plug-in that records the updates and replies it is sent and lets tests call its callbacks.
#include "QuibbFennickBridge/QuibbFennickBridge.h"

#include <QObject>
#include <QStringList>

// A test can work with this object through Qt's meta-object system alone: it reads the "sent"
// property and calls click, hide and lost by name, without needing this class's declaration.
class FakeFennickPlugin : public QObject, public tessary::QuibbFennickBridge {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuibbFennickBridge_iid)
    Q_INTERFACES(tessary::QuibbFennickBridge)
    Q_PROPERTY(QStringList sent MEMBER sent_)
public:
    void update(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                const QString& name, bool completed, bool visible) override
    {
        // One line per call, in call order, such as "update a b c d e - hidden" for a visit that
        // is neither completed nor visible. An empty argument leaves two spaces in a row, which an
        // expected string has to repeat.
        sent_ << QStringLiteral("update %1 %2 %3 %4 %5 %6 %7")
                     .arg(reaction, lifecycle, label, color, name, completed ? "completed" : "-",
                          visible ? "visible" : "hidden");
    }
    void showReply(const QString& id, const QString& text) override
    {
        sent_ << QStringLiteral("reply %1 %2").arg(id, text);
    }
    void setOpenChat(std::function<void()> c) override { openChat_ = std::move(c); }
    void setReceiveDrop(std::function<bool(const QList<QUrl>&)> c) override { receiveDrop_ = std::move(c); }
    void setUnavailable(std::function<void()> c) override { unavailable_ = std::move(c); }
    void setHideCompanion(std::function<void()> c) override { hide_ = std::move(c); }

    // The callback has to be set first, since calling an empty std::function throws. The same
    // holds for hide and lost.
    Q_INVOKABLE void click() { openChat_(); }
    Q_INVOKABLE void hide() { hide_(); }
    Q_INVOKABLE void lost() { unavailable_(); }

private:
    // A MEMBER property can also be written, so setProperty can clear the record between steps.
    QStringList sent_;
    std::function<void()> openChat_;
    std::function<bool(const QList<QUrl>&)> receiveDrop_;
    std::function<void()> unavailable_;
    std::function<void()> hide_;
};

#include "FakeFennickPlugin.moc"
