/*
 * Declares the Outlook client, a thin layer whose transport comes from APIArea.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

namespace tessary {

// The Outlook agenda and its events, under "/api/v1/connections/outlook/".
class OutlookAPI : public APIArea<OutlookAPI, OutlookClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeOutlookPage> agenda(QString start, QString end, std::optional<QString> cursor,
                                          QString token) override;
    // Takes the event's id as plain text; the caller does not encode it.
    QCoro::Task<NativeOutlookEvent> outlookEvent(QString id, QString token) override;
};

} // namespace tessary
