/*
 * Swaps a decoded JSON string for the table's copy when it equals one of a few fixed words, so
 * equal words share one character buffer.
 */
#include "TessaryCore/conversation/ConversationWords.h"

#include <array>

namespace tessary {

QString ConversationWordCodec::decode(const QJsonValue& value, const json::Path& path)
{
    // Literals share static data: copying one allocates nothing.
    static const std::array<QString, 14> words{
        QStringLiteral("user"),       QStringLiteral("assistant"),
        QStringLiteral("completed"),  QStringLiteral("in_progress"),
        QStringLiteral("incomplete"), QStringLiteral("failed"),
        QStringLiteral("cancelled"),  QStringLiteral("final_answer"),
        QStringLiteral("input_text"), QStringLiteral("output_text"),
        QStringLiteral("text"),       QStringLiteral("image"),
        QStringLiteral("file"),       QStringLiteral("attachment_unavailable"),
    };
    // Decoding comes first, so a value the plain string codec rejects is rejected here in the same
    // way.
    QString text = json::Codec<QString>::decode(value, path);
    for (const QString& word : words) {
        // The match is exact: "User" is not "user" and keeps its own copy.
        if (word == text)
            return word;
    }
    return text;
}

} // namespace tessary
