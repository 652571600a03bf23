#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

namespace tessary {

class PhoneContactSync;

// What the contacts connection screen and the synced contact's page show, read from the sync store
// at each drawing. Pure: no widget, no timer.
namespace PhoneContactsPresentation {

enum class Page { onboarding, synced };

// The account is connected and this device's very first sync is not running.
Page page(PhoneContactSync& sync);
// This device owns a snapshot, a pass runs, and nothing of the directory is known yet.
bool firstSyncInProgress(PhoneContactSync& sync);

QString onboardingTitle(bool busy);
QString onboardingPitch(bool busy, const QString& assistantName);
// "1 contact connected", "2 contacts connected".
QString countLine(qint64 count);
// "Synced 5 minutes ago"; none before the first sync.
std::optional<QString> syncLine(const std::optional<QDateTime>& lastSyncedAt, const QDateTime& now,
                                const QLocale& locale = QLocale());
struct Placeholder {
    QString title;
    QString description;
};
// The empty directory: the search as typed decides (a single blank is a search).
Placeholder emptyDirectory(const QString& query);

// The birthday as the locale writes it ("March 14", "March 14, 1990"); month/day when the
// calendar forms no date.
QString birthdayText(const PhoneContactBirthday& birthday, const QLocale& locale = QLocale());

// What the last upload left out, in words; none when it left nothing out.
std::optional<QString> skippedLine(qsizetype contacts, qsizetype files);

// The error line: the store's text, never more than a screen can show.
QString errorLine(const QString& error);

// The avatar's tint: the sum of the identifier's code points, modulo 6, into the avatar palette.
int avatarColourIndex(const QString& identifier);
QColor avatarColour(int index);

// The orbit at phase `t` seconds: the ring's radius and each bubble's centre from the middle.
struct OrbitFrame {
    double radius = 106;
    std::array<QPointF, 6> centres{};
};
OrbitFrame orbitFrame(double t, bool syncing, bool reduceMotion);
struct OrbitBubble {
    const char* letter;
    QColor colour;
};
const std::array<OrbitBubble, 6>& orbitBubbles();

} // namespace PhoneContactsPresentation

} // namespace tessary
