/*
 * Keeps one account's custom MCP servers and lets only current answers change them. refresh()
 * replaces the whole list from the backend, while upsert() puts in a single record and sorts by
 * name. Both advance revision_, as does reset(), so a list requested before any of them is
 * discarded when it arrives. The account token ties the data to its owner: a different token in
 * refresh() clears the store first, and upsert() refuses a record obtained under another token.
 */
#include "TessaryCore/connectors/NativeCustomMCPStore.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace tessary {

NativeCustomMCPStore::NativeCustomMCPStore(CustomMCPClient& client, QObject* parent)
    : ChangeNotifier(parent), client_(client)
{
}

std::optional<CustomMCPConnection> NativeCustomMCPStore::connection(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&id](const CustomMCPConnection& c) { return c.id == *id; });
    if (found == connections_.end())
        return std::nullopt;
    return *found;
}

QCoro::Task<> NativeCustomMCPStore::refresh(std::optional<QString> token, CancellationToken cancel)
{
    if (!token) {
        reset();
        co_return;
    }
    if (accountToken_ != token) {
        reset();
        assign(accountToken_, token);
    }
    revision_.advance();
    const GenerationGuard guard(this, {&revision_});
    assign(loading_, true);
    assign(error_, std::optional<QString>());
    // A local copy of the token, compared after the wait with the account the store then holds.
    const QString sent = *token;
    std::optional<CustomMCPConnections> answer;
    bool failed = false;
    try {
        answer = co_await client_.list(sent);
    } catch (...) {
        failed = true;
    }
    if (!guard || cancel.isCancelled() || accountToken_ != sent)
        co_return;
    // The last known servers and availability stay in place on failure; only the error text and
    // the loading state change.
    if (failed) {
        assign(error_, std::optional<QString>(QString::fromUtf8(refreshFailureText)));
        assign(loading_, false);
        co_return;
    }
    assign(available_, answer->available);
    // When the feature is unavailable, any servers in the answer are ignored.
    assign(connections_, answer->available ? std::move(answer->connections) : std::vector<CustomMCPConnection>{});
    assign(loading_, false);
}

void NativeCustomMCPStore::reset()
{
    revision_.advance();
    assign(accountToken_, std::optional<QString>());
    assign(connections_, std::vector<CustomMCPConnection>{});
    assign(available_, false);
    assign(error_, std::optional<QString>());
    assign(loading_, true);
}

bool NativeCustomMCPStore::upsert(const CustomMCPConnection& record, const QString& token,
                                  const CancellationToken& cancel)
{
    if (!accountToken_ || *accountToken_ != token || cancel.isCancelled())
        return false;
    // A list requested before this record was saved may lack it, so that answer is outdated here.
    // The dropped refresh will not clear loading_, hence the next line does.
    revision_.advance();
    assign(loading_, false);
    assign(error_, std::optional<QString>());
    assign(available_, true);
    std::vector<CustomMCPConnection> list;
    list.reserve(connections_.size() + 1);
    // Any entry with the same id is left out and the new record appended, so an id is not listed
    // twice.
    for (const CustomMCPConnection& c : connections_) {
        if (c.id != record.id)
            list.push_back(c);
    }
    list.push_back(record);
    QCollator collator{QLocale()};
    // Numeric mode puts "Server 2" before "Server 10". Names that compare equal keep their order,
    // with the new record after the existing ones.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const CustomMCPConnection& a, const CustomMCPConnection& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    assign(connections_, std::move(list));
    return true;
}

} // namespace tessary
