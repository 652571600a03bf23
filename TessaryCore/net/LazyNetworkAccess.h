#pragma once

#include <QNetworkAccessManager>

#include <functional>
#include <memory>

namespace tessary {

// A network access manager made when the first request needs it, and set up then: one made at start-up
// maps code of Qt Network that a window sending nothing never runs. A manager handed in is used instead.
class LazyNetworkAccess {
public:
    using SetUp = std::function<void(QNetworkAccessManager&)>;

    explicit LazyNetworkAccess(SetUp setUp = {}, std::shared_ptr<QNetworkAccessManager> given = nullptr);

    QNetworkAccessManager& manager();
    // The same manager, for what keeps it alive on its own.
    std::shared_ptr<QNetworkAccessManager> shared()
    {
        manager();
        return manager_;
    }
    // The manager when there is one, for work with nothing to do without it (aborting its replies).
    QNetworkAccessManager* existing() const { return ready_ ? manager_.get() : nullptr; }

private:
    SetUp setUp_;
    std::shared_ptr<QNetworkAccessManager> manager_;
    bool ready_ = false;
};

} // namespace tessary
