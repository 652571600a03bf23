#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

namespace tessary {

class InstanceChannel;
class TessaryApp;

// The application's own links ("tessaryhq://…") from the command line and from later launches.
namespace IncomingLinks {

// The first of the arguments that is one of the application's links.
std::optional<QUrl> fromArguments(const QStringList& arguments);

// A later launch: hands its link (or, without one, only the wish to be shown) to the running instance.
bool handOver(const InstanceChannel& channel, const std::optional<QUrl>& link);

// The running instance: every line a later launch hands over brings the window forward and opens its link.
void receive(InstanceChannel& channel, TessaryApp& app);

} // namespace IncomingLinks

} // namespace tessary
