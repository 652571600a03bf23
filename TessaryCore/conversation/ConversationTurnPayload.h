#pragma once

#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// The request body of a submitted turn: compact JSON without images, a
// multipart form (one "attachments" part per image) with them.
class ConversationTurnPayload {
public:
    // `timezone` is the device's IANA zone name; `boundary` is used only for
    // multipart bodies and is not checked beyond keeping CR and LF out of headers.
    ConversationTurnPayload(const QUuid& clientTurnID, const QString& text,
                            const std::vector<ConversationPreparedImage>& attachments,
                            const std::optional<QuibbHandoff>& context, const QString& timezone,
                            const QString& boundary);

    const QString& contentType() const { return contentType_; }
    const QByteArray& data() const { return data_; }

private:
    QString contentType_;
    QByteArray data_;
};

} // namespace tessary
