/*
 * Exercises DesktopAddressBook against a real Evolution address-book service on a session bus
 * started just for the test. The helper class points the home, XDG and bus variables of this
 * process at a temporary directory and its own dbus-daemon, so it must be built before the first
 * library call. The test stores two cards through the library, finds their book among the listed
 * sources, reads it back by uid as a snapshot, and then asks for a uid that does not exist.
 * Without the registry program or a working bus the test is skipped.
 */
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "Tessary/addressbook/EBookIncludes.h"
#include "tests/contacts/UploadedRecords.h"
#include "tests/support/RunTask.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::runTask;

namespace {

// A session bus of the test's own, whose address-book service keeps its data in a temporary home.
// Every test is a process of its own, so the bus is set before the address-book library first
// looks for one.
class PrivateAddressBookService {
public:
    // A constructor cannot report failure, so each early return leaves address_ empty, and
    // running() turns that into the answer the test checks before it goes on.
    PrivateAddressBookService()
    {
        if (!QFile::exists(QStringLiteral("/usr/libexec/evolution-source-registry")))
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"data", "config", "cache", "runtime"})
            QDir().mkpath(home_.filePath(QString::fromLatin1(name)));
        // The XDG rules want the runtime directory open to its owner alone, while mkpath leaves
        // the permissions to the umask, so they are narrowed here.
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QList<QPair<const char*, QString>> vars = {
            {"HOME", home_.path()},
            {"XDG_DATA_HOME", home_.filePath(QStringLiteral("data"))},
            {"XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config"))},
            {"XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache"))},
            {"XDG_RUNTIME_DIR", home_.filePath(QStringLiteral("runtime"))},
        };
        // Each variable is set twice: in env for the daemon and the services it launches, and in
        // this process for the library. With one of them missing, client and service would look in
        // different directories.
        for (const auto& [name, value] : vars) {
            env.insert(QString::fromLatin1(name), value);
            qputenv(name, value.toUtf8());
        }
        daemon_.setProcessEnvironment(env);
        // With --nofork the daemon stays the direct child of daemon_, so terminate() reaches it.
        // The address goes to standard output, where readLine() picks it up.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
            return;
        // The line ends in a newline, which must not become part of the bus address.
        address_ = daemon_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateAddressBookService()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            // The library's shared connection ends the process when its bus goes away.
            if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
                // g_bus_get_sync hands out the one shared session connection, so the flag also
                // covers the library's use of it. It has to be cleared before the daemon stops;
                // the unref drops only the reference taken here.
                g_dbus_connection_set_exit_on_close(bus, FALSE);
                g_object_unref(bus);
            }
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }
    bool running() const { return !address_.isEmpty(); }

    // Adds cards to the built-in personal address book; answers its uid.
    QString addToPersonalBook(const QList<QByteArray>& cards)
    {
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
        EXPECT_TRUE(registry) << (error ? error->message : "");
        ESource* source = e_source_registry_ref_builtin_address_book(registry);
        const QString uid = QString::fromUtf8(e_source_get_uid(source));
        // The personal book is on disk: it never reports being connected, so no wait for that.
        EClient* client = e_book_client_connect_sync(source, guint32(-1), nullptr, &error);
        EXPECT_TRUE(client) << (error ? error->message : "");
        for (const QByteArray& card : cards) {
            EContact* contact = e_contact_new_from_vcard(card.constData());
            gchar* added = nullptr;
            EXPECT_TRUE(e_book_client_add_contact_sync(E_BOOK_CLIENT(client), contact, E_BOOK_OPERATION_FLAG_NONE,
                                                       &added, nullptr, &error))
                << (error ? error->message : "");
            // The add call returns the card's uid in a newly allocated string that belongs to the
            // caller.
            g_free(added);
            g_object_unref(contact);
        }
        g_clear_error(&error);
        g_object_unref(client);
        g_object_unref(source);
        g_object_unref(registry);
        return uid;
    }

private:
    // Members are destroyed in reverse order, so the directory is removed only after daemon_ is
    // gone.
    QTemporaryDir home_;
    QProcess daemon_;
    QByteArray address_;
};

} // namespace

TEST(DesktopAddressBookService, ReadsTheChosenAccountBook)
{
    PrivateAddressBookService service;
    if (!service.running())
        GTEST_SKIP() << "no private session bus or address-book service";

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(120, 80, QImage::Format_RGB32).save(&buffer, "PNG");
    // The first card carries a phone, an email and an inline base64 picture. The second has
    // neither FN nor N, so its name can only come from ORG, which the last name check relies on.
    const QString uid = service.addToPersonalBook({
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eds-1\r\nN:Lind;Mira;;;\r\nFN:Mira Lind\r\nTEL;TYPE=CELL:+15551230000\r\n"
        "EMAIL;TYPE=HOME:mira@example.org\r\nPHOTO;ENCODING=b;TYPE=PNG:"
            + png.toBase64() + "\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eds-2\r\nORG:Harbour Co\r\nEND:VCARD\r\n",
    });

    // The service may list other books as well, so the test looks for the uid and does not compare
    // the whole list.
    const std::vector<AddressBookSourceInfo> sources = DesktopAddressBook::desktopSources(AddressBookPart::shared());
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s.uid == uid; }));

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    DesktopAddressBook book(settings);
    book.setChoice(AddressBookChoice{AddressBookChoice::Kind::desktop, {uid}, {}, {}});
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::authorized);
    const PhoneContactSnapshotHead head{QUuid::createUuid(), 1, QStringLiteral("full")};
    std::vector<PhoneContactRecord> records = test::uploadedRecords(runTask(book.readSnapshot(head)));
    // The checks below go by index, so the order must not depend on how the service returns the
    // cards.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.identifier < b.identifier; });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, QStringLiteral("Mira Lind"));
    // The label is derived from the card's type: CELL reads back as Mobile, and HOME on the email
    // as Home.
    EXPECT_EQ(records[0].phones,
              (std::vector<PhoneContactValue>{{QStringLiteral("Mobile"), QStringLiteral("+15551230000")}}));
    EXPECT_EQ(records[0].emails[0].label, QStringLiteral("Home"));
    EXPECT_TRUE(records[0].photo);
    EXPECT_EQ(records[1].name, QStringLiteral("Harbour Co"));

    // A book that is gone is a read error, not an empty upload.
    book.setChoice(AddressBookChoice{AddressBookChoice::Kind::desktop, {QStringLiteral("no-such-book")}, {}, {}});
    EXPECT_THROW(runTask(book.readSnapshot(head)), CodedError);
}
