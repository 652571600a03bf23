#include "Tessary/platform/contacts/DesktopAddressBook.h"

#include "Tessary/platform/contacts/EContactRecord.h"
#include "Tessary/platform/contacts/VCardRecords.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace tessary {

namespace {

const QString kindKey = QStringLiteral("addressBook/kind");
const QString sourcesKey = QStringLiteral("addressBook/sources");
const QString pathKey = QStringLiteral("addressBook/path");
const QString subsetKey = QStringLiteral("addressBook/subset");
const QString deniedValue = QStringLiteral("denied");

constexpr const char* edsDomain = "AddressBook";

CodedError glibFailure(GError* error, const QString& fallback)
{
    const QString message = error && error->message ? QString::fromUtf8(error->message) : fallback;
    const qint64 code = error ? error->code : 0;
    g_clear_error(&error);
    return CodedError(QString::fromLatin1(edsDomain), code, message);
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

// Collects records until one past the limit, keeping only the chosen subset when there is one.
class Collector {
public:
    explicit Collector(const QStringList& subset) : subset_(subset.begin(), subset.end()) {}
    bool keep(PhoneContactRecord record)
    {
        if (!subset_.isEmpty() && !subset_.contains(record.identifier))
            return true;
        records.push_back(std::move(record));
        return qsizetype(records.size()) <= PhoneContactReading::maxContacts;
    }
    bool full() const { return qsizetype(records.size()) > PhoneContactReading::maxContacts; }
    std::vector<PhoneContactRecord> records;

private:
    QSet<QString> subset_;
};

void readVCardFile(const QString& path, Collector& collector)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CodedError(QString::fromLatin1(edsDomain), 3, QStringLiteral("Could not read ") + path);
    if (file.size() > DesktopAddressBook::maxVCardFileBytes)
        throw PhoneContactErrors::tooLarge();
    const QByteArray bytes = file.read(DesktopAddressBook::maxVCardFileBytes + 1);
    if (bytes.size() > DesktopAddressBook::maxVCardFileBytes)
        throw PhoneContactErrors::tooLarge();
    readVCardStream(bytes, [&](PhoneContactRecord record) { return collector.keep(std::move(record)); });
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
        throw CodedError(QString::fromLatin1(edsDomain), 4, QStringLiteral("The address book is no longer available."));
    GError* error = nullptr;
    GObjectPtr<EClient> client(e_book_client_connect_sync(source.get(), connectWaitSeconds(source.get()), nullptr, &error));
    if (!client)
        throw glibFailure(error, QStringLiteral("Could not open the address book."));
    EBookQuery* query = e_book_query_any_field_contains("");
    std::unique_ptr<gchar, decltype(&g_free)> sexp(e_book_query_to_string(query), &g_free);
    e_book_query_unref(query);
    GSList* contacts = nullptr;
    if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client.get()), sexp.get(), &contacts, nullptr, &error))
        throw glibFailure(error, QStringLiteral("Could not read the address book."));
    for (GSList* c = contacts; c; c = c->next) {
        if (!collector.keep(phoneContactRecord(E_CONTACT(c->data), QString(), PhotoFiles::serviceStore)))
            break;
    }
    g_slist_free_full(contacts, g_object_unref);
}

} // namespace

DesktopAddressBook::DesktopAddressBook(QSettings& settings, QObject* parent)
    : AddressBookProvider(parent), settings_(settings)
{
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        watch();
        emit changed();
    });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        watch();
        emit changed();
    });
    watch();
}

std::optional<AddressBookChoice> DesktopAddressBook::choice() const
{
    const QString kind = settings_.value(kindKey).toString();
    if (kind != QLatin1String("desktop") && kind != QLatin1String("vcard"))
        return std::nullopt;
    AddressBookChoice choice;
    choice.kind = kind == QLatin1String("vcard") ? AddressBookChoice::Kind::vcard : AddressBookChoice::Kind::desktop;
    choice.sources = settings_.value(sourcesKey).toStringList();
    choice.path = settings_.value(pathKey).toString();
    choice.subset = settings_.value(subsetKey).toStringList();
    return choice;
}

AddressBookAuthorization DesktopAddressBook::authorization() const
{
    const QString kind = settings_.value(kindKey).toString();
    if (kind == deniedValue)
        return AddressBookAuthorization::denied;
    const std::optional<AddressBookChoice> chosen = choice();
    if (!chosen)
        return AddressBookAuthorization::notDetermined;
    return chosen->subset.isEmpty() ? AddressBookAuthorization::authorized : AddressBookAuthorization::limited;
}

void DesktopAddressBook::setChoice(const std::optional<AddressBookChoice>& choice)
{
    settings_.remove(sourcesKey);
    settings_.remove(pathKey);
    settings_.remove(subsetKey);
    if (!choice) {
        settings_.setValue(kindKey, deniedValue);
    } else {
        settings_.setValue(kindKey, choice->kind == AddressBookChoice::Kind::vcard ? QStringLiteral("vcard")
                                                                                  : QStringLiteral("desktop"));
        settings_.setValue(sourcesKey, choice->sources);
        settings_.setValue(pathKey, choice->path);
        if (!choice->subset.isEmpty())
            settings_.setValue(subsetKey, choice->subset);
    }
    settings_.sync();
    watch();
    emit changed();
}

QCoro::Task<> DesktopAddressBook::requestAccess()
{
    if (authorization() != AddressBookAuthorization::notDetermined)
        co_return;
    auto pending = chooseAgain();
    co_await std::move(pending);
}

QCoro::Task<> DesktopAddressBook::chooseAgain()
{
    if (!chooser_)
        co_return;
    QPointer<DesktopAddressBook> self(this);
    auto pending = chooser_();
    std::optional<AddressBookChoice> picked = co_await std::move(pending);
    if (self)
        setChoice(picked);
}

void DesktopAddressBook::watch()
{
    if (!watched_.isEmpty())
        watcher_.removePath(watched_);
    watched_.clear();
    const std::optional<AddressBookChoice> chosen = choice();
    if (chosen && chosen->kind == AddressBookChoice::Kind::vcard && QFileInfo::exists(chosen->path)
        && watcher_.addPath(chosen->path))
        watched_ = chosen->path;
}

std::vector<PhoneContactRecord> DesktopAddressBook::readChoice(const AddressBookChoice& choice)
{
    Collector collector(choice.subset);
    if (choice.kind == AddressBookChoice::Kind::vcard) {
        const QFileInfo info(choice.path);
        if (info.isDir()) {
            const QStringList names = QDir(choice.path).entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                                                  QDir::Files | QDir::Readable, QDir::Name);
            for (const QString& name : names) {
                readVCardFile(QDir(choice.path).filePath(name), collector);
                if (collector.full())
                    break;
            }
        } else {
            readVCardFile(choice.path, collector);
        }
    } else {
        GError* error = nullptr;
        GObjectPtr<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, &error));
        if (!registry)
            throw glibFailure(error, QStringLiteral("The desktop's address books are not available."));
        for (const QString& uid : choice.sources) {
            readDesktopSource(registry.get(), uid, collector);
            if (collector.full())
                break;
        }
    }
    if (collector.full())
        throw PhoneContactErrors::tooMany();
    return std::move(collector.records);
}

std::vector<AddressBookSourceInfo> DesktopAddressBook::desktopSources()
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
        found.push_back({QString::fromUtf8(e_source_get_uid(source)), QString::fromUtf8(e_source_get_display_name(source))});
    }
    g_list_free_full(sources, g_object_unref);
    return found;
}

QCoro::Task<std::vector<PhoneContactRecord>> DesktopAddressBook::readAll()
{
    const std::optional<AddressBookChoice> chosen = choice();
    if (!chosen)
        co_return std::vector<PhoneContactRecord>{};
    // The read may outlive this object; it owns its inputs.
    struct Outcome {
        std::vector<PhoneContactRecord> records;
        std::exception_ptr failure;
    };
    QFuture<Outcome> reading = QtConcurrent::run([choice = *chosen] {
        Outcome result;
        try {
            result.records = readChoice(choice);
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    });
    Outcome outcome = co_await std::move(reading);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(outcome.records);
}

} // namespace tessary
