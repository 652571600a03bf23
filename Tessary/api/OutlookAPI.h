#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

namespace tessary {

// The Outlook agenda and its events, under "/api/v1/connections/outlook/".
class OutlookAPI : public OutlookClient {
public:
    explicit OutlookAPI(APIClient& api) : api_(api) { }
    static OutlookAPI& shared();

    QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                          QString token) override;
    QCoro::Task<NativeOutlookEvent> outlookEvent(QString id, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary
