/*
 * Turns the state of the sync store, and plain values such as dates, counts and identifiers, into
 * the texts, colours and positions that the contacts screens draw. The functions keep no state
 * between calls; the current time, the locale and the animation phase come in as arguments, so a
 * drawing can be repeated with the same result. Only the choice of page and the check for a first
 * sync read the store itself.
 */
#include "Tessary/features/contacts/PhoneContactsPresentation.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/contacts/PhoneContactSync.h"

#include <QDate>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace tessary::PhoneContactsPresentation {

namespace {

// The desktop's named colours of the avatar palette and the orbit.
const QColor pink(0xFF, 0x2D, 0x55);
const QColor blue(0x00, 0x7A, 0xFF);
const QColor purple(0xAF, 0x52, 0xDE);
const QColor green(0x34, 0xC7, 0x59);
const QColor orange(0xFF, 0x95, 0x00);
const QColor teal(0x30, 0xB0, 0xC7);

bool connected(PhoneContactSync& sync)
{
    // A status that has not arrived yet counts as not connected.
    return sync.status() && sync.status()->connected;
}

} // namespace

bool firstSyncInProgress(PhoneContactSync& sync)
{
    // Any known contact or an earlier sync time rules out a first sync, so a later pass does not
    // send the user back to the onboarding page.
    return sync.isConnectedOnThisDevice() && sync.busy() && sync.contacts().empty() && !sync.lastSyncedAt();
}

Page page(PhoneContactSync& sync)
{
    // An account connected only through another device goes straight to the synced page, because
    // firstSyncInProgress() needs a connection on this one.
    return connected(sync) && !firstSyncInProgress(sync) ? Page::synced : Page::onboarding;
}

QString onboardingTitle(bool busy)
{
    return busy ? QStringLiteral("Bringing your people\ntogether") : QStringLiteral("Just say\ntheir name.");
}

QString onboardingPitch(bool busy, const QString& assistantName)
{
    if (busy)
        return QStringLiteral("Names, numbers and little details.\nAll finding their place.");
    return QStringLiteral("Your dentist. Your sister. Your friend.\nLet %1 know who you mean.").arg(assistantName);
}

QString countLine(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" contact") : QStringLiteral(" contacts"))
           + QStringLiteral(" connected");
}

std::optional<QString> syncLine(const std::optional<QDateTime>& lastSyncedAt, const QDateTime& now,
                                const QLocale& locale)
{
    if (!lastSyncedAt)
        return std::nullopt;
    return QStringLiteral("Synced ") + formatElapsed(lastSyncedAt->secsTo(now), locale) + QStringLiteral(" ago");
}

Placeholder emptyDirectory(const QString& query)
{
    if (query.isEmpty())
        return {QStringLiteral("No contacts shared yet"),
                QStringLiteral("Choose an address book or a vCard file to bring your people here.")};
    return {QStringLiteral("No matching people"), QStringLiteral("Try another name, email or phone number.")};
}

QString birthdayText(const PhoneContactBirthday& birthday, const QLocale& locale)
{
    // A birthday without a year borrows 2000, a leap year, so that February 29 still forms a date;
    // the year is then left out of the format.
    const qint64 year = birthday.year.value_or(2000);
    // The ranges are checked on the 64-bit values before they are narrowed to int, where a huge
    // number could wrap into a plausible one. Days a month lacks are left to QDate: February 30
    // passes the checks, forms no date and is written "2/30".
    const QDate date = year >= -4713 && year <= 9999 && birthday.month >= 1 && birthday.month <= 12 && birthday.day >= 1
                               && birthday.day <= 31
                           ? QDate(int(year), int(birthday.month), int(birthday.day))
                           : QDate();
    if (!date.isValid())
        return QString::number(birthday.month) + u'/' + QString::number(birthday.day);
    // Noon keeps clear of clock changes around midnight, and using one zone for both building and
    // formatting keeps the day from shifting.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return formatDateTemplate(QDateTime(date, QTime(12, 0), zone), birthday.year ? u"yMMMMd" : u"MMMMd", zone, locale);
}

std::optional<QString> skippedLine(qsizetype contacts, qsizetype files)
{
    // Zero adds no sentence; when both counts are above zero, the two sentences are joined by a
    // blank.
    QStringList parts;
    if (contacts == 1)
        parts << QStringLiteral("1 contact was too large to sync and was left out.");
    else if (contacts > 1)
        parts << QStringLiteral("%1 contacts were too large to sync and were left out.").arg(contacts);
    if (files == 1)
        parts << QStringLiteral("1 file in the folder could not be read and was left out.");
    else if (files > 1)
        parts << QStringLiteral("%1 files in the folder could not be read and were left out.").arg(files);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

QString errorLine(const QString& error)
{
    // The store already cuts its failure texts; a screen never shows more than that.
    return error.left(PhoneContactSync::maxErrorGraphemes + 1);
}

int avatarColourIndex(const QString& identifier)
{
    int accumulator = 0;
    // Taking the remainder at each step gives the same result as taking it of the full sum,
    // without overflow on long identifiers. For "AB", 65 leaves 5, then 5 + 66 = 71 leaves 5,
    // which is teal. Whole code points are added, so a surrogate pair counts once.
    for (const char32_t scalar : identifier.toUcs4())
        accumulator = int((accumulator + scalar) % 6);
    return accumulator;
}

QColor avatarColour(int index)
{
    // The order decides which colour an identifier gets; moving an entry recolours existing
    // avatars.
    static const std::array<QColor, 6> palette{pink, blue, purple, green, orange, teal};
    return palette[size_t(index) % palette.size()];
}

const std::array<OrbitBubble, 6>& orbitBubbles()
{
    // The order here is the bubbles' place on the ring and differs from the palette's: green comes
    // before purple.
    static const std::array<OrbitBubble, 6> bubbles{{
        {"M", pink},
        {"A", blue},
        {"J", green},
        {"N", purple},
        {"S", orange},
        {"R", teal},
    }};
    return bubbles;
}

OrbitFrame orbitFrame(double t, bool syncing, bool reduceMotion)
{
    // Reduced motion gives the same still frame for any phase: radius 106 and no wobble.
    if (reduceMotion)
        t = 0;
    OrbitFrame frame;
    // While syncing, the ring breathes between 86 and 110; otherwise its radius is fixed and only
    // the wobble moves.
    frame.radius = syncing && !reduceMotion ? 98 + 12 * std::sin(2 * t) : 106;
    for (size_t i = 0; i < frame.centres.size(); ++i) {
        // The index shifts the phase by one radian per bubble, so they do not bob in step; the
        // offset is at most 5 and only vertical.
        const double wobble = reduceMotion ? 0 : 5 * std::sin(double(i) + t);
        // Bubbles stand 60 degrees apart, starting at the top because y grows downwards: without
        // wobble and at radius 106, bubble 0 is at (0, -106) and bubble 3 at (0, 106).
        const double theta = double(i) * std::numbers::pi / 3 - std::numbers::pi / 2;
        frame.centres[i] = QPointF(frame.radius * std::cos(theta), frame.radius * std::sin(theta) + wobble);
    }
    return frame;
}

} // namespace tessary::PhoneContactsPresentation
