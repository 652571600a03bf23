/*
 * Holds what a workbook reader shows and loads the values of one range. A fresh workbook arrives
 * through received, which keeps the chosen tab if it still exists and otherwise starts over on the
 * first readable one. Choosing a tab or submitting a range changes the applied cells, and the grid
 * key changes with them. A grid store has its id, tab, cells and token fixed at construction, so
 * another range needs another grid store.
 */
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

// Falls back to the first readable tab when the stored id is unset or gone, so the result is empty
// just when there is no workbook or no readable tab.
std::optional<NativeGoogleSheetTab> SheetReader::selectedTab() const
{
    if (!workbook())
        return std::nullopt;
    const auto tabs = workbook()->readableTabs();
    for (const auto& tab : tabs)
        if (selectedTab_ && tab.sheetId == *selectedTab_)
            return tab;
    return tabs.empty() ? std::nullopt : std::optional<NativeGoogleSheetTab>(tabs.front());
}

void SheetReader::received(const NativeGoogleWorkbook& fresh)
{
    const auto tabs = fresh.readableTabs();
    const bool kept = selectedTab_ && std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) {
                          return t.sheetId == *selectedTab_;
                      });
    // While the tab survives a refresh, both the applied range and the half-typed text are left
    // alone.
    if (!kept) {
        selectedTab_ = tabs.empty() ? std::nullopt : std::optional<qint64>(tabs.front().sheetId);
        cells_ = tabs.empty() ? QStringLiteral("A1:H50") : tabs.front().defaultRange();
        input_ = cells_;
    }
}

void SheetReader::selectTab(qint64 sheetID)
{
    // Choosing the current tab again must not put its default range back over the one the user
    // applied.
    if (selectedTab_ == sheetID)
        return;
    selectedTab_ = sheetID;
    if (const auto tab = selectedTab()) {
        cells_ = tab->defaultRange();
        input_ = cells_;
        validation_.reset();
    }
    emit changed();
}

void SheetReader::applyRange()
{
    const QString normal = input_.trimmed().toUpper();
    const auto bounds = NativeGoogleFilesInput::range(normal);
    // A refused range leaves the applied cells as they were, so the grid key and the values on
    // show stay put.
    if (!bounds) {
        validation_ = QStringLiteral("Use an A1 range, up to 200 rows and 26 columns.");
        emit changed();
        return;
    }
    const auto tab = selectedTab();
    // The bounds may equal the grid's size: with 5 columns, a last column of 5 passes and 6 is
    // refused. A tab without grid properties skips this check.
    if (tab && tab->gridProperties
        && (tab->gridProperties->columnCount < bounds->lastColumn || tab->gridProperties->rowCount < bounds->lastRow)) {
        validation_ = QStringLiteral("Choose a range within this tab’s %1 rows and %2 columns.")
                          .arg(tab->gridProperties->rowCount)
                          .arg(tab->gridProperties->columnCount);
        emit changed();
        return;
    }
    cells_ = normal;
    input_ = normal;
    validation_.reset();
    emit changed();
}

QString SheetReader::gridKey() const
{
    const auto tab = selectedTab();
    // Tab 7 with A1:C5 gives "7:A1:C5"; without a tab the key starts with the colon.
    return (tab ? QString::number(tab->sheetId) : QString()) + u':' + cells_;
}

Grid::GoogleSheetGridStore(GoogleFilesClient& client, QString id, QString tab, QString cells, QString token,
                           std::function<void()> onAccessLost, QObject* parent)
    : GoogleReaderPartStore(std::move(onAccessLost), parent), client_(client), id_(std::move(id)), tab_(std::move(tab)),
      cells_(std::move(cells)), token_(std::move(token))
{
}

QString Grid::errorText() const
{
    return values_ ? QStringLiteral("Couldn’t refresh values. Loaded values are kept here.")
                   : QStringLiteral("Couldn’t load values. Try again.");
}

QCoro::Task<> Grid::load(CancellationToken cancel)
{
    // The checks a caller could skip are made again here: nothing odd leaves the device.
    const bool valid = NativeGoogleFilesInput::validID(id_) && NativeGoogleFilesInput::range(cells_) && !tab_.isEmpty()
                       && graphemeCount(tab_) <= maxTabLength;
    co_await read<NativeGoogleSheetValues>(
        valid, [this] { return client_.values(id_, tab_, cells_, token_); }, std::move(cancel),
        [this](NativeGoogleSheetValues& values) {
            values_ = std::move(values);
            return true;
        },
        [this] { values_.reset(); });
}

} // namespace tessary
