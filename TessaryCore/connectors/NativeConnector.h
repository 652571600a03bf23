#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// An app of the launcher: the built-in features and the connected services.
struct NativeConnector {
    QString id;
    QString name;
    QString symbol;

    bool operator==(const NativeConnector&) const = default;

    // The built-in apps, in launcher order.
    static const std::vector<NativeConnector>& builtins();
    // The connectors of outside services.
    static const std::vector<NativeConnector>& connected();

    // The first connector whose id is exactly `id`: built-ins first, then the
    // connected catalogue.
    static std::optional<NativeConnector> find(QStringView id);
};

} // namespace tessary
