/*
 * Answers with made-up trips that are worked out from a trip's index, so their bookings look alike
 * on every read. list() gives ids page by page, detail() turns an id back into its index, and
 * tripDetail() builds the answer, with links to pictures that logo() and photo() make when asked.
 * What a request can change is the account's count of eligibility checks, which detail() raises
 * and tripDetail() turns into the change and refund terms. install() must come first, because the
 * handlers need the server pointer.
 */
#include "StandInBackend/modules/TripsModule.h"

#include "StandInBackend/modules/PngBytes.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTimeZone>

namespace tessary::standin {

namespace {

// Code, city and the airport's time zone.
const char* const tripAirports[][3] = {{"SFO", "San Francisco", "America/Los_Angeles"},
                                       {"JFK", "New York", "America/New_York"},
                                       {"LHR", "London", "Europe/London"},
                                       {"CDG", "Paris", "Europe/Paris"},
                                       {"NRT", "Tokyo", "Asia/Tokyo"},
                                       {"SEA", "Seattle", "America/Los_Angeles"},
                                       {"ORD", "Chicago", "America/Chicago"},
                                       {"LIS", "Lisbon", "Europe/Lisbon"}};
const char* const tripHotels[] = {"Harbor View Hotel", "The Linden", "Canal House Inn", "Maple Court Suites"};
const char* const tripCarriers[][2] = {{"NA", "Northwind Air"}, {"BL", "Bluejay Lines"}, {"CA", "Cirrus Airways"}};

// Statuses by trip: most confirmed, some needing attention.
const char* tripStatus(int index)
{
    // Trip kinds repeat every 4 indexes and statuses every 9, so any 36 trips in a row pair each
    // kind with each status. Trip 12 gives 12 % 9 = 3 and is cancelled.
    switch (index % 9) {
    case 3: return "cancelled";
    case 5: return "exchange_partial_failure";
    case 7: return "pending";
    case 8: return "needs_review";
    default: return "completed";
    }
}

QJsonObject tripFact(const QString& label, const QString& value)
{
    return QJsonObject{{"label", label}, {"value", value}};
}

QString tripWhen(int index, int hours)
{
    // Trips start three days apart, and hours may be negative. Trip 2 with 7 hours gives 16
    // January 2027 at 15:30 UTC.
    const QDateTime at =
        QDateTime(QDate(2027, 1, 10), QTime(8, 30), QTimeZone::utc()).addDays(index * 3).addSecs(hours * 3600);
    return formatInternetDateTime(at);
}

// A flight's time as the backend writes it: the local time at `airport`, with its offset, `hours` after
// the journey left `origin` at 8:30 in the morning there.
QString tripFlightWhen(int index, const char* const* origin, int hours, const char* const* airport)
{
    // Hours are real elapsed time from the origin's morning, so both ends of a flight are reckoned
    // from one moment and only then shown in the airport's own zone. Trip 0 leaves SFO at
    // 08:30-08:00 and lands at CDG six hours later, at 23:30+01:00 the same day.
    const QDateTime left(QDate(2027, 1, 10).addDays(index * 3), QTime(8, 30), QTimeZone(QByteArray(origin[2])));
    return left.addSecs(hours * 3600).toTimeZone(QTimeZone(QByteArray(airport[2]))).toString(Qt::ISODate);
}

QByteArray tripPng(QColor colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the corners outside the circle have to be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.end();
    return pngBytes(image);
}

// A hotel's photo as a camera takes one: wider than high, a sky over a lit façade and its street.
QByteArray hotelPhoto(QColor sky)
{
    // Painted from back to front, each part over the ones before it. The sky fills the whole image
    // first, so no pixel of the new image stays undefined; the façade's foot at 110 + 352 = 462
    // meets the top of the pale strip.
    QImage image(960, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, 420);
    air.setColorAt(0, sky.darker(135));
    air.setColorAt(1, sky.lighter(112));
    painter.fillRect(image.rect(), air);
    painter.fillRect(QRect(0, 470, 960, 130), QColor(0x5B, 0x5F, 0x63));
    painter.fillRect(QRect(0, 462, 960, 8), QColor(0xB8, 0xB2, 0xA6));
    const QRect facade(240, 110, 480, 352);
    painter.fillRect(facade, QColor(0xE8, 0xDF, 0xCF));
    painter.fillRect(QRect(facade.left() - 12, facade.top() - 14, facade.width() + 24, 14), QColor(0x8A, 0x6F, 0x55));
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column)
            painter.fillRect(QRect(facade.left() + 24 + column * 57, facade.top() + 22 + row * 50, 34, 30),
                             (row + column) % 3 == 0 ? QColor(0xF4, 0xC8, 0x6A) : QColor(0x4E, 0x6A, 0x80));
    // The door starts at 392 and the lowest windows reach 412, so it must be painted after them.
    painter.fillRect(QRect(430, 392, 100, 70), QColor(0x3B, 0x2E, 0x25));
    painter.setBrush(QColor(0x3F, 0x7A, 0x4E));
    painter.setPen(Qt::NoPen);
    for (int x : {120, 840})
        painter.drawEllipse(QPoint(x, 400), 70, 80);
    painter.end();
    return pngBytes(image);
}

} // namespace

QString TripsModule::tripID(int index)
{
    return QStringLiteral("trip_%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString TripsModule::bookingReference(int index)
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    QString ref;
    int n = index * 7919 + 104729;
    for (int i = 0; i < 6; ++i) {
        ref += QLatin1Char(letters[n % 24]);
        n /= 3;
    }
    return ref;
}

void TripsModule::install(StandInServer& server)
{
    server_ = &server;
    held.route(server, "GET", QStringLiteral("/api/v1/trips"), [this](const Request& r) { return list(r); });
    server.route("GET", QStringLiteral("/api/v1/trips/assets/logos/{name}"),
                 [this](const Request& r) { return logo(r); });
    server.route("GET", QStringLiteral("/api/v1/trips/assets/photos/{name}"),
                 [this](const Request& r) { return photo(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/trips/{id}"), [this](const Request& r) { return detail(r); });
}

QString TripsModule::assetURL(const QString& path) const
{
    QUrl url = server_->baseUrl();
    url.setPath(QStringLiteral("/api/v1/trips/assets/") + path);
    return url.toString();
}

Response TripsModule::list(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    bool ok = false;
    // A missing offset reads as empty text, which is no number, so the first page has to be asked
    // for with an explicit 0.
    const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt(&ok);
    if (!ok || offset < 0)
        return Response::error(400, QStringLiteral("offset must be a whole number."));
    QJsonArray trips;
    for (int i = offset; i < std::min(offset + pageSize, tripCount); ++i)
        trips.append(QJsonObject{{"id", tripID(i)}, {"bookingReference", bookingReference(i)}});
    // Only the page that starts at pageSize gets trip_001 added. hasMore is counted from the
    // offset, so the extra entry does not move the pages that follow.
    if (repeatAcrossPages && offset == pageSize && tripCount > 1)
        trips.append(QJsonObject{{"id", tripID(1)}, {"bookingReference", bookingReference(1)}});
    return Response::json(QJsonObject{{"trips", trips}, {"hasMore", offset + pageSize < tripCount}});
}

Response TripsModule::detail(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString id = request.params.value(QStringLiteral("id"));
    bool ok = false;
    // Without the prefix ok stays false, which ends in the same 404 as a bad number. The last test
    // lets only the padded form through: trip_7 parses as 7 but is refused, since tripID(7) is
    // trip_007.
    const int index = id.startsWith(u"trip_") ? id.mid(5).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= tripCount || tripID(index) != id)
        return Response::error(404, QStringLiteral("Booking not found."));
    // The count belongs to the account, not the trip, so a check on one trip changes the terms
    // shown for all its trips. It is raised after the id has been accepted and before the answer
    // is built, so a check shows its own result.
    int& checks = checks_[*user];
    if (request.query.queryItemValue(QStringLiteral("check_eligibility")) == u"true")
        ++checks;
    return Response::json(tripDetail(index, checks));
}

QJsonObject TripsModule::tripDetail(int index, int checks) const
{
    const QString status = QLatin1StringView(tripStatus(index)).toString();
    QJsonArray items;
    const int kind = index % 4; // flight, flight with stops, hotel, train
    if (kind == 0 || kind == 1) {
        // Offsets 3 and 5 modulo 8 never meet, so the three airports always differ. Trip 1 flies
        // from JFK by way of ORD to NRT.
        const auto* from = tripAirports[index % 8];
        const auto* to = tripAirports[(index + 3) % 8];
        const auto* via = tripAirports[(index + 5) % 8];
        const auto* carrier = tripCarriers[index % 3];
        const bool svg = index % 2 == 0;
        const QString logo =
            assetURL(QStringLiteral("logos/%1.%2").arg(QLatin1StringView(carrier[0]), svg ? u"svg" : u"png"));
        QJsonArray sections;
        const bool stops = kind == 1;
        QJsonObject journey{{"title", "Journey"},
                            {"facts", QJsonArray{tripFact("From", from[0]), tripFact("To", to[0]),
                                                 // The legs' hours and the two-hour layover.
                                                 tripFact("Duration minutes", QString::number(stops ? 720 : 360)),
                                                 tripFact("Stops", stops ? "1" : "0")}}};
        if (stops)
            journey.insert("stopDetails", QJsonArray{QJsonObject{{"airport", via[0]}, {"durationMinutes", 120}}});
        sections.append(journey);
        // depart and arrive count hours from the start of the whole journey, not of the leg, which
        // is why both times are reckoned from the first airport even on the second leg.
        const auto leg = [&](const char* const* a, const char* const* b, int depart, int arrive, int number) {
            return QJsonObject{
                {"title", "Flight"},
                {"logoUrl", logo},
                {"facts",
                 QJsonArray{
                     tripFact("Airline name", carrier[1]),
                     tripFact("Flight number", QStringLiteral("%1 %2").arg(QLatin1StringView(carrier[0])).arg(number)),
                     tripFact("From", a[0]), tripFact("To", b[0]), tripFact("Departure city", a[1]),
                     tripFact("Arrival city", b[1]), tripFact("Departs", tripFlightWhen(index, from, depart, a)),
                     tripFact("Arrives", tripFlightWhen(index, from, arrive, b)),
                     tripFact("Duration minutes", QString::number((arrive - depart) * 60)),
                     tripFact("Seat", QStringLiteral("%1C").arg(12 + index % 20))}}};
        };
        if (stops) {
            // Five hours, a stop from hour 5 to hour 7 and five more hours add up to the 720
            // minutes and the 120 minute layover given above; change them together.
            sections.append(leg(from, via, 0, 5, 100 + index));
            sections.append(leg(via, to, 7, 12, 200 + index));
        } else {
            sections.append(leg(from, to, 0, 6, 100 + index));
        }
        items.append(
            QJsonObject{{"id", QStringLiteral("%1_flight").arg(tripID(index))},
                        {"kind", "flight"},
                        {"title", QStringLiteral("%1 to %2").arg(QLatin1StringView(from[1]), QLatin1StringView(to[1]))},
                        {"status", status},
                        {"sections", sections}});
    } else if (kind == 2) {
        const char* hotel = tripHotels[index % 4];
        // Hours 7 and 79 are 72 apart: trip 2 checks in on 16 January at 15:30 UTC and out on 19
        // January at the same time.
        items.append(QJsonObject{
            {"id", QStringLiteral("%1_stay").arg(tripID(index))},
            {"kind", "hotel"},
            {"title", hotel},
            {"status", status},
            {"photoUrl", assetURL(QStringLiteral("photos/hotel-%1.png").arg(index % 4))},
            {"sections", QJsonArray{QJsonObject{{"title", "Stay"},
                                                {"facts", QJsonArray{tripFact("Check-in", tripWhen(index, 7)),
                                                                     tripFact("Check-out", tripWhen(index, 79)),
                                                                     tripFact("Room", "King room, city view"),
                                                                     tripFact("Guests", "2")}}}}}});
    } else {
        items.append(QJsonObject{
            {"id", QStringLiteral("%1_train").arg(tripID(index))},
            {"kind", "train"},
            {"title", "Coast Express"},
            {"status", status},
            {"sections",
             QJsonArray{QJsonObject{
                 {"title", "Train"},
                 {"facts", QJsonArray{tripFact("From", "Oakland"), tripFact("To", "Los Angeles"),
                                      tripFact("Departs", tripWhen(index, 2)), tripFact("Arrives", tripWhen(index, 13)),
                                      tripFact("Coach", "7")}}}}}});
    }
    // Eligibility moves on with every re-check: changeable, then refundable, then neither.
    const int phase = checks % 3;
    // An account with no check yet is in phase 0: changes for a fee, travel credit only. The first
    // check brings free changes and a full refund, the second neither, and the third starts over
    // at phase 0.
    QJsonArray eligibility{tripFact("Changes", phase == 0   ? "Allowed for a fee of $75"
                                               : phase == 1 ? "Allowed free of charge"
                                                            : "Not allowed"),
                           tripFact("Refunds", phase == 1   ? "Full refund to the original card"
                                               : phase == 2 ? "Not refundable"
                                                            : "Travel credit only")};
    // toObject() and toArray() return copies, so the longer section list has to be put back into
    // the item and the item back into the array; without either step the terms would be lost.
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items[i].toObject();
        QJsonArray sections = item.value("sections").toArray();
        sections.append(QJsonObject{{"title", "Changes & refunds"}, {"facts", eligibility}});
        item.insert("sections", sections);
        items[i] = item;
    }
    QJsonObject out{
        {"id", tripID(index)},
        {"bookingReference", bookingReference(index)},
        {"status", status},
        {"items", items},
        {"sections", QJsonArray{QJsonObject{{"title", "Booking updates"},
                                            {"facts", QJsonArray{tripFact("Booked", tripWhen(index, -400))}}}}}};
    // Left out until the first check. The made-up time moves on a minute with each one, so two
    // checks give 09:02 UTC.
    if (checks > 0)
        out.insert(
            "eligibilityCheckedAt",
            formatInternetDateTime(QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()).addSecs(checks * 60)));
    return out;
}

Response TripsModule::logo(const Request& request)
{
    const QString name = request.params.value(QStringLiteral("name"));
    Response response;
    if (name.endsWith(u".svg")) {
        // Any name with this ending gets a logo that shows the text before it. Escaping is needed
        // because that text goes into markup, where an ampersand or angle bracket would break the
        // SVG.
        const QString code = name.chopped(4);
        response.body =
            QStringLiteral(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
                "<rect x=\"4\" y=\"4\" width=\"56\" height=\"56\" rx=\"12\" fill=\"#21575B\"/>"
                "<text x=\"32\" y=\"41\" font-size=\"24\" text-anchor=\"middle\" fill=\"#FFFFFF\">%1</text></svg>")
                .arg(code.toHtmlEscaped())
                .toUtf8();
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/svg+xml")));
    } else if (name.endsWith(u".png")) {
        response.body = tripPng(QColor(0x72, 0xC0, 0xC6));
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    } else {
        return Response::error(404, QStringLiteral("No such logo."));
    }
    return response;
}

Response TripsModule::photo(const Request& request)
{
    const QString name = request.params.value(QStringLiteral("name"));
    if (!name.startsWith(u"hotel-") || !name.endsWith(u".png"))
        return Response::error(404, QStringLiteral("No such photo."));
    static const QColor shades[] = {QColor(0xC2, 0xE5, 0xDF), QColor(0xE5, 0xD3, 0xC2), QColor(0xCF, 0xD5, 0xDF),
                                    QColor(0xDD, 0xF4, 0xE5)};
    Response response;
    // Takes the one character after "hotel-". A character that is no digit reads as 0, and 4 to 9
    // are held at 3, the last shade; a longer shades table needs a new bound.
    response.body = hotelPhoto(shades[qBound(0, name.mid(6, 1).toInt(), 3)]);
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    return response;
}

} // namespace tessary::standin
