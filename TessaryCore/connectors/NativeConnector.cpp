#include "TessaryCore/connectors/NativeConnector.h"

namespace tessary {

namespace {

NativeConnector make(const char* id, const char* name, const char* symbol)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(symbol)};
}

} // namespace

const std::vector<NativeConnector>& NativeConnector::builtins()
{
    static const std::vector<NativeConnector> list{
        make("scheduled", "Scheduled", "clock"),
        make("sms", "SMS", "message"),
        make("calls", "Calls", "phone"),
        make("quibb-calendar", "Calendar", "calendar"),
        make("email", "Email", "envelope"),
        make("contacts", "Contacts", "person.crop.rectangle"),
        make("files", "Files", "folder"),
        make("browser", "Browser", "globe"),
        make("passwords", "Vault", "lock"),
        make("trips", "Trips", "airplane"),
        make("settings", "Settings", "gearshape"),
        make("connector-store", "Connect Store", "plus.app"),
        make("invites", "Invites", "gift"),
    };
    return list;
}

const std::vector<NativeConnector>& NativeConnector::connected()
{
    static const std::vector<NativeConnector> list;
    return list;
}

std::optional<NativeConnector> NativeConnector::find(QStringView id)
{
    for (const auto* list : {&builtins(), &connected()})
        for (const NativeConnector& connector : *list)
            if (connector.id == id)
                return connector;
    return std::nullopt;
}

} // namespace tessary
