/*
 * Gives the dictation tests shared identifiers, a short way to write a time, and a loader for
 * fixture files.
 */
#pragma once

#include "TessaryCore/dictation/ReferenceTime.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

namespace tessary::test {

// The identifiers of the hand-written bridge fixtures.
inline const QUuid accountA{QStringLiteral("6F1C2B7A-3D4E-4F50-8A61-92B3C4D5E6F7")};
inline const QUuid accountB{QStringLiteral("B0B0B0B0-0000-4000-8000-000000000001")};
inline const QUuid sessionID{QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")};
inline const QUuid keyboardK{QStringLiteral("A1B2C3D4-E5F6-4789-8ABC-DEF012345678")};
inline const QUuid documentD{QStringLiteral("11111111-2222-4333-8444-555555555555")};
inline const QUuid insertionD2{QStringLiteral("22222222-3333-4444-8555-666666666666")};
inline const QUuid activationID{QStringLiteral("33333333-4444-4555-8666-777777777777")};
inline const QUuid practiceID{QStringLiteral("44444444-5555-4666-8777-888888888888")};
inline const QUuid attemptID{QStringLiteral("77777777-8888-4999-8AAA-BBBBBBBBBBBB")};

// A time given as seconds since 2001-01-01 00:00:00 UTC.
inline ReferenceTime at(double seconds)
{
    return ReferenceTime{seconds};
}

// TESSARY_TEST_DATA_DIR must be a string literal, because it is joined to the path when compiling.
// If the file cannot be opened, the test is marked as failed with the name but goes on, and the
// caller gets an empty array, since readAll() has nothing to read.
inline QByteArray readDictationFixture(const char* name)
{
    QFile file(QStringLiteral(TESSARY_TEST_DATA_DIR "/dictation/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace tessary::test
