/*
 * Keeps the user's choice of contact source in the settings and turns it into an upload body. The
 * access state is derived from the stored choice each time, so the settings are its one record. A
 * new choice is saved, then watched, then announced through changed(). Reading takes a copy of the
 * choice and finds the part on the calling thread, then reads and encodes on a worker that does
 * not touch this object.
 */
#include "Tessary/platform/contacts/DesktopAddressBook.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/contacts/PhoneContactSnapshot.h"

#include <QCoroFuture>
#include <QFileInfo>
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
const QString errorDomain = QStringLiteral("AddressBook");

// The part's one way to open a file. Only a regular file is opened at all: a pipe would hold the
// read for ever, and a device may act on being opened.
std::variant<QByteArray, PrivateFiles::ReadRefusal> readRegularFile(const QString& path, qint64 maxBytes)
{
    // QFileInfo looks through links, so a link to a regular file passes here and is left for
    // readRegular to judge.
    if (!QFileInfo(path).isFile())
        return PrivateFiles::ReadRefusal::unreadable;
    return PrivateFiles::readRegular(path, maxBytes);
}

} // namespace

DesktopAddressBook::DesktopAddressBook(QSettings& settings, QObject* parent)
    : AddressBookProvider(parent), settings_(settings)
{
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // QFileSystemWatcher drops a file once it is removed or renamed, as happens when a program
        // saves by replacing it. Adding the path again keeps later changes coming.
        watch();
        emit changed();
    });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        watch();
        emit changed();
    });
    // Picks up a choice stored by an earlier run.
    watch();
}

// Gives none for a missing kind, an unknown one and "denied" alike; authorization() tells a
// refusal apart.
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
    // Tested before choice(), which would turn a refusal into notDetermined and make
    // requestAccess() show the chooser again.
    if (kind == deniedValue)
        return AddressBookAuthorization::denied;
    const std::optional<AddressBookChoice> chosen = choice();
    if (!chosen)
        return AddressBookAuthorization::notDetermined;
    // An empty subset means everything is shared: no identifiers give authorized, two give
    // limited.
    return chosen->subset.isEmpty() ? AddressBookAuthorization::authorized : AddressBookAuthorization::limited;
}

void DesktopAddressBook::setChoice(const std::optional<AddressBookChoice>& choice)
{
    // Cleared first because the subset is written only when it has entries: an old one left behind
    // would keep a new, full choice limited.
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
    // Last, so that listeners already read the new choice.
    emit changed();
}

QCoro::Task<> DesktopAddressBook::requestAccess()
{
    // A refusal counts as an answer, so only chooseAgain() can ask after one.
    if (authorization() != AddressBookAuthorization::notDetermined)
        co_return;
    auto pending = chooseAgain();
    co_await std::move(pending);
}

// Without a chooser the stored choice is left alone. A chooser closed without a pick gives none,
// which setChoice stores as denied, replacing any earlier choice.
QCoro::Task<> DesktopAddressBook::chooseAgain()
{
    if (!chooser_)
        co_return;
    auto pending = chooser_();
    auto picked = co_await guardedAwait(this, std::move(pending));
    // A chooser that failed says so; one that outlived this book chose for nobody.
    if (picked.ownerAlive())
        setChoice(picked.value());
}

// Moves the watch to the current choice. Only a vCard path that exists is watched, and watched_ is
// set only when the watcher took it, so removePath is given nothing that was not added.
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

// Turns the outcome's failure into an exception, so a returned outcome means the read did not
// fail. Records handed to `keep` before a throw are not taken back; the caller must drop them.
AddressBookReadOutcome DesktopAddressBook::readChoice(const AddressBookChoice& choice, AddressBookPart* part,
                                                      const std::function<bool(PhoneContactRecord)>& keep)
{
    if (!part)
        throw CodedError(errorDomain, 5, QStringLiteral("The address-book reader is not installed."));
    AddressBookReadOutcome outcome = part->read(choice, AddressBookReader{keep, readRegularFile});
    switch (outcome.failure) {
    case AddressBookReadOutcome::Failure::none: return outcome;
    case AddressBookReadOutcome::Failure::tooLarge: throw PhoneContactErrors::tooLarge();
    case AddressBookReadOutcome::Failure::tooMany: throw PhoneContactErrors::tooMany();
    case AddressBookReadOutcome::Failure::failed: break;
    }
    throw CodedError(errorDomain, outcome.code, outcome.message);
}

AddressBookReadOutcome DesktopAddressBook::readChoice(const AddressBookChoice& choice,
                                                      const std::function<bool(PhoneContactRecord)>& keep)
{
    return readChoice(choice, AddressBookPart::shared(), keep);
}

PhoneContactUpload DesktopAddressBook::snapshotOf(const AddressBookChoice& choice, AddressBookPart* part,
                                                  const PhoneContactSnapshotHead& head)
{
    PhoneContactSnapshotWriter writer(head);
    // Set when the writer refuses a record. Returning false stops the read, but the outcome does
    // not say who stopped it, so the flag carries that.
    bool full = false;
    const AddressBookReadOutcome outcome = readChoice(choice, part, [&](PhoneContactRecord record) {
        full = !writer.append(record);
        return !full;
    });
    // Checked before finish(), so a body cut short at the cap is thrown away and not returned as a
    // complete one.
    if (full)
        throw PhoneContactErrors::tooLarge();
    return PhoneContactUpload{writer.finish(), outcome.skippedContacts, outcome.skippedFiles};
}

std::vector<AddressBookSourceInfo> DesktopAddressBook::desktopSources(AddressBookPart* part)
{
    // A missing part means an empty list here, where readChoice throws.
    return part ? part->desktopSources() : std::vector<AddressBookSourceInfo>{};
}

QCoro::Task<PhoneContactUpload> DesktopAddressBook::readSnapshot(PhoneContactSnapshotHead head)
{
    const std::optional<AddressBookChoice> chosen = choice();
    // Found here, on the window's thread; the read and the encoding run on another.
    AddressBookPart* part = chosen ? AddressBookPart::shared() : nullptr;
    // The read may outlive this object; it owns its inputs.
    struct Outcome {
        PhoneContactUpload upload;
        std::exception_ptr failure;
    };
    QFuture<Outcome> reading = QtConcurrent::run([chosen, part, head = std::move(head)] {
        Outcome result;
        try {
            // With nothing chosen the result is a snapshot without contacts and zero left out, not
            // an error.
            result.upload = chosen ? snapshotOf(*chosen, part, head)
                                   : PhoneContactUpload{PhoneContactSnapshotWriter(head).finish(), 0, 0};
        } catch (...) {
            // Carried by hand because Qt Concurrent wraps an exception that is not a QException in
            // QUnhandledException, which would hide its type from the caller.
            result.failure = std::current_exception();
        }
        return result;
    });
    // From here on only locals are used, since this object may be gone when the read ends.
    Outcome outcome = co_await std::move(reading);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(outcome.upload);
}

} // namespace tessary
