/*
 * Copies a secret with a 60-second life to the system clipboard and moves a manual clock to its
 * expiry, so the test never really waits.
 */
#include "Tessary/platform/SensitivePasteboard.h"
#include "TessaryCore/base/ManualClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(SensitivePasteboard, MarksTheSecretAndRemovesItWhenItExpires)
{
    ManualClock clock;
    SensitivePasteboard pasteboard(Pasteboard::system(), clock);
    pasteboard.copy(QStringLiteral("s3cret"), 60);
    EXPECT_EQ(Pasteboard::system().text(), QStringLiteral("s3cret"));
    // Clipboard managers that know this KDE hint keep the text out of their history.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");

    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(Pasteboard::system().text(), QStringLiteral("s3cret"));
    // Second 59 leaves the secret in place; this one completes the 60.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(Pasteboard::system().text(), std::nullopt);

    // Something copied meanwhile by the user stays.
    pasteboard.copy(QStringLiteral("s3cret"), 60);
    // Replaces the secret before its expiry, which must then leave the newer text alone.
    Pasteboard::system().setText(QStringLiteral("mine"), false);
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(Pasteboard::system().text(), QStringLiteral("mine"));
}

} // namespace
} // namespace tessary
