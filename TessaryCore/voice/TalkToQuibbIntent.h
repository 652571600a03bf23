#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace tessary {

// The one voice action the application offers the desktop: "Talk to Quibb" opens the
// application's voice link, which starts a call in the chat. On Linux it is a desktop action of
// the application's .desktop entry.
struct TalkToQuibbIntent {
    static QString title() { return QStringLiteral("Talk to Quibb"); }
    static QUrl url() { return QUrl(QStringLiteral("tessaryhq://chat/voice")); }

    // Asks `open` to open the link; throws CodedError URLError::unsupportedURL when it is refused.
    static void perform(const std::function<bool(const QUrl&)>& open);
};

} // namespace tessary
