#include "Tessary/features/health/HealthRecordsScreen.h"

#include "Tessary/features/health/ui/HealthRecordsView.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

namespace {

QString pageFailure(bool shown)
{
    return shown ? QStringLiteral("Previously loaded records are still shown. Try again to refresh.")
                 : QStringLiteral("Couldn’t load these records. Try again.");
}

} // namespace

HealthRecordsScreen::HealthRecordsScreen(HealthServices services, QObject* parent)
    : RowsNotifier(parent), services_(std::move(services))
{
}

HealthRecordsView* HealthRecordsScreen::page(HealthServices services, QWidget* parent)
{
    auto* screen = new HealthRecordsScreen(std::move(services));
    auto* view = new HealthRecordsView(*screen, parent);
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
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(list_.records().size())}});
    emit changed();
}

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
    if (!list_.mayLoad(offset, loading_, loadedFamily_ == family_))
        return;
    fetch(offset, std::move(cancel));
}

QCoro::Task<> HealthRecordsScreen::fetch(qint64 offset, CancellationToken cancel)
{
    const QString requestFamily = family_;
    const std::optional<QString> token = services_.token();
    requestID_.advance();
    loading_ = true;
    error_.reset();
    // A further page shows as loading below the rows; a first one starts them over.
    if (offset == 0)
        showAgain();
    else
        emit changed();
    // The page belongs to the session's token and the family shown when it was asked for.
    auto guard = GenerationGuard(this, {&requestID_})
                     .account([this] { return std::pair(services_.token(), family_); })
                     .cancelledBy(std::move(cancel));
    auto request = services_.client->records(requestFamily, offset, token.value_or(QString()));
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page.ownerAlive())
        co_return;
    const bool current = page.owns(&HealthRecordsScreen::requestID_);
    if (current)
        loading_ = false;
    if (!page || !token) {
        if (current)
            showAgain();
        co_return;
    }
    if (page.failed()) {
        error_ = pageFailure(loadedFamily_ == family_ && !list_.records().empty());
        showAgain();
        co_return;
    }
    const qsizetype before = offset == 0 ? 0 : qsizetype(list_.records().size());
    const bool sameFamily = loadedFamily_ == family_;
    list_.apply(offset, std::move(*page));
    loadedFamily_ = family_;
    completedLoadKey_ = token.value_or(QString()) + u':' + family_ + u':' + QString::number(refresh_);
    const qsizetype now = qsizetype(list_.records().size());
    if (offset != 0 && sameFamily)
        emit rowsChanged({RowChange{RowChange::Kind::inserted, before, now - before}});
    else
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, now}});
    emit changed();
}

} // namespace tessary
