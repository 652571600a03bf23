/*
 * Keeps a paged list of Health records for one family and tells its view about every change of
 * rows. readPage decides whether a page may load, fetch requests it, and the answer is either
 * appended to the list or starts it over. Changing the family, search or time zone announces the
 * held rows again without a request of its own. loadedFamily_ tells which family the held records
 * belong to, which can differ from the one chosen.
 */
#include "Tessary/features/health/HealthRecordsScreen.h"

#include "Tessary/features/health/HealthFailure.h"
#include "Tessary/features/health/ui/HealthRecordsView.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

HealthRecordsScreen::HealthRecordsScreen(HealthServices services, QObject* parent)
    : RowsNotifier(parent), services_(std::move(services))
{
    // Token and family identify the read. The refresh count is left out here but is part of
    // loadKey, so a refresh makes a new load due while the account stays the same.
    read_.account([this] { return std::optional<QString>(services_.token().value_or(QString()) + u'\n' + family_); });
}

HealthRecordsView* HealthRecordsScreen::page(HealthServices services, QWidget* parent)
{
    auto* screen = new HealthRecordsScreen(std::move(services));
    auto* view = new HealthRecordsView(*screen, parent);
    // The view needs the screen to be built, so ownership is settled afterwards: as the view's
    // child, the screen is deleted with it.
    screen->setParent(view);
    return view;
}

void HealthRecordsScreen::read(bool, CancellationToken cancel)
{
    readPage(0, std::move(cancel));
}

QString HealthRecordsScreen::loadKey() const
{
    return services_.token().value_or(QString()) + u':' + family_ + u':' + QString::number(refresh_);
}

void HealthRecordsScreen::showAgain()
{
    // The records are the same, but their headings or filtering may not be, so the view is told to
    // rebuild every row.
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(list_.records().size())}});
    emit changed();
}

// The fields are set before the rows are announced, so listeners already see the new zone and
// refresh count.
void HealthRecordsScreen::setStatus(const NativeHealthStatus& status, qint64 refresh)
{
    const bool zoneChanged = timezone_ != status.timezone;
    timezone_ = status.timezone;
    refresh_ = refresh;
    statusSet_ = true;
    // Days are headed in the status' zone.
    if (zoneChanged)
        showAgain();
}

void HealthRecordsScreen::setFamily(const QString& family)
{
    if (family == family_)
        return;
    // The list still holds the former family's records until a first page arrives, and
    // loadedFamily_ is left alone to show that.
    family_ = family;
    showAgain();
}

void HealthRecordsScreen::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    showAgain();
}

void HealthRecordsScreen::readPage(qint64 offset, CancellationToken cancel)
{
    // The list decides from the offset, whether a read is running and whether its records belong
    // to the chosen family.
    if (!list_.mayLoad(offset, read_.busy(), loadedFamily_ == family_))
        return;
    fetch(offset, std::move(cancel));
}

QCoro::Task<> HealthRecordsScreen::fetch(qint64 offset, CancellationToken cancel)
{
    const std::optional<QString> token = services_.token();
    // A further page shows as loading below the rows; a first one starts them over.
    if (offset == 0)
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(list_.records().size())}});
    auto request = services_.client->records(family_, offset, token.value_or(QString()));
    auto apply = [this, offset, token](AppleHealthPage& page) {
        // An answer to a request made without a token is dropped, leaving list and keys as they
        // were.
        if (!token)
            return;
        // Both values must be taken before the list and loadedFamily_ are updated below, since the
        // announcement compares old with new. With 50 rows held and 20 added, before is 50 and now
        // is 70, so 20 rows are inserted at 50.
        const qsizetype before = offset == 0 ? 0 : qsizetype(list_.records().size());
        const bool sameFamily = loadedFamily_ == family_;
        list_.apply(offset, std::move(page));
        loadedFamily_ = family_;
        completedLoadKey_ = loadKey();
        const qsizetype now = qsizetype(list_.records().size());
        // Only a further page of the same family extends the rows; a first page or another family
        // replaces them.
        if (offset != 0 && sameFamily)
            emit rowsChanged({RowChange{RowChange::Kind::inserted, before, now - before}});
        else
            emit rowsChanged({RowChange{RowChange::Kind::reset, 0, now}});
    };
    // The held rows are announced again as they stand. The text speaks of records still shown only
    // if some are held and they belong to the chosen family.
    auto fail = [this](const std::exception_ptr&) {
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(list_.records().size())}});
        return std::optional<QString>(healthRecordsFailure.text(loadedFamily_ == family_ && !list_.records().empty()));
    };
    auto reading = read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
    co_await std::move(reading);
}

} // namespace tessary
