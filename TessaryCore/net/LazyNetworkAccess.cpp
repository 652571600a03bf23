/*
 * Creates and configures the manager on the first manager() call; later calls skip both steps.
 */
#include "TessaryCore/net/LazyNetworkAccess.h"

namespace tessary {

LazyNetworkAccess::LazyNetworkAccess(SetUp setUp, std::shared_ptr<QNetworkAccessManager> given)
    : setUp_(std::move(setUp)), manager_(std::move(given))
{
}

QNetworkAccessManager& LazyNetworkAccess::manager()
{
    if (!ready_) {
        if (!manager_)
            manager_ = std::make_shared<QNetworkAccessManager>();
        if (setUp_)
            setUp_(*manager_);
        // Set last, so existing() gives null until set-up has returned.
        ready_ = true;
    }
    return *manager_;
}

} // namespace tessary
