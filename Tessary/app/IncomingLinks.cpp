/*
 * Finds the application's own links in text and carries them between launches. A later launch
 * takes its link from the arguments and sends it over the channel as one encoded line; the running
 * instance parses that line again before opening it.
 */
#include "Tessary/app/IncomingLinks.h"

#include "Tessary/app/TessaryApp.h"
#include "Tessary/platform/InstanceChannel.h"
#include "TessaryCore/navigation/DeepLinkRouter.h"

namespace tessary::IncomingLinks {

namespace {

constexpr int kHandOverMs = 5000;

std::optional<QUrl> parse(const QString& text)
{
    const auto url = DeepLinkRouter::outsideLink(text);
    // Schemes are compared without regard to case; a link with another scheme is dropped even if
    // the router accepts it.
    if (!url || url->scheme().compare(QStringLiteral("tessaryhq"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> fromArguments(const QStringList& arguments)
{
    // Starts at 1, since argument 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (auto link = parse(arguments.at(i)))
            return link;
    return std::nullopt;
}

bool handOver(const InstanceChannel& channel, const std::optional<QUrl>& link)
{
    return channel.send(link ? link->toEncoded() : QByteArray(), kHandOverMs);
}

void receive(InstanceChannel& channel, TessaryApp& app)
{
    QObject::connect(&channel, &InstanceChannel::received, &app, [&app](const QByteArray& line) {
        // Comes before the parsing, so a line without a usable link still shows the application.
        app.show();
        if (const auto link = parse(QString::fromUtf8(line)))
            app.openURL(*link);
    });
}

} // namespace tessary::IncomingLinks
