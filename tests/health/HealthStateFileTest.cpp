/*
 * Checks how local Apple Health sync progress is encoded, stored and recovered, and how the first
 * sync floor is worked out. A sample state is encoded and decoded in memory, then written to and
 * read from files in a temporary folder, where permissions, links, size and killed writers come
 * into play. File paths are built from a user id and a generation id, and the user part decides
 * which leftovers a read clears. The file cases use POSIX stat, chmod, fork and kill.
 */
#include "TessaryCore/health/AppleHealthLocalState.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "tests/support/InterruptedWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary {
namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Both optional fields are filled as well as the containers, so a value lost on the way through a
// file shows up as an unequal state.
AppleHealthLocalState sampleState()
{
    AppleHealthLocalState state;
    // The 123 ms keep the floor off a whole second, so an encoding that dropped fractions would
    // not compare equal.
    state.floor = utc(2024, 3, 3, 13, 0, 0, 123);
    state.summaryRecomputed = {{QStringLiteral("HKQuantityTypeIdentifierStepCount"), utc(2024, 3, 10)}};
    state.anchors = {{QStringLiteral("HKWorkoutTypeIdentifier"), QStringLiteral("ZmFrZToz")}};
    state.fullRecomputeNeeded = {QStringLiteral("HKQuantityTypeIdentifierHeartRate")};
    state.summaryNextBucket = {{QStringLiteral("HKQuantityTypeIdentifierHeartRate|hourly"), utc(2024, 3, 5)}};
    state.summaryThrough =
        std::map<QString, QDateTime>{{QStringLiteral("HKQuantityTypeIdentifierStepCount|daily"), utc(2024, 3, 9)}};
    state.lastCompletedSync = utc(2024, 3, 10, 9);
    return state;
}

TEST(HealthStateFile, RoundTripsWithDatesAsSecondsSinceTwoThousandOne)
{
    const AppleHealthLocalState state = sampleState();
    const QByteArray bytes = state.encode();
    EXPECT_EQ(AppleHealthLocalState::decode(bytes), state);
    // 2001-01-01T00:00:10Z is ten seconds after the reference date.
    EXPECT_DOUBLE_EQ(referenceSeconds(utc(2001, 1, 1, 0, 0, 10)), 10.0);
    // An unset optional is left out by key rather than written as null, and its absence decodes
    // back to unset.
    AppleHealthLocalState optionalOut = state;
    optionalOut.summaryThrough.reset();
    optionalOut.lastCompletedSync.reset();
    const QByteArray lean = optionalOut.encode();
    EXPECT_FALSE(lean.contains("summaryThrough"));
    EXPECT_FALSE(lean.contains("lastCompletedSync"));
    EXPECT_EQ(AppleHealthLocalState::decode(lean), optionalOut);
}

TEST(HealthStateFile, WhatIsNoStateDecodesToNone)
{
    // The object rows carry valid values except for one spoiled or missing key, so a rejection can
    // be traced to it. Leaving out the optional keys is legal; the last row shows that an optional
    // key of the wrong type still rejects the whole state.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{\"floor\":"},
        {"an array", "[]"},
        {"no anchors", R"({"floor":1,"summaryRecomputed":{},"fullRecomputeNeeded":[],"summaryNextBucket":{}})"},
        {"floor a string",
         R"({"floor":"x","summaryRecomputed":{},"anchors":{},"fullRecomputeNeeded":[],"summaryNextBucket":{}})"},
        {"an anchor a number",
         R"({"floor":1,"summaryRecomputed":{},"anchors":{"a":1},"fullRecomputeNeeded":[],"summaryNextBucket":{}})"},
        {"a date beyond any",
         R"({"floor":1e300,"summaryRecomputed":{},"anchors":{},"fullRecomputeNeeded":[],"summaryNextBucket":{}})"},
        {"a wrong through",
         R"({"floor":1,"summaryRecomputed":{},"anchors":{},"fullRecomputeNeeded":[],"summaryNextBucket":{},"summaryThrough":[]})"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(AppleHealthLocalState::decode(c.bytes)) << c.name;
}

TEST(HealthStateFile, FilesArePrivateAndOnlyOursAreRead)
{
    QTemporaryDir dir;
    const QUuid user = QUuid::createUuid();
    const QUuid generation = QUuid::createUuid();
    const QString path = AppleHealthStateFiles::file(dir.path(), user, generation);
    // QUuid prints lowercase, hence toUpper on both ids: the user names the folder and the
    // generation names the file.
    EXPECT_TRUE(path.endsWith(QStringLiteral("AppleHealth/") + user.toString(QUuid::WithoutBraces).toUpper() + u'/'
                              + generation.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json")));
    AppleHealthStateFiles::write(path, sampleState());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that stat also puts in st_mode. Only the owner may read
    // the file or enter its folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(AppleHealthStateFiles::read(path), sampleState());

    // Corrupt, huge, a link: no state, and the next save replaces it rather than writing through it.
    QFile::remove(path);
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing sets the length to one byte over the limit without building that much JSON.
    huge.resize(AppleHealthStateFiles::maximumBytes + 1);
    huge.close();
    EXPECT_FALSE(AppleHealthStateFiles::read(path));
    QFile::remove(path);
    // The link's target is a valid private file, so a refused read is due to the link itself. The
    // target is compared again after the write, to show that the write replaced the link and left
    // the target alone.
    const QString elsewhere = AppleHealthStateFiles::file(dir.path(), QUuid::createUuid(), generation);
    AppleHealthStateFiles::write(elsewhere, sampleState());
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_FALSE(AppleHealthStateFiles::read(path));
    AppleHealthLocalState fresh;
    fresh.floor = utc(2025, 1, 1);
    AppleHealthStateFiles::write(path, fresh);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(AppleHealthStateFiles::read(elsewhere), sampleState());
    EXPECT_EQ(AppleHealthStateFiles::read(path), fresh);

    // A folder that others can enter is not ours to keep progress in.
    const QUuid other = QUuid::createUuid();
    const QString open = AppleHealthStateFiles::userFolder(dir.path(), other);
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    // A bad file reads as no state, but a folder with mode 0755 throws, even though the file asked
    // for was never written.
    EXPECT_THROW(AppleHealthStateFiles::read(AppleHealthStateFiles::file(dir.path(), other, generation)),
                 std::runtime_error);
}

// A child rewrites the file without pause and is killed at five different moments, after 2, 5, 8,
// 11 and 14 ms. Whatever the moment, the path must hold one whole state.
TEST(HealthStateFile, AKilledWriterLeavesTheOldFileOrTheNewOne)
{
    QTemporaryDir dir;
    const QUuid user = QUuid::createUuid();
    const QString path = AppleHealthStateFiles::file(dir.path(), user, QUuid::createUuid());
    AppleHealthLocalState old = sampleState();
    AppleHealthStateFiles::write(path, old);
    AppleHealthLocalState big = sampleState();
    // The 20000 extra anchors make a write take longer, so that a kill is likelier to land in the
    // middle of one.
    for (int i = 0; i < 20000; ++i)
        big.anchors.emplace(QStringLiteral("type-%1").arg(i), QStringLiteral("ZmFrZToxMjM0NTY3ODkw"));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not leave this loop, or it would carry on running the tests as a second
        // process. SIGKILL ends it without any cleanup.
        if (child == 0) {
            for (;;)
                AppleHealthStateFiles::write(path, big);
        }
        ::usleep(useconds_t(2000 + round * 3000));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it has ended, so the read below does not race
        // with a writer.
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto read = AppleHealthStateFiles::read(path);
        // A state was written before the first fork, so reading none here would mean a torn or
        // vanished file.
        ASSERT_TRUE(read) << "round " << round;
        EXPECT_TRUE(*read == old || *read == big);
    }
    // A read removes what a write killed before its rename left of the user's files, and nothing of another user's.
    const QString earlier =
        test::leaveInterruptedWrite(AppleHealthStateFiles::file(dir.path(), user, QUuid::createUuid()));
    const QString otherUser =
        test::leaveInterruptedWrite(AppleHealthStateFiles::file(dir.path(), QUuid::createUuid(), QUuid::createUuid()));
    // The first leftover belongs to another generation of the same user, so clearing reaches
    // beyond the one file being read.
    ASSERT_TRUE(AppleHealthStateFiles::read(path));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(QFileInfo::exists(otherUser));
}

// In numbers: 12:00Z on 10 March is 05:00 at UTC-7, and 05:00 on 3 March is at UTC-8, which is
// 13:00Z. The two are 167 hours apart; taking off a flat 168 would give 12:00Z.
TEST(HealthStateFile, TheFloorIsSevenCalendarDaysBeforeTheConnection)
{
    // 05:00 in Los Angeles after the change to daylight saving time; a week earlier is still 05:00.
    EXPECT_EQ(AppleHealthSync::initialFloor(QStringLiteral("2024-03-10T12:00:00.123Z"),
                                            QStringLiteral("America/Los_Angeles")),
              utc(2024, 3, 3, 13, 0, 0, 123));
    EXPECT_EQ(AppleHealthSync::initialFloor(QStringLiteral("2024-03-10T12:00:00Z"), QStringLiteral("UTC")),
              utc(2024, 3, 3, 12));
    for (const auto& bad : {std::optional<QString>(), std::optional<QString>(QStringLiteral("March 10"))}) {
        // The error's kind matters as well as its type, so it is caught and inspected by hand.
        // ADD_FAILURE covers the case where nothing is thrown.
        try {
            AppleHealthSync::initialFloor(bad, std::nullopt);
            ADD_FAILURE() << "a floor without a connection date";
        } catch (const AppleHealthError& error) {
            EXPECT_EQ(error.kind(), AppleHealthError::Kind::changed);
        }
    }
}

} // namespace
} // namespace tessary
