#include "TessaryCore/connectors/NativeCustomMCPStore.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace tessary {

NativeCustomMCPStore::NativeCustomMCPStore(CustomMCPClient& client, QObject* parent)
    : ChangeNotifier(parent), m_client(client)
{
}

std::optional<CustomMCPConnection> NativeCustomMCPStore::connection(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [&id](const CustomMCPConnection& c) { return c.id == *id; });
    if (found == m_connections.end())
        return std::nullopt;
    return *found;
}

QCoro::Task<> NativeCustomMCPStore::refresh(std::optional<QString> token, CancellationToken cancel)
{
    if (!token) {
        reset();
        co_return;
    }
    if (m_accountToken != token) {
        reset();
        assign(m_accountToken, token);
    }
    m_revision.advance();
    const GenerationGuard guard(this, {&m_revision});
    assign(m_loading, true);
    assign(m_error, std::optional<QString>());
    const QString sent = *token;
    std::optional<CustomMCPConnections> answer;
    bool failed = false;
    try {
        answer = co_await m_client.list(sent);
    } catch (...) {
        failed = true;
    }
    if (!guard || cancel.isCancelled() || m_accountToken != sent)
        co_return;
    if (failed) {
        assign(m_error, std::optional<QString>(QString::fromUtf8(refreshFailureText)));
        assign(m_loading, false);
        co_return;
    }
    assign(m_available, answer->available);
    assign(m_connections, answer->available ? std::move(answer->connections) : std::vector<CustomMCPConnection>{});
    assign(m_loading, false);
}

void NativeCustomMCPStore::reset()
{
    m_revision.advance();
    assign(m_accountToken, std::optional<QString>());
    assign(m_connections, std::vector<CustomMCPConnection>{});
    assign(m_available, false);
    assign(m_error, std::optional<QString>());
    assign(m_loading, true);
}

bool NativeCustomMCPStore::upsert(const CustomMCPConnection& record, const QString& token,
                                  const CancellationToken& cancel)
{
    if (!m_accountToken || *m_accountToken != token || cancel.isCancelled())
        return false;
    m_revision.advance();
    assign(m_loading, false);
    assign(m_error, std::optional<QString>());
    assign(m_available, true);
    std::vector<CustomMCPConnection> list;
    list.reserve(m_connections.size() + 1);
    for (const CustomMCPConnection& c : m_connections) {
        if (c.id != record.id)
            list.push_back(c);
    }
    list.push_back(record);
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const CustomMCPConnection& a, const CustomMCPConnection& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    assign(m_connections, std::move(list));
    return true;
}

} // namespace tessary
