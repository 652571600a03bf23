#pragma once

#include "TessaryCore/conversation/ConversationFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace tessary {

class ConversationAPI;

// Fetches the bytes of a file shared during a call. The backend's own file URLs go through the
// authenticated download; an image elsewhere is fetched anonymously (no token, no cookies, at most
// 32 MiB within 10 seconds); anything else fails with APIError invalidURL.
struct ConversationLiveFiles {
    static constexpr qint64 maxAnonymousBytes = 32 * 1024 * 1024;

    static QCoro::Task<QByteArray> loadFileData(ConversationAPI& api, ConversationFile file, QString token);
};

} // namespace tessary
