#include "Tessary/addressbook/AddressBookReading.h"

#include "Tessary/addressbook/EContactRecord.h"
#include "Tessary/addressbook/VCardRecords.h"
#include "TessaryCore/contacts/PhoneContactReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace tessary {

namespace {

// A read that cannot go on: what the outcome reports.
struct ReadFailure {
    AddressBookReadOutcome::Failure failure = AddressBookReadOutcome::Failure::failed;
    qint64 code = 0;
    QString message;
};

ReadFailure glibFailure(GError* error, const QString& fallback)
{
    const QString message = error && error->message ? QString::fromUtf8(error->message) : fallback;
    const qint64 code = error ? error->code : 0;
    g_clear_error(&error);
    return ReadFailure{AddressBookReadOutcome::Failure::failed, code, message};
}

ReadFailure tooLarge()
{
    return ReadFailure{AddressBookReadOutcome::Failure::tooLarge, 0, {}};
}

struct Unref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, Unref>;

// Hands records on until one past the limit, keeping only the chosen subset when there is one.
class Collector {
public:
    Collector(const QStringList& subset, const AddressBookReader& reader)
        : subset_(subset.begin(), subset.end()), reader_(reader)
    {
    }
    // False once the read must stop: past the limit, or the reader wants no more.
    bool keep(PhoneContactRecord record)
    {
        if (!subset_.isEmpty() && !subset_.contains(record.identifier))
            return true;
        if (++kept_ > PhoneContactReading::maxContacts)
            return false;
        stopped_ = !reader_.keep(std::move(record));
        return !stopped_;
    }
    bool done() const { return full() || stopped_; }
    bool full() const { return kept_ > PhoneContactReading::maxContacts; }
    const AddressBookReader& reader() const { return reader_; }

    qint64 readBytes = 0;
    qsizetype skippedContacts = 0;
    qsizetype skippedFiles = 0;

private:
    QSet<QString> subset_;
    const AddressBookReader& reader_;
    qsizetype kept_ = 0;
    bool stopped_ = false;
};

// Reads one vCard file within what is left of the choice's budget. A file that is no regular file
// (a pipe, a device, a folder, a broken link) or cannot be opened is refused when it was chosen
// itself, and left out inside a folder.
void readVCardFile(const QString& path, Collector& collector, bool inFolder)
{
    // A link is read as the file it names; the reader itself never follows one.
    const QString target = QFileInfo(path).canonicalFilePath();
    const auto read =
        collector.reader().readFile(target.isEmpty() ? path : target, addressBookMaxReadBytes - collector.readBytes);
    if (const auto* refusal = std::get_if<PrivateFiles::ReadRefusal>(&read)) {
        if (*refusal == PrivateFiles::ReadRefusal::tooLarge)
            throw tooLarge();
        if (!inFolder)
            throw ReadFailure{AddressBookReadOutcome::Failure::failed, 3, QStringLiteral("Could not read ") + path};
        ++collector.skippedFiles;
        return;
    }
    const QByteArray& bytes = std::get<QByteArray>(read);
    collector.readBytes += bytes.size();
    const VCardStreamRead cards =
        readVCardStream(bytes, [&](PhoneContactRecord record) { return collector.keep(std::move(record)); });
    collector.skippedContacts += cards.skipped;
}

// A book on disk is ready once it opens and never reports being connected: waiting for that (-1:
// not at all) would only spend the whole wait. A book of an online account waits for its account.
guint32 connectWaitSeconds(ESource* source)
{
    if (!e_source_has_extension(source, E_SOURCE_EXTENSION_ADDRESS_BOOK))
        return 30;
    auto* backend = E_SOURCE_BACKEND(e_source_get_extension(source, E_SOURCE_EXTENSION_ADDRESS_BOOK));
    const gchar* name = e_source_backend_get_backend_name(backend);
    return name && g_strcmp0(name, "local") == 0 ? guint32(-1) : 30;
}

void readDesktopSource(ESourceRegistry* registry, const QString& uid, Collector& collector)
{
    GObjectPtr<ESource> source(e_source_registry_ref_source(registry, uid.toUtf8().constData()));
    if (!source)
        throw ReadFailure{AddressBookReadOutcome::Failure::failed, 4,
                          QStringLiteral("The address book is no longer available.")};
    GError* error = nullptr;
    GObjectPtr<EClient> client(
        e_book_client_connect_sync(source.get(), connectWaitSeconds(source.get()), nullptr, &error));
    if (!client)
        throw glibFailure(error, QStringLiteral("Could not open the address book."));
    EBookQuery* query = e_book_query_any_field_contains("");
    std::unique_ptr<gchar, decltype(&g_free)> sexp(e_book_query_to_string(query), &g_free);
    e_book_query_unref(query);
    GSList* contacts = nullptr;
    if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client.get()), sexp.get(), &contacts, nullptr, &error))
        throw glibFailure(error, QStringLiteral("Could not read the address book."));
    for (GSList* c = contacts; c; c = c->next) {
        if (!phoneContactCardWithinBudget(E_CONTACT(c->data))) {
            ++collector.skippedContacts;
            continue;
        }
        if (!collector.keep(phoneContactRecord(E_CONTACT(c->data), QString(), &collector.reader())))
            break;
    }
    g_slist_free_full(contacts, g_object_unref);
}

void readOrThrow(const AddressBookChoice& choice, Collector& collector)
{
    if (choice.kind == AddressBookChoice::Kind::vcard) {
        const QFileInfo info(choice.path);
        if (info.isDir()) {
            // Every entry of a vCard's name: what is not read of them (a link that leads nowhere or
            // round in a loop, a folder, a pipe, a file that cannot be opened) is left out and counted.
            // A hidden one is another program's copy or leftover, not a card the user keeps: it is
            // left out unread, and counted.
            const QStringList names =
                QDir(choice.path)
                    .entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                               QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names) {
                if (name.startsWith(QLatin1Char('.'))) {
                    ++collector.skippedFiles;
                    continue;
                }
                readVCardFile(QDir(choice.path).filePath(name), collector, true);
                if (collector.done())
                    break;
            }
        } else {
            readVCardFile(choice.path, collector, false);
        }
    } else {
        GError* error = nullptr;
        GObjectPtr<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, &error));
        if (!registry)
            throw glibFailure(error, QStringLiteral("The desktop's address books are not available."));
        for (const QString& uid : choice.sources) {
            readDesktopSource(registry.get(), uid, collector);
            if (collector.done())
                break;
        }
    }
    if (collector.full())
        throw ReadFailure{AddressBookReadOutcome::Failure::tooMany, 0, {}};
}

} // namespace

AddressBookReadOutcome readAddressBookChoice(const AddressBookChoice& choice, const AddressBookReader& reader)
{
    AddressBookReadOutcome outcome;
    Collector collector(choice.subset, reader);
    try {
        readOrThrow(choice, collector);
    } catch (const ReadFailure& failure) {
        outcome.failure = failure.failure;
        outcome.code = failure.code;
        outcome.message = failure.message;
    }
    outcome.skippedContacts = collector.skippedContacts;
    outcome.skippedFiles = collector.skippedFiles;
    return outcome;
}

std::vector<AddressBookSourceInfo> listDesktopAddressBooks()
{
    GError* error = nullptr;
    GObjectPtr<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, &error));
    if (!registry) {
        g_clear_error(&error);
        return {};
    }
    std::vector<AddressBookSourceInfo> found;
    GList* sources = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_ADDRESS_BOOK);
    for (GList* s = sources; s; s = s->next) {
        auto* source = static_cast<ESource*>(s->data);
        found.push_back(
            {QString::fromUtf8(e_source_get_uid(source)), QString::fromUtf8(e_source_get_display_name(source))});
    }
    g_list_free_full(sources, g_object_unref);
    return found;
}

} // namespace tessary
