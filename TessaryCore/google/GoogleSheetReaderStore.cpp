#include "TessaryCore/google/GoogleSheetReaderStore.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/NativeGoogleFileRead.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

using SheetReader = GoogleSheetReaderStore;
using Grid = GoogleSheetGridStore;

SheetReader::GoogleSheetReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent)
    : GoogleEditorReaderStore(client, std::move(id), std::move(token), parent)
{
}

std::optional<NativeGoogleSheetTab> SheetReader::selectedTab() const
{
    if (!workbook())
        return std::nullopt;
    const auto tabs = workbook()->readableTabs();
    for (const auto& tab : tabs)
        if (m_selectedTab && tab.sheetId == *m_selectedTab)
            return tab;
    return tabs.empty() ? std::nullopt : std::optional<NativeGoogleSheetTab>(tabs.front());
}

void SheetReader::received(const NativeGoogleWorkbook& fresh)
{
    const auto tabs = fresh.readableTabs();
    const bool kept = m_selectedTab && std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) {
                          return t.sheetId == *m_selectedTab;
                      });
    if (!kept) {
        m_selectedTab = tabs.empty() ? std::nullopt : std::optional<qint64>(tabs.front().sheetId);
        m_cells = tabs.empty() ? QStringLiteral("A1:H50") : tabs.front().defaultRange();
        m_input = m_cells;
    }
}

void SheetReader::selectTab(qint64 sheetID)
{
    if (m_selectedTab == sheetID)
        return;
    m_selectedTab = sheetID;
    if (const auto tab = selectedTab()) {
        m_cells = tab->defaultRange();
        m_input = m_cells;
        m_validation.reset();
    }
    emit changed();
}

void SheetReader::applyRange()
{
    const QString normal = m_input.trimmed().toUpper();
    const auto bounds = NativeGoogleFilesInput::range(normal);
    if (!bounds) {
        m_validation = QStringLiteral("Use an A1 range, up to 200 rows and 26 columns.");
        emit changed();
        return;
    }
    const auto tab = selectedTab();
    if (tab && tab->gridProperties
        && (tab->gridProperties->columnCount < bounds->lastColumn || tab->gridProperties->rowCount < bounds->lastRow)) {
        m_validation = QStringLiteral("Choose a range within this tab’s %1 rows and %2 columns.")
                           .arg(tab->gridProperties->rowCount)
                           .arg(tab->gridProperties->columnCount);
        emit changed();
        return;
    }
    m_cells = normal;
    m_input = normal;
    m_validation.reset();
    emit changed();
}

QString SheetReader::gridKey() const
{
    const auto tab = selectedTab();
    return (tab ? QString::number(tab->sheetId) : QString()) + u':' + m_cells;
}

Grid::GoogleSheetGridStore(GoogleFilesClient& client, QString id, QString tab, QString cells, QString token,
                           std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartStore(std::move(onAccessLost), parent), m_client(client), m_id(std::move(id)),
      m_tab(std::move(tab)), m_cells(std::move(cells)), m_token(std::move(token))
{
}

QString Grid::errorText() const
{
    return m_values ? QStringLiteral("Couldn’t refresh values. Loaded values are kept here.")
                    : QStringLiteral("Couldn’t load values. Try again.");
}

QCoro::Task<> Grid::load(CancellationToken cancel)
{
    // The checks a caller could skip are made again here: nothing odd leaves the device.
    const bool valid = NativeGoogleFilesInput::validID(m_id) && NativeGoogleFilesInput::range(m_cells)
                       && !m_tab.isEmpty() && graphemeCount(m_tab) <= maxTabLength;
    co_await read<NativeGoogleSheetValues>(
        valid, [this] { return m_client.values(m_id, m_tab, m_cells, m_token); }, std::move(cancel),
        [this](NativeGoogleSheetValues& values) {
            m_values = std::move(values);
            return true;
        },
        [this] { m_values.reset(); });
}

} // namespace tessary
