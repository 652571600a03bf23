/*
 * Turns the health sync's saved progress into compact JSON and back, and keeps it in one private
 * file per user and connection generation. Decoding is all or nothing: one value of the wrong type
 * rejects the whole state, and the caller then starts from a fresh one instead of a half-filled
 * one. Reading and writing both make sure of the two folders first, the shared one and then the
 * user's, and throw if either cannot be had. What is wrong with the file itself does not throw on
 * reading; it counts as having no state.
 */
#include "TessaryCore/health/AppleHealthLocalState.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

// The zero point of the stored numbers. It is in UTC, so the dates computed from it are in UTC
// too.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Keeps the keys as they are and replaces each date by its number of seconds.
QJsonObject encodeDates(const std::map<QString, QDateTime>& dates)
{
    QJsonObject object;
    for (const auto& [key, date] : dates)
        object.insert(key, referenceSeconds(date));
    return object;
}

// Accepts only a finite number within 1.0e11 seconds of the reference date, roughly 3,170 years
// either way. The bound also keeps the later multiplication by 1000 well inside a 64-bit integer.
std::optional<QDateTime> decodeDate(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    // Beyond any date a sync could hold; QDateTime cannot hold everything a double can.
    if (std::abs(value.toDouble()) > 1.0e11)
        return std::nullopt;
    return fromReferenceSeconds(value.toDouble());
}

// One bad date rejects the whole map, since dropping just that entry would look like a type with
// no progress.
std::optional<std::map<QString, QDateTime>> decodeDates(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    std::map<QString, QDateTime> dates;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto date = decodeDate(it.value());
        if (!date)
            return std::nullopt;
        dates.emplace(it.key(), *date);
    }
    return dates;
}

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(what);
}

} // namespace

// Keeps milliseconds as the fraction: 2001-01-02T00:00:00.500Z is 86,400,500 ms after the
// reference and gives 86400.5. Earlier dates come out negative.
double referenceSeconds(const QDateTime& date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond instead of truncating, so a product that lands a hair
    // under 29 still gives 29 and a date survives being saved and loaded again.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// The two optional members are left out when unset, and decode reads a missing key as unset, so a
// state keeps its meaning through a round trip.
QByteArray AppleHealthLocalState::encode() const
{
    QJsonObject object;
    object.insert(QStringLiteral("floor"), referenceSeconds(floor));
    object.insert(QStringLiteral("summaryRecomputed"), encodeDates(summaryRecomputed));
    QJsonObject anchorObject;
    for (const auto& [key, anchor] : anchors)
        anchorObject.insert(key, anchor);
    object.insert(QStringLiteral("anchors"), anchorObject);
    QJsonArray recompute;
    for (const QString& type : fullRecomputeNeeded)
        recompute.append(type);
    object.insert(QStringLiteral("fullRecomputeNeeded"), recompute);
    object.insert(QStringLiteral("summaryNextBucket"), encodeDates(summaryNextBucket));
    if (summaryThrough)
        object.insert(QStringLiteral("summaryThrough"), encodeDates(*summaryThrough));
    if (lastCompletedSync)
        object.insert(QStringLiteral("lastCompletedSync"), referenceSeconds(*lastCompletedSync));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AppleHealthLocalState> AppleHealthLocalState::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    AppleHealthLocalState state;

    const auto floor = decodeDate(object.value(QStringLiteral("floor")));
    auto recomputed = decodeDates(object.value(QStringLiteral("summaryRecomputed")));
    auto nextBucket = decodeDates(object.value(QStringLiteral("summaryNextBucket")));
    const QJsonValue anchors = object.value(QStringLiteral("anchors"));
    const QJsonValue recompute = object.value(QStringLiteral("fullRecomputeNeeded"));
    // These five keys are required, even where their map or list is empty; encode writes them each
    // time.
    if (!floor || !recomputed || !nextBucket || !anchors.isObject() || !recompute.isArray())
        return std::nullopt;
    state.floor = *floor;
    state.summaryRecomputed = std::move(*recomputed);
    state.summaryNextBucket = std::move(*nextBucket);
    const QJsonObject anchorObject = anchors.toObject();
    for (auto it = anchorObject.begin(); it != anchorObject.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        state.anchors.emplace(it.key(), it.value().toString());
    }
    for (const QJsonValue& type : recompute.toArray()) {
        if (!type.isString())
            return std::nullopt;
        state.fullRecomputeNeeded.insert(type.toString());
    }
    const QJsonValue through = object.value(QStringLiteral("summaryThrough"));
    // Absent and null both mean unset. A value that is present but malformed still rejects the
    // state.
    if (!through.isUndefined() && !through.isNull()) {
        auto dates = decodeDates(through);
        if (!dates)
            return std::nullopt;
        state.summaryThrough = std::move(*dates);
    }
    const QJsonValue completed = object.value(QStringLiteral("lastCompletedSync"));
    if (!completed.isUndefined() && !completed.isNull()) {
        const auto date = decodeDate(completed);
        if (!date)
            return std::nullopt;
        state.lastCompletedSync = *date;
    }
    return state;
}

QString AppleHealthStateFiles::userFolder(const QString& dataFolder, const QUuid& user)
{
    return QDir(dataFolder).filePath(QStringLiteral("AppleHealth/") + uuidUpper(user));
}

QString AppleHealthStateFiles::file(const QString& dataFolder, const QUuid& user, const QUuid& generation)
{
    return userFolder(dataFolder, user) + u'/' + uuidUpper(generation) + QStringLiteral(".json");
}

std::optional<AppleHealthLocalState> AppleHealthStateFiles::read(const QString& path)
{
    // The path has the form folder, user, generation file, so the parent of the file's folder is
    // made first and then the folder itself.
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(QFileInfo(folder).absolutePath()) || !PrivateFiles::makeFolder(folder))
        fail("the health sync folder is not ours");
    // The sync alone writes here, and never while it reads: a temporary file is one a killed write left.
    PrivateFiles::removeInterruptedWrites(folder, QStringLiteral("*.json"));
    struct stat info { };
    // Uses lstat so that a link is judged by its own owner and not by its target's. When the file
    // does not exist lstat fails, and the read below settles the matter.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::getuid())
        return std::nullopt;
    const auto bytes = PrivateFiles::readRegular(path, maximumBytes);
    // Any outcome other than bytes gives none, the same answer as for a missing file.
    if (const auto* content = std::get_if<QByteArray>(&bytes))
        return AppleHealthLocalState::decode(*content);
    return std::nullopt;
}

void AppleHealthStateFiles::write(const QString& path, const AppleHealthLocalState& state)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(QFileInfo(folder).absolutePath()) || !PrivateFiles::makeFolder(folder))
        fail("the health sync folder is not ours");
    // Saving through a link would write wherever it points: a link or anything but our own
    // regular file goes, and the state takes its place.
    struct stat info { };
    const QByteArray native = QFile::encodeName(path);
    // A missing file makes lstat fail, so nothing is removed on a first save.
    if (::lstat(native.constData(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()))
        ::unlink(native.constData());
    // The outcome is checked and thrown on, so the sync does not go on as if its progress had been
    // kept.
    if (!PrivateFiles::write(path, state.encode()))
        fail("the health sync progress could not be written");
}

void AppleHealthStateFiles::removeUser(const QString& dataFolder, const QUuid& user)
{
    // Removes the whole user folder, so progress under earlier generations goes with the current
    // one.
    PrivateFiles::removeFolder(userFolder(dataFolder, user));
}

} // namespace tessary
