/*
 * Checks that client text reaches the console escaped, so it can neither start a new line nor send
 * control codes, and that a line which cannot be written at once is dropped and counted. The
 * second test puts a pipe behind the console and reads it only after the writing is over.
 */
#include "StandInBackend/StandInConsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessary::test {
namespace {

using standin::StandInConsole;

TEST(StandInConsole, TextFromClientsCannotForgeALineOrDriveTheTerminal)
{
    // A backslash is itself doubled, so a typed backslash and n cannot pass for an escaped line
    // break. Printable text outside ASCII, such as the accented letter and the emoji, stays as it
    // is.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("+15551234567"), QStringLiteral("+15551234567")},
        {QStringLiteral("a@example.com\ntessary-standin: sign-in code for b: 000000"),
         QStringLiteral("a@example.com\\ntessary-standin: sign-in code for b: 000000")},
        {QStringLiteral("x\r\x1b[2Jy\x07"), QStringLiteral("x\\r\\x1b[2Jy\\x07")},
        {QStringLiteral("tab\there\\n"), QStringLiteral("tab\\there\\\\n")},
        {QStringLiteral("\u009b31m\u202egnp.exe\u2028"), QStringLiteral("\\u{009b}31m\\u{202e}gnp.exe\\u{2028}")},
        {QStringLiteral("caf\u00e9 \U0001F600"), QStringLiteral("caf\u00e9 \U0001F600")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandInConsole::escaped(c.text), c.shown) << c.text.toStdString();
}

TEST(StandInConsole, OutputNobodyReadsIsDroppedNotWaitedFor)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        StandInConsole console(ends[1]);
        const QString line(1000, u'x');
        // Far more than a pipe holds: each line is written or dropped at once.
        int written = 0;
        // 1000 lines of 1001 bytes come to about a megabyte, with no reader to make room.
        for (int i = 0; i < 1000; ++i)
            written += console.writeLine(line) ? 1 : 0;
        EXPECT_GT(written, 0);
        EXPECT_EQ(console.droppedLines(), 1000 - written);
        EXPECT_GT(console.droppedLines(), 0);
    }
    // What was written arrived as whole lines.
    char buffer[4096];
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    // More than 1001 bytes means a second line has begun, so the line break at index 1000 is a
    // real boundary.
    ASSERT_GT(n, 1001);
    EXPECT_EQ(buffer[1000], '\n');
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace tessary::test
