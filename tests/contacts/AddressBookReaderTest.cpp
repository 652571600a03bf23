/*
 * Follows an address book from vCard bytes to the body that is uploaded: files and folders in,
 * contact records out, then the snapshot with its size cap. Helpers write cards into temporary
 * folders and read them back plainly, with a note of each file opened, or on a separate thread
 * where a pipe could otherwise hang the test. The limits on contacts, fields and body size are
 * tried at the last accepted value and one past it. What is left out shows up as a count, and what
 * ends a read as a CodedError, so the tests check that a bad picture, card or folder entry leaves
 * its neighbours readable.
 */
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "Tessary/addressbook/AddressBookReading.h"
#include "Tessary/addressbook/VCardRecords.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"
#include "tests/contacts/UploadedRecords.h"
#include "tests/support/PipeWait.h"
#include "tests/support/RunTask.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/types.h>

using namespace tessary;
using tessary::test::runTask;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(TESSARY_TEST_DATA_DIR "/contacts/") + QString::fromLatin1(name);
}

// An empty subset stands for every contact. The callback answers true each time because a false
// would end the read early, and a failed read leaves through its exception.
std::vector<PhoneContactRecord> readFile(const QString& path, QStringList subset = {})
{
    AddressBookChoice choice;
    choice.kind = AddressBookChoice::Kind::vcard;
    choice.path = path;
    choice.subset = subset;
    std::vector<PhoneContactRecord> records;
    DesktopAddressBook::readChoice(choice, [&](PhoneContactRecord record) {
        records.push_back(std::move(record));
        return true;
    });
    return records;
}

const PhoneContactRecord& byId(const std::vector<PhoneContactRecord>& records, const QString& id)
{
    // Static, so that the reference returned for a missing id stays valid. The other return refers
    // into the caller's vector, which has to outlive its use.
    static const PhoneContactRecord none;
    for (const auto& r : records)
        if (r.identifier == id)
            return r;
    // Marks the test as failed but lets it go on, so callers compare against an empty record and
    // do not crash.
    ADD_FAILURE() << "no record " << id.toStdString();
    return none;
}

// The extra bytes have to be whole lines, each with its own line end, since END:VCARD follows them
// directly.
QByteArray card(const QString& uid, const QString& name, const QByteArray& extra = {})
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\nFN:" + name.toUtf8() + "\r\n" + extra
           + "END:VCARD\r\n";
}

QByteArray cards(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += card(QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i));
    return out;
}

// Opening for writing empties an existing file, so a loop can reuse one name. The file is closed
// as the function returns, which puts the bytes on disk before the caller reads the path.
QString writeFile(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    // An ASSERT needs a function that returns nothing, so this helper can only use EXPECT.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

QByteArray imageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Random pixels hardly compress, which makes this the hard case for a limit on a picture's encoded
// size.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random->generate());
    return image;
}

} // namespace

TEST(AddressBookReader, ReadsTheThreeVersionsAsRecords)
{
    const auto v21 = readFile(fixture("v21.vcf"));
    ASSERT_EQ(v21.size(), 1u);
    const PhoneContactRecord& zoe = v21[0];
    EXPECT_EQ(zoe.name, QStringLiteral("Zoë Ålund"));
    EXPECT_EQ(zoe.given_name, QStringLiteral("Zoë"));
    EXPECT_EQ(zoe.family_name, QStringLiteral("Ålund"));
    const std::vector<PhoneContactValue> phones{{QStringLiteral("Home"), QStringLiteral("+1 555 0100")},
                                                {QStringLiteral("Work Fax"), QStringLiteral("+1 555 0101")},
                                                {QString(), QStringLiteral("+1 555 0102")}};
    // The comparison covers order and labels too: the third number has a type that yields no
    // label, or none at all, and keeps an empty one.
    EXPECT_EQ(zoe.phones, phones);
    ASSERT_EQ(zoe.emails.size(), 1u);
    EXPECT_EQ(zoe.emails[0].label, QString());

    const auto v30 = readFile(fixture("v30.vcf"));
    ASSERT_EQ(v30.size(), 2u);
    const PhoneContactRecord& ada = byId(v30, QStringLiteral("v30-1"));
    EXPECT_EQ(ada.name, QStringLiteral("Ada Okafor")) << "no FN: given and family names";
    EXPECT_EQ(ada.company, QStringLiteral("Lumen Works"));
    const std::vector<PhoneContactValue> adaPhones{{QStringLiteral("Mobile"), QStringLiteral("+15550000001")},
                                                   {QStringLiteral("Gym"), QStringLiteral("+15550000002")}};
    EXPECT_EQ(ada.phones, adaPhones);
    ASSERT_EQ(ada.emails.size(), 1u);
    EXPECT_EQ(ada.emails[0].label, QStringLiteral("Work"));
    ASSERT_EQ(ada.addresses.size(), 1u);
    // Street, then town, region and postcode on one line with blanks between them, then the
    // country.
    EXPECT_EQ(ada.addresses[0],
              (PhoneContactValue{QStringLiteral("Home"), QStringLiteral("12 Long Road\nSpringfield IL 62701\nUSA")}));
    // Month, then day, then the year, which is absent here. The same date with a year follows in
    // the version 4 card.
    EXPECT_EQ(ada.birthday, (PhoneContactBirthday{4, 7, std::nullopt}));
    const PhoneContactRecord& company = byId(v30, QStringLiteral("v30-2"));
    EXPECT_EQ(company.name, QStringLiteral("Only A Company")) << "no name at all: the organisation";
    EXPECT_EQ(company.phones[0].label, QStringLiteral("Pager"));
    EXPECT_FALSE(company.birthday) << "a birthday without a day is none";

    const auto v40 = readFile(fixture("v40.vcf"));
    ASSERT_EQ(v40.size(), 1u);
    const PhoneContactRecord& ren = v40[0];
    EXPECT_EQ(ren.nickname, QStringLiteral("Renny"));
    EXPECT_EQ(ren.phones[0].label, QStringLiteral("Work"));
    EXPECT_EQ(ren.relationships,
              (std::vector<PhoneContactValue>{{QStringLiteral("Spouse"), QStringLiteral("Sam Park")}}));
    EXPECT_EQ(ren.birthday, (PhoneContactBirthday{4, 7, 1990}));
    // Only a town and a country are given, and the missing parts leave neither blank lines nor
    // stray spaces.
    EXPECT_EQ(ren.addresses[0].value, QStringLiteral("Oslo\nNorway"));
}

TEST(AddressBookReader, LabelsAndAddressLines)
{
    struct Case {
        QStringList types;
        QString label;
    };
    // Types such as voice, pref and internet add nothing to a label, fax joins the place whatever
    // their order, and a text that is not a known type is kept as written.
    const Case cases[] = {
        {{}, QString()},
        {{QStringLiteral("HOME")}, QStringLiteral("Home")},
        {{QStringLiteral("cell"), QStringLiteral("voice")}, QStringLiteral("Mobile")},
        {{QStringLiteral("pref"), QStringLiteral("work")}, QStringLiteral("Work")},
        {{QStringLiteral("fax"), QStringLiteral("home")}, QStringLiteral("Home Fax")},
        {{QStringLiteral("internet")}, QString()},
        {{QStringLiteral("Boat House")}, QStringLiteral("Boat House")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phoneContactLabel(c.types), c.label) << c.types.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(postalAddressText({}, {}, {}, {}, {}), QString());
    // Street and region alone give two lines: the empty town and postcode leave no gap before CA.
    EXPECT_EQ(postalAddressText(QStringLiteral("1 Main"), {}, QStringLiteral("CA"), {}, {}),
              QStringLiteral("1 Main\nCA"));
}

TEST(AddressBookReader, PhotosBecomeSmallJpegsOrNothing)
{
    // Twice as wide as it is high, so the square result below shows that the proportions are not
    // kept.
    const auto photo = phoneContactPhoto(imageBytes(QImage(400, 200, QImage::Format_RGB32), "PNG"));
    ASSERT_TRUE(photo);
    // The photo is held as Base64 text of a JPEG, so it is decoded twice, and the size limit
    // applies to the bytes under the Base64.
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(photo->toLatin1()), "JPEG");
    EXPECT_EQ(decoded.size(), QSize(96, 96)) << "stretched into the square";
    EXPECT_LE(QByteArray::fromBase64(photo->toLatin1()).size(), phoneContactPhotoMaxBytes);
    EXPECT_FALSE(phoneContactPhoto(QByteArray("not a picture")));
    // A noisy picture of any size still comes out within the limit, or not at all.
    const auto noisy = phoneContactPhoto(imageBytes(noise(300, 300), "PNG"));
    // Both outcomes are accepted because the pixels are random, so whether the JPEG can be brought
    // under the limit is not fixed.
    EXPECT_TRUE(!noisy || QByteArray::fromBase64(noisy->toLatin1()).size() <= phoneContactPhotoMaxBytes);

    // A card with an inline photo, and one whose photo is garbage, both still read.
    QTemporaryDir dir;
    const QByteArray small = imageBytes(QImage(64, 64, QImage::Format_RGB32), "PNG").toBase64();
    // These characters are legal Base64, so what is wrong is the picture and not its encoding: 300
    // KiB of text decode to 225 KiB of zero bytes.
    QByteArray garbage(300 * 1024, 'A');
    const QByteArray stream =
        card(QStringLiteral("p1"), QStringLiteral("Pic"), "PHOTO;ENCODING=b;TYPE=PNG:" + small + "\r\n")
        + card(QStringLiteral("p2"), QStringLiteral("Huge"), "PHOTO;ENCODING=b;TYPE=JPEG:" + garbage + "\r\n");
    const auto records = readFile(writeFile(dir, QStringLiteral("photos.vcf"), stream));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].photo);
    EXPECT_FALSE(records[1].photo);
}

TEST(AddressBookReader, StopsPastTenThousandContacts)
{
    QTemporaryDir dir;
    EXPECT_EQ(readFile(writeFile(dir, QStringLiteral("full.vcf"), cards(10000))).size(), 10000u);
    // The first count is one past the limit. The second shows that the result is the same however
    // far past it the file goes.
    for (const int count : {10001, 10050}) {
        SCOPED_TRACE(count);
        const QString over = writeFile(dir, QStringLiteral("over.vcf"), cards(count));
        // Declared outside the try block, so the records handed over before the exception can
        // still be counted after it.
        std::vector<PhoneContactRecord> handed;
        try {
            DesktopAddressBook::readChoice(AddressBookChoice{AddressBookChoice::Kind::vcard, {}, over, {}},
                                           [&](PhoneContactRecord record) {
                                               handed.push_back(std::move(record));
                                               return true;
                                           });
            FAIL() << "10,001 contacts must fail";
        } catch (const CodedError& error) {
            EXPECT_EQ(error.domain(), QStringLiteral("Contacts"));
            EXPECT_EQ(error.code(), 1);
            EXPECT_EQ(
                error.value().localizedDescription,
                QStringLiteral("Your address book is too large to sync. Choose a smaller address book or vCard file."));
        }
        EXPECT_EQ(handed.size(), 10000u) << "nothing past the limit is handed on";
    }
    // The callback accepts 10,000 records and refuses the next, so the reader has seen 10,001
    // cards when it stops and leaves the other 49 unread.
    const VCardStreamRead seen =
        readVCardStream(cards(10050), [n = 0](PhoneContactRecord) mutable { return ++n <= 10000; });
    EXPECT_EQ(seen.cards, 10001) << "the enumeration ends after the 10,001st card";
}

TEST(AddressBookReader, HostileCardsStayBounded)
{
    QTemporaryDir dir;
    // The letter takes two bytes in UTF-8, so this name is 20,000 bytes in the file.
    const QString longName = QString(10000, QChar(0x00E9));
    QByteArray nul = card(QStringLiteral("n1"), QStringLiteral("Nul"));
    // BEGIN:VCARD and its line end take 13 bytes and VERSION seven more, so the three zero bytes
    // land between VERSION and its colon.
    nul.insert(20, QByteArray(3, '\0'));
    // The second card continues its lines with both a blank and a tab, and the last has no
    // END:VCARD, yet it still has to come out as a record.
    const QByteArray stream =
        nul + "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:f1\r\nFN:Broken\r\n fold\r\n\tagain\r\nTEL:1\r\n 2\r\n"
        + card(QStringLiteral("g1"), longName) + "BEGIN:VCARD\r\nUID:unterminated\r\nFN:Last\r\n";
    const auto records = readFile(writeFile(dir, QStringLiteral("hostile.vcf"), stream));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].name, QStringLiteral("Nul"));
    EXPECT_EQ(byId(records, QStringLiteral("g1")).name, longName);
    EXPECT_EQ(records.back().identifier, QStringLiteral("unterminated"));

    // A folder reads its cards in name order; a subset shares only those contacts.
    writeFile(dir, QStringLiteral("b.vcf"), card(QStringLiteral("b"), QStringLiteral("B")));
    // Written after b.vcf but read before it, so the order found below cannot be the order of
    // creation.
    writeFile(dir, QStringLiteral("a.vcf"), card(QStringLiteral("a"), QStringLiteral("A")));
    // With this file gone the folder holds just the two cards whose order is being checked.
    QDir(dir.path()).remove(QStringLiteral("hostile.vcf"));
    const auto folder = readFile(dir.path());
    ASSERT_EQ(folder.size(), 2u);
    EXPECT_EQ(folder[0].identifier, QStringLiteral("a"));
    const auto subset = readFile(dir.path(), {QStringLiteral("b")});
    ASSERT_EQ(subset.size(), 1u);
    EXPECT_EQ(subset[0].identifier, QStringLiteral("b"));
}

TEST(AddressBookReader, TheChooserDecidesTheAuthorisation)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    DesktopAddressBook book(settings);
    // The chooser reads this through a reference, so each assignment below decides what the next
    // choice returns.
    std::optional<AddressBookChoice> answer;
    int shown = 0;
    book.setChooser([&]() -> QCoro::Task<std::optional<AddressBookChoice>> {
        ++shown;
        co_return std::optional<AddressBookChoice>(answer); // a copy: GCC moves from a returned reference
    });
    // Nothing has been chosen yet, which is kept apart from the denied state a closed chooser
    // leaves.
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::notDetermined);
    runTask(book.requestAccess());
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::denied) << "closed without a choice";
    runTask(book.requestAccess());
    EXPECT_EQ(shown, 1) << "asked once; choosing again is the user's own step";

    answer = AddressBookChoice{AddressBookChoice::Kind::vcard, {}, fixture("v30.vcf"), {}};
    runTask(book.chooseAgain());
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::authorized);
    // The same head serves both reads, so the drop from two records to one comes from the choice's
    // subset.
    const PhoneContactSnapshotHead head{QUuid::createUuid(), 1, QStringLiteral("full")};
    EXPECT_EQ(test::uploadedRecords(runTask(book.readSnapshot(head))).size(), 2u);
    answer->subset = {QStringLiteral("v30-2")};
    runTask(book.chooseAgain());
    // A choice of some contacts only gives limited access, and the snapshot then holds just those.
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::limited);
    EXPECT_EQ(test::uploadedRecords(runTask(book.readSnapshot(head))).size(), 1u);
}

TEST(PhoneContactSnapshotBody, SixteenMebibytesIsTheLastSizeSent)
{
    PhoneContactSnapshot snapshot{QUuid::createUuid(), 3, QStringLiteral("full"), {PhoneContactRecord{}}};
    // Measured with the nickname still empty. Each x adds exactly one byte to the JSON, so padding
    // by the limit less this size brings the body to the limit exactly.
    const qsizetype base = json::encodeBytes(snapshot).size();
    snapshot.contacts[0].nickname = QString(phoneContactSnapshotMaxBytes - base, QLatin1Char('x'));
    EXPECT_EQ(encodePhoneContactSnapshot(snapshot).size(), phoneContactSnapshotMaxBytes);
    snapshot.contacts[0].nickname += QLatin1Char('x');
    try {
        encodePhoneContactSnapshot(snapshot);
        FAIL() << "one byte over must fail";
    } catch (const CodedError& error) {
        EXPECT_EQ(error.code(), 2);
    }
}

// Reads a choice through the reader the part is given, with a witness of every file it opens.
struct WitnessedRead {
    // Includes the record at which keep asked to stop, since a record is stored whatever keep
    // answers.
    std::vector<PhoneContactRecord> records;
    AddressBookReadOutcome outcome;
    QStringList opened;
};

// Without a keep function every record is accepted and the read runs to its end.
WitnessedRead readWitnessed(const AddressBookChoice& choice, std::function<bool(const PhoneContactRecord&)> keep = {})
{
    WitnessedRead read;
    AddressBookReader reader;
    reader.keep = [&](PhoneContactRecord record) {
        // Asked before the record is moved into the list, because the move would leave keep an
        // emptied record to judge.
        const bool more = !keep || keep(record);
        read.records.push_back(std::move(record));
        return more;
    };
    // The name is noted before the read is tried, so a file that then fails to open is listed too.
    // The byte limit comes from the reader and is passed on unchanged.
    reader.readFile = [&](const QString& path, qint64 maxBytes) {
        read.opened << QFileInfo(path).fileName();
        return PrivateFiles::readRegular(path, maxBytes);
    };
    read.outcome = readAddressBookChoice(choice, reader);
    return read;
}

AddressBookChoice vcardChoice(const QString& path)
{
    return AddressBookChoice{AddressBookChoice::Kind::vcard, {}, path, {}};
}

QByteArray repeated(const QByteArray& line, int times)
{
    QByteArray out;
    // Reserving the full length means one allocation, which matters for the million repeats below.
    out.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// A read of a choice through the part on a thread of its own, as the sync makes it, that a pipe
// cannot hold: see returnsWithoutWaitingOnPipes.
struct OffThreadRead {
    // False means the call was still waiting on a pipe, and the other fields then say nothing
    // about the choice.
    bool returned = false;
    std::vector<PhoneContactRecord> records;
    AddressBookReadOutcome outcome;
    // An exception cannot leave the thread it was thrown on, so it is kept here for the test to
    // look at.
    std::exception_ptr failure;

    // Keeps duplicates and the order of reading, as both are checked for folders.
    QStringList identifiers() const
    {
        QStringList ids;
        for (const auto& r : records)
            ids << r.identifier;
        return ids;
    }
};

OffThreadRead readOffThread(const AddressBookChoice& choice, const QStringList& pipes)
{
    AddressBookPart* part = AddressBookPart::shared(); // found on the window's thread
    OffThreadRead read;
    read.returned = test::returnsWithoutWaitingOnPipes(pipes, [&] {
        try {
            // The outcome is set only when the read returns normally. After an exception it keeps
            // its default, while the records handed over before it remain.
            read.outcome = DesktopAddressBook::readChoice(choice, part, [&](PhoneContactRecord r) {
                read.records.push_back(std::move(r));
                return true;
            });
        } catch (...) {
            read.failure = std::current_exception();
        }
    });
    return read;
}

TEST(AddressBookReader, CardsPastTheirBudgetAreLeftOutAndCounted)
{
    struct Case {
        const char* name;
        QByteArray hostile;
        bool kept;
    };
    // The rows reach the limits in different ways: by the number of fields, by one very long
    // value, and by parameters around tiny values. The 600 labelled numbers are 1,200 lines, and
    // the 900 padded ones come to about 550 KB.
    const Case cases[] = {
        {"a million phone numbers", repeated("TEL:1\r\n", 1'000'000), false},
        {"a name of 2 MB", "N:" + QByteArray(2 * 1024 * 1024, 'n') + "\r\n", false},
        {"grouped labels past the field cap", repeated("item1.TEL:1\r\nitem1.X-ABLABEL:Boat\r\n", 600), false},
        // VERSION, UID and FN are three of the card's fields.
        {"at the field cap", repeated("TEL:1\r\n", int(addressBookMaxCardFields) - 3), true},
        {"one field past the cap", repeated("TEL:1\r\n", int(addressBookMaxCardFields) - 2), false},
        // 900 fields of one-byte values, their text past the card's budget in parameters.
        {"text past the budget, values small", repeated("TEL;X-PAD=" + QByteArray(600, 'p') + ":1\r\n", 900), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card under test stands between two plain ones, so a reader that loses its place
        // after dropping it would lose or damage the last.
        const QByteArray stream = card(QStringLiteral("before"), QStringLiteral("Before"))
                                  + card(QStringLiteral("hostile"), QStringLiteral("Hostile"), c.hostile)
                                  + card(QStringLiteral("after"), QStringLiteral("After"));
        const WitnessedRead read = readWitnessed(vcardChoice(writeFile(dir, QStringLiteral("h.vcf"), stream)));
        // A card over its budget is a contact left out and not a failed read, so the outcome stays
        // clean and only the count rises.
        EXPECT_EQ(read.outcome.failure, AddressBookReadOutcome::Failure::none);
        EXPECT_EQ(read.outcome.skippedContacts, c.kept ? 0 : 1);
        QStringList ids;
        for (const auto& r : read.records)
            ids << r.identifier;
        EXPECT_EQ(ids, c.kept ? QStringList({"before", "hostile", "after"}) : QStringList({"before", "after"}));
    }
}

// Lines of at most 75 characters, each after the first starting with a blank, as vCard 3 and 4 fold.
QByteArray folded(const QByteArray& line)
{
    // Later pieces hold 74 characters because the blank in front makes up the 75th: a line of 160
    // becomes 75, 74 and 11. A line of 75 or fewer passes through unfolded.
    QByteArray out = line.left(75);
    for (qsizetype at = 75; at < line.size(); at += 74)
        out += "\r\n " + line.mid(at, 74);
    return out + "\r\n";
}

// A solid square as an uncompressed bitmap: large as text, small as a 96 × 96 JPEG.
QByteArray squareBitmap(int side, QColor colour = QColor(0, 160, 0))
{
    // At three bytes a pixel the size depends on the side and not on the colour: 800 × 800 × 3 is
    // 1.92 MB, which Base64 turns into 2.56 MB.
    QImage square(side, side, QImage::Format_RGB888);
    square.fill(colour);
    return imageBytes(square, "BMP");
}

// The colour at the middle of a record's picture; invalid without one.
QColor photoColour(const std::optional<QString>& photo)
{
    if (!photo)
        return {};
    const QImage image = QImage::fromData(QByteArray::fromBase64(photo->toLatin1()), "JPEG");
    // Bytes that do not decode give an invalid colour as well. The middle is read because the
    // picture is one flat colour.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// A picture is what may be too large: one that would take its card past the card's budget is left
// out unread, and the contact is read without it, its name, numbers and addresses whole.
TEST(AddressBookReader, APictureTooLargeForItsCardIsDroppedAndTheContactKept)
{
    const QByteArray fields = "N:Okafor;Ada;;;\r\nTEL;TYPE=CELL:+15550000001\r\n"
                              "ADR;TYPE=HOME:;;12 Long Road;Springfield;IL;62701;USA\r\n";
    const QByteArray large = squareBitmap(800).toBase64(); // 2.5 MB of Base64
    const QByteArray fits = squareBitmap(300).toBase64(); // 360 KB
    // These checks tie the pictures to the budget, so a changed budget fails here and does not
    // leave rows that no longer test what they say. Together they hold only for a budget between
    // about 480 KB and 615 KB.
    ASSERT_GT(large.size(), 2 * addressBookMaxCardBytes);
    ASSERT_LT(fits.size(), addressBookMaxCardBytes * 3 / 4);
    // Small enough to fit a card by itself, but not together with the 360 KB picture.
    const QByteArray note = "NOTE:" + QByteArray(200 * 1024, 'n') + "\r\n";
    // Two pictures that fit a card alone but not together.
    const QByteArray green = squareBitmap(277).toBase64(); // 300 KB
    const QByteArray red = squareBitmap(277, QColor(200, 0, 0)).toBase64();
    ASSERT_LT(green.size(), addressBookMaxCardBytes * 2 / 3);
    ASSERT_GT(green.size() + red.size(), addressBookMaxCardBytes);
    // A quoted-printable note whose soft-broken text goes on with what looks like a picture's line.
    const QByteArray brokenNote =
        "NOTE;ENCODING=QUOTED-PRINTABLE:Keep the tickets=\r\nPHOTO;ENCODING=b:" + QByteArray(200 * 1024, 'n') + "\r\n";
    struct Case {
        const char* name;
        QByteArray card;
        bool photo;
        // Matches the default colour of squareBitmap, so only the row that expects the red picture
        // has to name one.
        QColor colour = QColor(0, 160, 0);
    };
    // Each row puts the same contact's fields around a differently written picture. The vCard 2.1
    // row repeats one line of 76 characters 30,000 times, 2.28 MB in all, and then has the empty
    // line that ends such a block.
    const Case cases[] = {
        {"folded, after the fields",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields
             + folded("PHOTO;ENCODING=b;TYPE=BMP:" + large) + "END:VCARD\r\n",
         false},
        {"before the fields, in a group",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nitem1.PHOTO;ENCODING=b;TYPE=BMP:" + large + "\r\nFN:Ada Okafor\r\n"
             + fields + "END:VCARD\r\n",
         false},
        {"a data address on one line",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields + "PHOTO:data:image/bmp;base64," + large
             + "\r\nEND:VCARD\r\n",
         false},
        {"Base64 lines of their own, as vCard 2.1 writes",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields + "PHOTO;ENCODING=BASE64;TYPE=BMP:\r\n"
             + repeated(large.left(76) + "\r\n", 30000) + "\r\nEND:VCARD\r\n",
         false},
        {"one that fits the card",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields
             + folded("PHOTO;ENCODING=b;TYPE=BMP:" + fits) + "END:VCARD\r\n",
         true},
        {"one that fits alone, not beside a long note",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields + note
             + folded("PHOTO;ENCODING=b;TYPE=BMP:" + fits) + "END:VCARD\r\n",
         false},
        {"two that share the card's room: the first is read",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields
             + folded("PHOTO;ENCODING=b;TYPE=BMP:" + green) + folded("PHOTO;ENCODING=b;TYPE=BMP:" + red)
             + "END:VCARD\r\n",
         true},
        {"one that fits alone, not before a note whose broken line starts like a picture's",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:ada\r\nFN:Ada Okafor\r\nPHOTO;ENCODING=BASE64;TYPE=BMP:" + fits + "\r\n"
             + brokenNote + fields + "END:VCARD\r\n",
         false},
        {"a lower-case name, too large",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields
             + folded("photo;encoding=b;type=BMP:" + large) + "END:VCARD\r\n",
         false},
        {"a lower-case name that fits",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ada\r\nFN:Ada Okafor\r\n" + fields
             + folded("photo;encoding=b;type=BMP:" + red) + "END:VCARD\r\n",
         true, QColor(200, 0, 0)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = card(QStringLiteral("before"), QStringLiteral("Before")) + c.card
                                  + card(QStringLiteral("after"), QStringLiteral("After"));
        const WitnessedRead read = readWitnessed(vcardChoice(writeFile(dir, QStringLiteral("p.vcf"), stream)));
        EXPECT_EQ(read.outcome.failure, AddressBookReadOutcome::Failure::none);
        // Leaving out a picture does not count as leaving out a contact, unlike the oversized
        // cards of the earlier test.
        EXPECT_EQ(read.outcome.skippedContacts, 0);
        // Stops the test on a wrong count, since the three records are read by index below.
        ASSERT_EQ(read.records.size(), 3u);
        EXPECT_EQ(read.records[0].identifier, QStringLiteral("before"));
        EXPECT_EQ(read.records[2].identifier, QStringLiteral("after"));
        const PhoneContactRecord& ada = read.records[1];
        EXPECT_EQ(ada.identifier, QStringLiteral("ada"));
        EXPECT_EQ(ada.name, QStringLiteral("Ada Okafor"));
        EXPECT_EQ(ada.given_name, QStringLiteral("Ada"));
        EXPECT_EQ(ada.phones,
                  (std::vector<PhoneContactValue>{{QStringLiteral("Mobile"), QStringLiteral("+15550000001")}}));
        EXPECT_EQ(ada.addresses,
                  (std::vector<PhoneContactValue>{
                      {QStringLiteral("Home"), QStringLiteral("12 Long Road\nSpringfield IL 62701\nUSA")}}));
        EXPECT_EQ(ada.photo.has_value(), c.photo);
        if (c.photo) {
            const QColor seen = photoColour(ada.photo);
            // JPEG does not keep colours exactly, so each channel may be off by up to 23. That
            // still separates green from red, which shows which of the two pictures was read.
            EXPECT_TRUE(std::abs(seen.red() - c.colour.red()) < 24 && std::abs(seen.green() - c.colour.green()) < 24
                        && std::abs(seen.blue() - c.colour.blue()) < 24)
                << "the picture's colour is " << seen.name().toStdString();
        }
    }

    // The sync sends the contact, without its picture.
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    DesktopAddressBook book(settings);
    // Sets the choice directly, without a chooser, and uses the first row, whose picture is too
    // large.
    book.setChoice(vcardChoice(writeFile(dir, QStringLiteral("one.vcf"), cases[0].card)));
    const auto uploaded =
        test::uploadedRecords(runTask(book.readSnapshot({QUuid::createUuid(), 1, QStringLiteral("full")})));
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].name, QStringLiteral("Ada Okafor"));
    EXPECT_FALSE(uploaded[0].photo);
}

TEST(AddressBookReader, OnlyRegularFilesAreOpenedAndAPipeNeverHoldsTheRead)
{
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("a.vcf"), card(QStringLiteral("a"), QStringLiteral("A")));
    writeFile(dir, QStringLiteral("z.vcf"), card(QStringLiteral("z"), QStringLiteral("Z")));
    // Opening a pipe to read normally waits for a writer, and none ever comes here, so a reader
    // that opens it the usual way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("b-pipe.vcf"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("b-pipe.vcf")), dir.filePath(QStringLiteral("c-link.vcf"))));
    // This device gives zero bytes without end, so it must be refused for what it is and not read
    // until it finishes.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("d-device.vcf"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.vcf")), dir.filePath(QStringLiteral("e-same.vcf"))));

    // In a folder: the pipe, the link to it and the device are left out and counted, without
    // waiting on the pipe; a link to a card is read as that card.
    const QStringList pipes{dir.filePath(QStringLiteral("b-pipe.vcf"))};
    const OffThreadRead folder = readOffThread(vcardChoice(dir.path()), pipes);
    EXPECT_TRUE(folder.returned) << "the read waited on the pipe";
    ASSERT_FALSE(folder.failure);
    // The pipe, the link to it and the link to the device, each counted once.
    EXPECT_EQ(folder.outcome.skippedFiles, 3);
    // The card a appears twice, once from a.vcf and once through e-same.vcf, so records with the
    // same id are not merged.
    EXPECT_EQ(folder.identifiers(), QStringList({"a", "a", "z"}));

    // Chosen itself, a pipe is a read error, at once.
    for (const char* name : {"b-pipe.vcf", "c-link.vcf", "d-device.vcf"}) {
        SCOPED_TRACE(name);
        const OffThreadRead chosen = readOffThread(vcardChoice(dir.filePath(QString::fromLatin1(name))), pipes);
        EXPECT_TRUE(chosen.returned) << "the read waited on the pipe";
        // The same entries that are merely counted inside a folder are an error when chosen
        // directly, as nothing else is left to read.
        EXPECT_TRUE(chosen.failure);
        EXPECT_TRUE(chosen.records.empty());
    }
}

// Every entry of a chosen folder under a vCard's name that is not read is left out and counted.
TEST(AddressBookReader, EveryEntryOfAFolderThatIsNotReadIsCounted)
{
    // The system call stores the target's path without looking at it, which allows links to a
    // missing file and to themselves.
    const auto symlink = [](const QString& target, const QString& link) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
    };
    struct Case {
        const char* name;
        // Adds the one odd entry to the folder and returns false if that did not work, which ends
        // the test before it can check an ordinary folder.
        std::function<bool(const QDir&)> make;
    };
    const Case cases[] = {
        {"a broken link",
         [&](const QDir& d) {
             return symlink(d.filePath(QStringLiteral("gone")), d.filePath(QStringLiteral("b.vcf")));
         }},
        {"a link loop",
         [&](const QDir& d) {
             return symlink(d.filePath(QStringLiteral("b.vcf")), d.filePath(QStringLiteral("b.vcf")));
         }},
        {"a link to a folder",
         [&](const QDir& d) {
             // The folder behind the link has no vCard name itself, so only the link is counted.
             return d.mkdir(QStringLiteral("cards"))
                    && symlink(d.filePath(QStringLiteral("cards")), d.filePath(QStringLiteral("b.vcf")));
         }},
        {"a folder", [](const QDir& d) { return d.mkdir(QStringLiteral("b.vcard")); }},
        {"a named pipe",
         [](const QDir& d) {
             return ::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("b.vcf"))).constData(), 0600) == 0;
         }},
        {"a hidden card",
         [](const QDir& d) {
             // The file is a valid card, so it is left out because of its leading dot and not
             // because of what it holds.
             QFile hidden(d.filePath(QStringLiteral(".b.vcf")));
             return hidden.open(QIODevice::WriteOnly)
                    && hidden.write(card(QStringLiteral("b"), QStringLiteral("B"))) > 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that exactly one entry besides the two good cards can
        // raise the count.
        QTemporaryDir dir;
        writeFile(dir, QStringLiteral("a.vcf"), card(QStringLiteral("a"), QStringLiteral("A")));
        writeFile(dir, QStringLiteral("c.vcf"), card(QStringLiteral("c"), QStringLiteral("C")));
        ASSERT_TRUE(c.make(QDir(dir.path())));
        // The path is handed over in every row, though only the named pipe row has a pipe there.
        const OffThreadRead read = readOffThread(vcardChoice(dir.path()), {dir.filePath(QStringLiteral("b.vcf"))});
        EXPECT_TRUE(read.returned) << "the read waited on the pipe";
        ASSERT_FALSE(read.failure);
        EXPECT_EQ(read.outcome.skippedFiles, 1);
        EXPECT_EQ(read.outcome.skippedContacts, 0);
        // The cards a and c sort on either side of the b entries, so finding both shows that the
        // read went on past the odd one.
        EXPECT_EQ(read.identifiers(), QStringList({"a", "c"}));
    }
}

TEST(AddressBookReader, AVCardsLinkedPictureIsNeverOpened)
{
    QTemporaryDir dir;
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    // A real picture that would decode, so a missing photo means the link was not followed and not
    // that the picture was bad.
    const QString picture = writeFile(dir, QStringLiteral("green.png"), imageBytes(green, "PNG"));
    const QByteArray uri = QUrl::fromLocalFile(picture).toEncoded();
    // Both ways of linking are covered: version 3 marks the value as an address, while version 4
    // gives the address with no mark.
    const QByteArray stream = card(QStringLiteral("v3"), QStringLiteral("Linked"), "PHOTO;VALUE=uri:" + uri + "\r\n")
                              + "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:v4\r\nFN:Linked\r\nPHOTO:" + uri
                              + "\r\nEND:VCARD\r\n";
    const WitnessedRead read = readWitnessed(vcardChoice(writeFile(dir, QStringLiteral("linked.vcf"), stream)));
    ASSERT_EQ(read.records.size(), 2u);
    for (const auto& record : read.records)
        EXPECT_FALSE(record.photo) << record.identifier.toStdString();
    // Checked besides the photos, because a reader that opened the picture and then dropped it
    // would pass the check above.
    EXPECT_EQ(read.opened, QStringList{QStringLiteral("linked.vcf")});
}

TEST(AddressBookReader, AChoicesFilesShareOneBudgetAndTheBodyStopsAtItsCap)
{
    QTemporaryDir dir;
    // Two sparse files of 40 MB: together past what one choice may read.
    for (const char* name : {"a.vcf", "b.vcf"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(card(QStringLiteral("x"), QStringLiteral("X")));
        // Growing the file leaves a hole that reads as zero bytes and takes almost no disk space.
        // The one card stands before it.
        ASSERT_TRUE(f.resize(40 * 1024 * 1024));
    }
    // 80 MiB together is refused and 40 MiB alone is accepted, so the limit applies to the whole
    // choice and not to each file.
    EXPECT_THROW(readFile(dir.path()), CodedError);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("a.vcf"))).size(), 1u) << "one of them alone is read";

    // Three files of 6 MB of cards each: the body passes 16 MiB within the third, and the read stops
    // there; nothing after it is opened.
    QTemporaryDir cardsDir;
    // Thirty cards with 200 KiB nicknames make about 5.9 MiB a file, so two files stay under 16
    // MiB and three go over. The fourth is there to show that it is not opened.
    for (int f = 0; f < 4; ++f) {
        QByteArray many;
        for (int i = 0; i < 30; ++i)
            many += card(QStringLiteral("c%1-%2").arg(f).arg(i), QStringLiteral("Person"),
                         "NOTE:x\r\nNICKNAME:" + QByteArray(200 * 1024, 'n') + "\r\n");
        writeFile(cardsDir, QStringLiteral("%1.vcf").arg(f), many);
    }
    PhoneContactSnapshotWriter writer({QUuid::createUuid(), 1, QStringLiteral("full")});
    // The writer's answer is passed straight back to the reader, so the first record that does not
    // fit ends the read.
    const WitnessedRead read =
        readWitnessed(vcardChoice(cardsDir.path()), [&](const PhoneContactRecord& r) { return writer.append(r); });
    EXPECT_EQ(read.opened, QStringList({"0.vcf", "1.vcf", "2.vcf"}));
    // Three whole files would be 90 records. The nicknames alone pass 16 MiB at the 82nd, so the
    // read ends inside the third file.
    EXPECT_LT(read.records.size(), 90u);
    // The body can still be finished after a refusal and stays within the cap.
    EXPECT_LE(writer.finish().size(), phoneContactSnapshotMaxBytes);
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    DesktopAddressBook book(settings);
    book.setChoice(vcardChoice(cardsDir.path()));
    // Through the address book the same cards give an error, so a body cut short is never returned
    // as if it were complete.
    try {
        runTask(book.readSnapshot({QUuid::createUuid(), 1, QStringLiteral("full")}));
        FAIL() << "a body past 16 MiB must fail";
    } catch (const CodedError& error) {
        EXPECT_EQ(error.code(), PhoneContactErrors::bodyTooLarge);
    }
}

TEST(PhoneContactSnapshotBody, TheWriterGivesTheEncodersBytes)
{
    // Filled with what JSON has to treat with care: quotes, a line break, a slash, letters outside
    // ASCII, an empty label and a birthday without a year.
    PhoneContactRecord full;
    full.identifier = QStringLiteral("id/1");
    full.name = QStringLiteral("Zo\u00eb \"Z\" \u00c5lund\n");
    full.phones = {{QStringLiteral("Home"), QStringLiteral("+1 555 0100")}, {QString(), QStringLiteral("2")}};
    full.birthday = PhoneContactBirthday{2, 29, std::nullopt};
    full.photo = QStringLiteral("QUJD");
    // None, one and three contacts cover the empty list, a list without separators and one with
    // them, where an empty record stands between two full ones.
    for (const std::vector<PhoneContactRecord>& contacts :
         {std::vector<PhoneContactRecord>{}, {full}, {full, PhoneContactRecord{}, full}}) {
        const PhoneContactSnapshot snapshot{QUuid::createUuid(), -7, QStringLiteral("limited"), contacts};
        // Compares the bytes and not the parsed content, so the order of keys, the escapes and the
        // spacing have to agree too.
        EXPECT_EQ(encodePhoneContactSnapshot(snapshot), json::encodeBytes(snapshot)) << contacts.size();
    }
}
