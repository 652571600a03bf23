#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

namespace tessary {

// The call interface between the application and the companion plug-in; its root object implements it.
// The plug-in calls every callback on the main thread.
class QuibbFennickBridge {
public:
    virtual ~QuibbFennickBridge() = default;
    virtual void update(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                        const QString& name, bool completed, bool visible) = 0;
    virtual void showReply(const QString& id, const QString& text) = 0;

    virtual void setOpenChat(std::function<void()> callback) = 0;
    virtual void setReceiveDrop(std::function<bool(const QList<QUrl>&)> callback) = 0;
    virtual void setUnavailable(std::function<void()> callback) = 0;
    virtual void setHideCompanion(std::function<void()> callback) = 0;
};

} // namespace tessary

#define QuibbFennickBridge_iid "com.tessaryhq.QuibbFennickBridge/1.0"
Q_DECLARE_INTERFACE(tessary::QuibbFennickBridge, QuibbFennickBridge_iid)
