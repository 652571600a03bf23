#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// Which call a link opened in a chat names: a full call link on the environment's web host at
// once, a short link through the one redirect it answers with, which is read and never followed.
namespace PhoneCallLink {

// The head of the short link's answer.
struct Redirect {
    int status = 0;
    std::optional<QByteArray> location;
};
// Asks the short link itself, without following its answer; throws when the request fails.
using Fetch = std::function<QCoro::Task<Redirect>(QUrl)>;

// The call a short link's answer points at: only a 302 whose Location is a full call link.
std::optional<QString> callFrom(const Redirect& answer, AppEnvironment environment);
// The call identifier, or none for a link that names no call; throws what `fetch` throws.
QCoro::Task<std::optional<QString>> resolve(QUrl link, AppEnvironment environment, Fetch fetch);

} // namespace PhoneCallLink

} // namespace tessary
