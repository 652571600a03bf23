#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "TessaryCore/navigation/SettingsDestination.h"

#include <optional>
#include <vector>

namespace tessary {

// The app store: every connectable service by section and search, dressed by the catalogue, with
// its status and primary action. A pure reading of the connection store, made on every draw.
class NativeConnectorStoreModel {
public:
    struct Entry {
        ConnectionService service;
        QString catalogID() const { return ConnectorPresentation::catalogID(service.id, service.provider); }
    };
    struct Section {
        QString title;
        std::vector<Entry> entries;
    };
    enum class Action { none, open, setUp };

    explicit NativeConnectorStoreModel(const NativeConnectionStore& store) : store_(store) { }

    QString status(const Entry& entry) const;
    std::vector<Entry> entries(const QString& query) const;
    bool showsCustomMCP(const QString& query) const;
    std::vector<Section> sections(const QString& query) const;
    bool loading() const { return store_.loading() && store_.summaries().empty(); }
    bool empty(const QString& query) const;
    bool unavailable() const { return !store_.failed().empty(); }
    static QString actionTitle(const QString& status);
    // What the primary action does: opens a connected app, sets up one not yet added (only while
    // the store is on screen), nothing otherwise.
    Action perform(const Entry& entry, bool presented) const;
    std::optional<MiniAppLoadVisit::Outcome> visitOutcome() const;
    // The detail page's "Use with Quibb" text for a provider.
    static QString useWithQuibb(const QString& provider);
    // Where the detail page's "Manage connection" goes; none unless the entry is connected.
    std::optional<SettingsDestination> manageDestination(const Entry& entry) const;
    QString title() const;

private:
    const NativeConnectionStore& store_;
};

} // namespace tessary
