#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>
#include <QDateTime>

namespace tessary {

// A voice call's status as a live activity would publish it: fixed attributes of the call and
// its changing content.
struct VoiceActivityAttributes {
    struct ContentState {
        bool muted = false;
        QString label; // may be empty
        QString reaction = QStringLiteral("still"); // raw name of an avatar reaction, possibly unknown
        bool reconnecting = false;

        friend bool operator==(const ContentState&, const ContentState&) = default;

        // "muted" is required; the others keep their initial values when missing.
        static constexpr auto jsonFields()
        {
            using S = ContentState;
            return std::tuple{json::field("muted", &S::muted), json::fieldOr("label", &S::label),
                              json::fieldOr("reaction", &S::reaction), json::fieldOr("reconnecting", &S::reconnecting)};
        }
    };

    QUuid callID;
    QDateTime startedAt;
};

// Live activities do not exist on this desktop: handing content over has no effect.
class VoiceLiveActivity {
public:
    void update(const VoiceActivityAttributes::ContentState&) { }
};

} // namespace tessary
