/*
 * Turns vCard text, or a contact the address-book library has already parsed, into upload records.
 * Stream text is cut into cards, each card is trimmed to its byte budget before the library parses
 * it, and the parsed contact is measured again before its fields are copied into a record.
 * Contacts of the desktop's address books enter at the later steps, since they arrive parsed.
 * Labels, birthdays, addresses and pictures are normalised on the way, and a picture that cannot
 * be used leaves the record without one. Records go out one at a time through a callback, whose
 * false answer ends the read.
 */
#include "Tessary/addressbook/VCardRecords.h"

#include "Tessary/addressbook/EContactRecord.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace tessary {

namespace {

// Copies the library's string, so the result outlives the contact it came from; null becomes an
// empty string.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};

// The library hands out a newly allocated string here, which the deleter frees once it is copied.
QString attributeValue(EVCardAttribute* attribute)
{
    std::unique_ptr<gchar, GFreeDeleter> value(e_vcard_attribute_get_value(attribute));
    return text(value.get());
}

QStringList attributeTypes(EVCardAttribute* attribute)
{
    QStringList types;
    // The parameter list stays the attribute's own, so it is walked but not freed.
    for (GList* p = e_vcard_attribute_get_param(attribute, EVC_TYPE); p; p = p->next) {
        // "TYPE=home,work" arrives as one value in some writers.
        for (const QString& part : text(static_cast<const char*>(p->data)).split(QLatin1Char(','), Qt::SkipEmptyParts))
            types << part.trimmed();
    }
    return types;
}

// The custom labels that grouped "itemN.X-ABLABEL" lines give the values of their group, by the
// group's name in lower case; read once per card, so a card of many values stays linear.
using GroupLabels = QHash<QByteArray, QString>;

// A line "item1.X-ABLABEL:School run" yields the entry "item1" with "School run". A label line
// without a group is passed over, as nothing could refer to it.
GroupLabels groupLabels(EVCard* card)
{
    GroupLabels labels;
    for (GList* a = e_vcard_get_attributes(card); a; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        const char* group = e_vcard_attribute_get_group(attribute);
        if (!group || !*group || g_ascii_strcasecmp(e_vcard_attribute_get_name(attribute), "X-ABLABEL") != 0)
            continue;
        const QByteArray key = QByteArray(group).toLower();
        // The first label of a group wins; a later one does not replace it.
        if (labels.contains(key))
            continue;
        QString label = attributeValue(attribute);
        // Some writers wrap standard labels as "_$!<Home>!$_".
        static const QRegularExpression wrapped(QStringLiteral("^_\\$!<(.*)>!\\$_$"));
        const auto match = wrapped.match(label);
        labels.insert(key, match.hasMatch() ? match.captured(1) : label);
    }
    return labels;
}

// The custom label of the value's group comes first. A value with no group, or whose group has no
// label or an empty one, is labelled from its TYPE parameters instead.
PhoneContactValue labelled(const GroupLabels& labels, EVCardAttribute* attribute, QString value)
{
    const char* group = e_vcard_attribute_get_group(attribute);
    QString label = group && *group ? labels.value(QByteArray(group).toLower()) : QString();
    if (label.isEmpty())
        label = phoneContactLabel(attributeTypes(attribute));
    return {label, std::move(value)};
}

// The list may be shorter than the property's full form; a missing position then reads as empty,
// like a blank one.
QString component(GList* values, int index)
{
    GList* item = g_list_nth(values, guint(index));
    return item ? text(static_cast<const char*>(item->data)).trimmed() : QString();
}

// Both patterns are anchored at the start only, so whatever follows the day is ignored:
// "1990-04-07T00:00:00Z" gives year 1990, month 4, day 7, and "--0407" gives month 4, day 7 and no
// year. Text of another form, a month outside 1 to 12 or a day outside 1 to 31 gives no birthday.
std::optional<PhoneContactBirthday> birthday(const QString& value)
{
    // 1990-04-07, 19900407, --0407, --04-07, with an optional time part.
    static const QRegularExpression withYear(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})"));
    static const QRegularExpression withoutYear(QStringLiteral("^--(\\d{2})-?(\\d{2})"));
    const QString trimmed = value.trimmed();
    qint64 month = 0;
    qint64 day = 0;
    std::optional<qint64> year;
    if (const auto m = withoutYear.match(trimmed); m.hasMatch()) {
        month = m.captured(1).toLongLong();
        day = m.captured(2).toLongLong();
    } else if (const auto m = withYear.match(trimmed); m.hasMatch()) {
        year = m.captured(1).toLongLong();
        month = m.captured(2).toLongLong();
        day = m.captured(3).toLongLong();
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return PhoneContactBirthday{month, day, year};
}

// The property's own name decides first. For any other property the first TYPE is used with its
// first letter raised and the rest lowered, so "SISTER" becomes "Sister"; without a TYPE the label
// is empty.
QString relationLabel(const char* name, EVCardAttribute* attribute)
{
    if (g_ascii_strcasecmp(name, "X-EVOLUTION-SPOUSE") == 0)
        return QStringLiteral("Spouse");
    if (g_ascii_strcasecmp(name, "X-EVOLUTION-MANAGER") == 0)
        return QStringLiteral("Manager");
    if (g_ascii_strcasecmp(name, "X-EVOLUTION-ASSISTANT") == 0)
        return QStringLiteral("Assistant");
    const QStringList types = attributeTypes(attribute);
    if (types.isEmpty())
        return {};
    QString first = types.first().toLower();
    // Types are trimmed after the split, so one made of blanks can be empty here, and an empty
    // string has no first letter to change.
    if (!first.isEmpty())
        first[0] = first[0].toUpper();
    return first;
}

} // namespace

// The order of the table decides, not the order of the types: "work" with "cell" gives "Mobile",
// because "cell" stands earlier. Fax joins only home and work ("Work Fax") and stands alone when
// no table entry matches. After that the first type that is not neutral is used as written, and
// with none left the label is empty.
QString phoneContactLabel(const QStringList& types)
{
    static const QList<QPair<QString, QString>> standard = {
        {QStringLiteral("cell"), QStringLiteral("Mobile")},   {QStringLiteral("mobile"), QStringLiteral("Mobile")},
        {QStringLiteral("iphone"), QStringLiteral("iPhone")}, {QStringLiteral("main"), QStringLiteral("Main")},
        {QStringLiteral("pager"), QStringLiteral("Pager")},   {QStringLiteral("car"), QStringLiteral("Car")},
        {QStringLiteral("home"), QStringLiteral("Home")},     {QStringLiteral("work"), QStringLiteral("Work")},
        {QStringLiteral("school"), QStringLiteral("School")}, {QStringLiteral("other"), QStringLiteral("Other")},
    };
    // Kinds that say how a value is carried, not whose it is.
    static const QStringList neutral = {QStringLiteral("pref"),   QStringLiteral("voice"),  QStringLiteral("internet"),
                                        QStringLiteral("x400"),   QStringLiteral("msg"),    QStringLiteral("text"),
                                        QStringLiteral("postal"), QStringLiteral("parcel"), QStringLiteral("dom"),
                                        QStringLiteral("intl")};
    // Kept index for index with `types`, so the last loop can test the lowered form and return the
    // original spelling.
    QStringList lower;
    for (const QString& type : types)
        lower << type.trimmed().toLower();
    const bool fax = lower.contains(QStringLiteral("fax"));
    for (const auto& [type, label] : standard) {
        if (lower.contains(type)) {
            if (fax && (type == QLatin1String("home") || type == QLatin1String("work")))
                return label + QStringLiteral(" Fax");
            return label;
        }
    }
    if (fax)
        return QStringLiteral("Fax");
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (!neutral.contains(lower[i]) && !lower[i].isEmpty())
            return types[i].trimmed();
    }
    return {};
}

// Empty parts leave no stray blanks or lines: street "1 Main St", locality "Springfield", no
// region, code "12345" and no country give "1 Main St" and "Springfield 12345" on two lines.
QString postalAddressText(const QString& street, const QString& locality, const QString& region,
                          const QString& postalCode, const QString& country)
{
    QStringList middle;
    for (const QString& part : {locality, region, postalCode}) {
        if (!part.isEmpty())
            middle << part;
    }
    QStringList lines;
    for (const QString& line : {street, middle.join(QLatin1Char(' ')), country}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Gives the picture as Base64 text of a square JPEG, or nothing when it cannot be read, decoded or
// encoded within the limit.
std::optional<QString> phoneContactPhoto(const QByteArray& imageData)
{
    QBuffer buffer;
    buffer.setData(imageData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64); // megabytes; a larger picture fails to decode
    // The size is asked for before the pixels are decoded, so a picture with huge dimensions is
    // refused without decoding it. One whose size the reader cannot tell is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 16384 || size.height() > 16384)
        return std::nullopt;
    // Stretched into the square from its origin, the aspect ratio not kept.
    reader.setScaledSize(QSize(phoneContactPhotoSide, phoneContactPhotoSide));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.size() != QSize(phoneContactPhotoSide, phoneContactPhotoSide))
        image =
            image.scaled(phoneContactPhotoSide, phoneContactPhotoSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG holds no transparency, so the alpha channel is dropped before encoding.
    image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    // The limit counts the JPEG's bytes, before Base64 makes them about a third longer. A picture
    // past it is dropped, not encoded again at a lower quality.
    if (!image.save(&out, "JPEG", phoneContactPhotoQuality) || jpeg.isEmpty()
        || jpeg.size() > phoneContactPhotoMaxBytes)
        return std::nullopt;
    return QString::fromLatin1(jpeg.toBase64());
}

// Counts attributes and the bytes of their values; names and parameters are not counted. Exactly
// reaching a limit still passes, and the walk stops as soon as one is exceeded.
bool phoneContactCardWithinBudget(EContact* contact)
{
    qsizetype fields = 0;
    qsizetype bytes = 0;
    for (GList* a = e_vcard_get_attributes(E_VCARD(contact)); a; a = a->next) {
        if (++fields > addressBookMaxCardFields)
            return false;
        for (GList* v = e_vcard_attribute_get_values(static_cast<EVCardAttribute*>(a->data)); v; v = v->next) {
            if (v->data)
                bytes += qsizetype(strlen(static_cast<const char*>(v->data)));
            if (bytes > addressBookMaxCardBytes)
                return false;
        }
    }
    return true;
}

// Strings are copied out of the contact, so the record stays valid after the caller releases it.
// Single fields come from the library's contact fields, while repeated ones are gathered from the
// raw attributes in card order, which keeps each value's group and types at hand for its label.
PhoneContactRecord phoneContactRecord(EContact* contact, const QString& fallbackIdentifier,
                                      const AddressBookReader* photoFiles)
{
    EVCard* card = E_VCARD(contact);
    const GroupLabels labels = groupLabels(card);
    PhoneContactRecord record;
    record.identifier = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_UID)));
    if (record.identifier.isEmpty())
        record.identifier = fallbackIdentifier;
    record.given_name = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
    record.family_name = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
    record.nickname = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_NICKNAME)));
    record.company = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_ORG)));

    std::optional<QString> fullName;
    // The display name falls back in steps: the formatted name as written, then given and family
    // name joined with a blank, then the company. A card with only the given name "Ada" is named
    // "Ada".
    const QString formatted = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FULL_NAME)));
    if (!formatted.trimmed().isEmpty()) {
        fullName = formatted;
    } else {
        QStringList parts;
        for (const QString& part : {record.given_name, record.family_name}) {
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        }
        if (!parts.isEmpty())
            fullName = parts.join(QLatin1Char(' '));
    }
    record.name = fullName.value_or(record.company);

    for (GList* a = e_vcard_get_attributes(card); a; a = a->next) {
        auto* attribute = static_cast<EVCardAttribute*>(a->data);
        const char* name = e_vcard_attribute_get_name(attribute);
        if (!name)
            continue;
        // Property names are compared without regard to case, as vCard allows any case.
        if (g_ascii_strcasecmp(name, EVC_TEL) == 0) {
            record.phones.push_back(labelled(labels, attribute, attributeValue(attribute)));
        } else if (g_ascii_strcasecmp(name, EVC_EMAIL) == 0) {
            record.emails.push_back(labelled(labels, attribute, attributeValue(attribute)));
        } else if (g_ascii_strcasecmp(name, EVC_ADR) == 0) {
            // An ADR value has seven parts: post office box, extended address, street, locality,
            // region, postal code and country. The first two are left out, so the text is built
            // from index 2 on.
            GList* values = e_vcard_attribute_get_values(attribute);
            record.addresses.push_back(
                labelled(labels, attribute,
                         postalAddressText(component(values, 2), component(values, 3), component(values, 4),
                                           component(values, 5), component(values, 6))));
        } else if (g_ascii_strcasecmp(name, "RELATED") == 0 || g_ascii_strcasecmp(name, "X-EVOLUTION-SPOUSE") == 0
                   || g_ascii_strcasecmp(name, "X-EVOLUTION-MANAGER") == 0
                   || g_ascii_strcasecmp(name, "X-EVOLUTION-ASSISTANT") == 0) {
            record.relationships.push_back({relationLabel(name, attribute), attributeValue(attribute)});
        } else if (g_ascii_strcasecmp(name, EVC_BDAY) == 0 && !record.birthday) {
            // Tried for each BDAY until one parses, so an unreadable first one does not hide a
            // good second one.
            record.birthday = birthday(attributeValue(attribute));
        }
    }

    // The library returns a photo of the caller's own, freed at the end of this block.
    if (auto* photo = static_cast<EContactPhoto*>(e_contact_get(contact, E_CONTACT_PHOTO))) {
        if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED && photo->data.inlined.data && photo->data.inlined.length > 0) {
            // The bytes are wrapped, not copied, so they must be decoded before the photo is freed
            // below. The result is a string of its own and does not depend on them.
            record.photo = phoneContactPhoto(QByteArray::fromRawData(
                reinterpret_cast<const char*>(photo->data.inlined.data), qsizetype(photo->data.inlined.length)));
        } else if (photo->type == E_CONTACT_PHOTO_TYPE_URI && photoFiles && photo->data.uri) {
            // The address-book service keeps pictures as files of its own and links them.
            const QUrl link(QString::fromUtf8(photo->data.uri));
            // A link to anything but a local file is not followed, and a file the reader refuses
            // leaves the record without a picture.
            if (link.isLocalFile()) {
                const auto read = photoFiles->readFile(link.toLocalFile(), photoFileMaxBytes);
                if (const QByteArray* bytes = std::get_if<QByteArray>(&read))
                    record.photo = phoneContactPhoto(*bytes);
            }
        }
        e_contact_photo_free(photo);
    }
    return record;
}

namespace {

// Where the line that starts at `from` ends: past its line feed, or at `to`.
qsizetype lineEnd(const QByteArray& stream, qsizetype from, qsizetype to)
{
    // The search is not bounded by `to` and may find a feed in a later card, hence the clamp
    // below.
    const qsizetype feed = stream.indexOf('\n', from);
    return feed < 0 || feed >= to ? to : feed + 1;
}

bool containsNoCase(QByteArrayView text, QByteArrayView word)
{
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (qstrnicmp(text.data() + i, word.size(), word.data(), word.size()) == 0)
            return true;
    }
    return false;
}

// One property of a card: its first line and every line folded into it.
struct CardProperty {
    // Offsets into the stream, `to` exclusive and past the last line's feed. `photo` is set for a
    // PHOTO property, with or without a group before its name.
    qsizetype from = 0;
    qsizetype to = 0;
    bool photo = false;
};

// Hands each property of the card in [from, to) of `stream` to `visit`, in order, until it answers
// false. Nothing is copied: a picture of any size is only walked past. A line folds into the one
// before when it starts with a blank (vCard 3 and 4), follows a quoted-printable soft break, or has
// no colon (vCard 2.1 writes Base64 on lines of its own).
template <typename Visit>
void forEachCardProperty(const QByteArray& stream, qsizetype from, qsizetype to, Visit&& visit)
{
    // Each property starts where the one before ended, so together they cover the range without
    // gaps, and appending them all gives the card's bytes back. A line is at least one byte long,
    // so the loop advances each time round.
    qsizetype position = from;
    while (position < to) {
        CardProperty property{position, lineEnd(stream, position, to), false};
        const QByteArrayView first(stream.constData() + property.from, property.to - property.from);
        // What precedes the first colon is the name with its parameters: "item1.PHOTO;ENCODING=b:"
        // has the group "item1" and the name "PHOTO".
        const qsizetype colon = first.indexOf(':');
        const QByteArrayView head = colon < 0 ? first : first.first(colon);
        const qsizetype semicolon = head.indexOf(';');
        QByteArrayView name = semicolon < 0 ? head : head.first(semicolon);
        if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
            name = name.sliced(dot + 1);
        property.photo = name.compare("PHOTO", Qt::CaseInsensitive) == 0;
        const bool quotedPrintable = containsNoCase(head, "QUOTED-PRINTABLE");
        // A trailing "=" means a soft break only in quoted-printable text. Base64 may end with "="
        // as padding, and without the encoding test the property after such a picture would be
        // swallowed into it. Trimming removes the line ending before the test.
        const auto softBreak = [&](qsizetype lineFrom, qsizetype lineTo) {
            const QByteArrayView line = QByteArrayView(stream.constData() + lineFrom, lineTo - lineFrom).trimmed();
            return quotedPrintable && line.endsWith('=');
        };
        bool folded = softBreak(property.from, property.to);
        while (property.to < to) {
            const qsizetype next = lineEnd(stream, property.to, to);
            const char lead = stream.at(property.to);
            const bool colonless =
                QByteArrayView(stream.constData() + property.to, next - property.to).indexOf(':') < 0;
            // After a soft break the next line belongs to the value even if it holds a colon, such
            // as "at 10:30". An empty line has no colon, so it too joins the property before it.
            if (!folded && lead != ' ' && lead != '\t' && !colonless)
                break;
            // Decided anew for each line, so a soft break carries over to just the one line after
            // it.
            folded = softBreak(property.to, next);
            property.to = next;
        }
        if (!visit(property))
            return;
        position = property.to;
    }
}

// The card in [from, to) as the text the parser gets, or none when it is past one card's budget. A
// picture is what may be too big: one that would take the card past its budget is left out, and
// the card is read without it.
std::optional<QByteArray> cardWithinBudget(const QByteArray& stream, qsizetype from, qsizetype to)
{
    // Two passes are needed: the room for pictures is known only once everything else is counted,
    // and a picture may stand before other fields. With a budget of 100 bytes, 60 of other text
    // and pictures of 30 and 20, the room is 40: the first picture fits and leaves 10, the second
    // is dropped.
    qsizetype others = 0;
    forEachCardProperty(stream, from, to, [&](const CardProperty& property) {
        if (!property.photo)
            others += property.to - property.from;
        // Answering false ends the walk early, once the text alone is over budget.
        return others <= addressBookMaxCardBytes;
    });
    if (others > addressBookMaxCardBytes)
        return std::nullopt;
    qsizetype room = addressBookMaxCardBytes - others;
    QByteArray card;
    forEachCardProperty(stream, from, to, [&](const CardProperty& property) {
        const qsizetype size = property.to - property.from;
        if (property.photo) {
            // Answers true to go on, so later fields are still copied and a smaller picture can
            // still fit.
            if (size > room)
                return true;
            room -= size;
        }
        card.append(stream.constData() + property.from, size);
        return true;
    });
    return card;
}

} // namespace

// Walks the stream line by line, with `start` as the offset of the open card or -1 between cards;
// text outside cards is ignored. A refused card is counted and the read goes on, while a false
// answer from `keep` ends it at once.
VCardStreamRead readVCardStream(const QByteArray& input, const std::function<bool(PhoneContactRecord)>& keep)
{
    QByteArray stream = input;
    // The parser takes a C string, which would end at the first zero byte and lose the rest of the
    // card.
    stream.replace('\0', QByteArray());
    VCardStreamRead read;
    qsizetype start = -1;
    qsizetype position = 0;
    const auto take = [&](qsizetype from, qsizetype to) {
        // Counted before any check, so `cards` includes the skipped ones, and also those the
        // parser gives no contact for, which are not counted as skipped.
        ++read.cards;
        // Left out before it is parsed: a card's size bounds the parser's time and memory.
        const std::optional<QByteArray> chunk = cardWithinBudget(stream, from, to);
        if (!chunk) {
            ++read.skipped;
            return true;
        }
        EContact* contact = e_contact_new_from_vcard(chunk->constData());
        if (!contact)
            return true;
        // The size of the text does not limit the number of fields, as many very short lines fit
        // in a small card, so the parsed card is checked as well.
        if (!phoneContactCardWithinBudget(contact)) {
            g_object_unref(contact);
            ++read.skipped;
            return true;
        }
        // Named by the card as written, its picture included, so a card reads as the same contact.
        const QString fallback =
            QStringLiteral("vcard:")
            + QString::fromLatin1(
                QCryptographicHash::hash(QByteArrayView(stream).sliced(from, to - from), QCryptographicHash::Sha1)
                    .toHex()
                    .left(24));
        PhoneContactRecord record = phoneContactRecord(contact, fallback);
        // The record holds copies, so the contact can go before `keep` runs.
        g_object_unref(contact);
        return keep(std::move(record));
    };
    while (position < stream.size()) {
        // A last line without a feed ends at the end of the stream. `next` then lies one past it,
        // which is why the end of a card is clamped below.
        qsizetype end = stream.indexOf('\n', position);
        if (end < 0)
            end = stream.size();
        // Only a short line can open or close a card.
        const QByteArray line =
            end - position <= 16 ? stream.mid(position, end - position).trimmed().toUpper() : QByteArray();
        const qsizetype next = end + 1;
        if (line == "BEGIN:VCARD") {
            // A card still open at the next BEGIN lost its END; it is taken up to this line, and
            // the new card starts here.
            if (start >= 0 && !take(start, position))
                return read;
            start = position;
        } else if (line == "END:VCARD" && start >= 0) {
            if (!take(start, std::min(next, stream.size())))
                return read;
            start = -1;
        }
        position = next;
    }
    // The last card may lack its END and is read to the end of the stream. The answer does not
    // matter, as nothing follows.
    if (start >= 0)
        take(start, stream.size());
    return read;
}

} // namespace tessary
