#pragma once

#include "QuibbFennickBridge/QuibbFennickBridge.h"

namespace tessary {

// The four handlers an implementation of the bridge keeps, as the interface hands them over; each may be absent.
class QuibbFennickHandlers : public QuibbFennickBridge {
public:
    void setOpenChat(std::function<void()> callback) override { openChat_ = std::move(callback); }
    void setReceiveDrop(std::function<bool(const QList<QUrl>&)> callback) override
    {
        receiveDrop_ = std::move(callback);
    }
    void setUnavailable(std::function<void()> callback) override { unavailable_ = std::move(callback); }
    void setHideCompanion(std::function<void()> callback) override { hideCompanion_ = std::move(callback); }

protected:
    std::function<void()> openChat_;
    std::function<bool(const QList<QUrl>&)> receiveDrop_;
    std::function<void()> unavailable_;
    std::function<void()> hideCompanion_;
};

} // namespace tessary
