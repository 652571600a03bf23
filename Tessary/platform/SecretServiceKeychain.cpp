/*
 * Stores secrets in the desktop's Secret Service over the session bus, awaiting its method calls
 * as coroutines. read, write and remove each take a Turn first, so calls on one keychain run one
 * after another in the order they were started. A job then finds items by their attributes and
 * runs the service's unlock and consent prompts where needed. Secrets travel through a
 * TransferSession, which is opened for one job and uses TransferKey when the service supports
 * encryption. Suspended coroutines are resumed through the event loop, so one must be running for
 * calls to finish.
 */
#include "Tessary/platform/SecretServiceKeychain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QMap>

#include <qcoro/qcorotask.h>

#include <gcrypt.h>

#include <array>
#include <coroutine>
#include <map>
#include <optional>

namespace tessary::secretservice {

// The service's secret as it travels: (session, parameters, value, content type).
struct WireSecret {
    QDBusObjectPath session;
    // The initialisation vector in an encrypted session; empty in a plain one.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The field order is the D-Bus signature (oayays), so it must stay the same here, in the reading
// operator and in the service's definition.
QDBusArgument& operator<<(QDBusArgument& argument, const WireSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WireSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Attributes = QMap<QString, QString>;

} // namespace tessary::secretservice

// Lets a QVariant carry a WireSecret; registerTypes adds the D-Bus marshalling.
Q_DECLARE_METATYPE(tessary::secretservice::WireSecret)

namespace tessary {

// The order of the calls: each takes a ticket and runs once every earlier one has ended. A call that
// waits leaves its coroutine here; it is resumed from the event loop, never from inside the ending of
// the call before it.
struct SecretServiceKeychain::Turns : QObject {
    // The last ticket handed out; the first call gets 1.
    quint64 issued = 0;
    // How many calls have ended. The ticket allowed to run is served + 1: with served at 3, ticket
    // 4 runs and ticket 5 waits.
    quint64 served = 0;
    // Keyed by ticket, so the end of a turn can look up exactly its successor.
    std::map<quint64, std::coroutine_handle<>> waiting;
};

namespace secretservice {

// Resumes a suspended coroutine on a later turn of the event loop: the call that wakes it may belong
// to an object the coroutine destroys once it goes on.
inline void resumeLater(QObject* context, std::coroutine_handle<> handle)
{
    // The context must live until the event is delivered; Qt drops the queued call with it, and
    // the coroutine would never go on.
    QMetaObject::invokeMethod(
        context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// Waits for a prompt's answer, which the service sends as a signal once the user has decided.
class PromptAnswer : public QObject {
    Q_OBJECT
public:
    // Counts as dismissed until the service reports otherwise.
    bool dismissed = true;

    // Ready once the answer has come.
    auto answered()
    {
        struct Awaiter {
            PromptAnswer& answer;
            // The signal can arrive while the Prompt call is still being awaited. done_ remembers
            // it, so the coroutine then goes on without suspending.
            bool await_ready() const noexcept { return answer.done_; }
            // There is room for one waiter; a second await would overwrite the first handle.
            void await_suspend(std::coroutine_handle<> handle) noexcept { answer.waiting_ = handle; }
            void await_resume() const noexcept { }
        };
        return Awaiter{*this};
    }

public slots:
    void completed(bool wasDismissed, const QDBusVariant&)
    {
        // A repeated signal must neither change the answer nor resume the coroutine a second time.
        if (done_)
            return;
        dismissed = wasDismissed;
        done_ = true;
        if (waiting_)
            resumeLater(QCoreApplication::instance(), std::exchange(waiting_, {}));
    }

private:
    bool done_ = false;
    std::coroutine_handle<> waiting_;
};

} // namespace secretservice

namespace {

using namespace secretservice;

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
// The path that stands for "no object" in the service's replies, both for collections and for
// prompts.
const QString kNoObject = QStringLiteral("/");
// The schema and attributes that Qt's keychain library gives its items, so items stored before keep reading.
const QString kSchema = QStringLiteral("org.qt.keychain");
// Values of the "type" attribute: the secret is either the data itself or its Base64 text.
const QString kPlain = QStringLiteral("plaintext");
const QString kBase64 = QStringLiteral("base64");

// Holds a turn from the moment it is the caller's until the caller's job has ended.
class Turn {
public:
    // The ticket is taken at construction, before the caller's first suspension, so tickets follow
    // the order of the calls. turns_ must stay declared before ticket_, whose initialiser reads
    // it.
    explicit Turn(std::shared_ptr<SecretServiceKeychain::Turns> turns)
        : turns_(std::move(turns)), ticket_(++turns_->issued)
    {
    }
    // A copy would count the same call as ended twice and let a later one start too early.
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn()
    {
        // When ticket 3 ends, served becomes 3 and ticket 4 is looked up. If ticket 4 has not been
        // issued yet, nothing is waiting, and it will find itself ready at once when it comes.
        ++turns_->served;
        const auto next = turns_->waiting.find(turns_->served + 1);
        if (next != turns_->waiting.end()) {
            const std::coroutine_handle<> handle = next->second;
            // Taken out before the resume is queued, so that a handle is resumed only once.
            turns_->waiting.erase(next);
            resumeLater(turns_.get(), handle);
        }
    }

    // Ready at once when every earlier call has ended.
    auto wait()
    {
        struct Awaiter {
            SecretServiceKeychain::Turns* turns;
            quint64 ticket;
            bool await_ready() const noexcept { return turns->served + 1 == ticket; }
            void await_suspend(std::coroutine_handle<> handle) { turns->waiting.emplace(ticket, handle); }
            void await_resume() const noexcept { }
        };
        return Awaiter{turns_.get(), ticket_};
    }

private:
    // Shared with the keychain, so the counters and the context of queued resumptions last as long
    // as any call still holds a turn.
    std::shared_ptr<SecretServiceKeychain::Turns> turns_;
    quint64 ticket_;
};

// Must run before the first message is built or decoded, which is why the keychain's constructor
// calls it. The static makes the registration happen once per process.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// One message on the session bus, awaited; an error reply comes back as it is.
QCoro::Task<QDBusMessage> send(QDBusMessage message)
{
    // Lives in the coroutine frame, so it lasts across the suspension and is destroyed when the
    // coroutine ends.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(message));
    struct Finished {
        QDBusPendingCallWatcher& watcher;
        bool await_ready() const { return watcher.isFinished(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            // Resuming directly from the signal would let the coroutine destroy the watcher while
            // it is still emitting, hence the detour through the event loop.
            QObject::connect(
                &watcher, &QDBusPendingCallWatcher::finished, &watcher,
                [handle] { resumeLater(QCoreApplication::instance(), handle); }, Qt::SingleShotConnection);
        }
        void await_resume() const noexcept { }
    };
    co_await Finished{watcher};
    co_return watcher.reply();
}

// A call of the service's. The message is made here, outside the coroutine: GCC 12 cannot keep a
// braced list of arguments alive across a suspension.
template <typename... Arguments>
QCoro::Task<QDBusMessage> call(const QString& path, const QString& interface, const QString& method,
                               const Arguments&... arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    // Each argument keeps its own C++ type, which decides its D-Bus type. A parameter that the
    // service declares as a variant must therefore be passed as a QDBusVariant.
    message.setArguments({QVariant::fromValue(arguments)...});
    return send(std::move(message));
}

bool failed(const QDBusMessage& reply)
{
    // Error replies and invalid messages both count as failures.
    return reply.type() != QDBusMessage::ReplyMessage;
}

// Reads one argument of a reply as T. A reply with too few arguments gives a default-constructed
// T, such as an empty list or path, not an error.
template <typename T>
T argumentAt(const QDBusMessage& reply, int index)
{
    const QList<QVariant> arguments = reply.arguments();
    if (index >= arguments.size())
        return T{};
    const QVariant& value = arguments.at(index);
    // Structures and containers arrive as a QDBusArgument still to be decoded, while simple types
    // already arrive as themselves.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// Shows a prompt the service asked for ("/" is none) and waits for the user; true when accepted.
QCoro::Task<bool> runPrompt(QDBusObjectPath prompt)
{
    if (prompt.path() == kNoObject)
        co_return true;
    PromptAnswer answer;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString interface = QStringLiteral("org.freedesktop.Secret.Prompt");
    // Connected before the prompt is shown, so that a quick answer is not missed.
    if (!bus.connect(kService, prompt.path(), interface, QStringLiteral("Completed"), &answer,
                     SLOT(completed(bool, QDBusVariant))))
        co_return false;
    const QDBusMessage shown = co_await call(prompt.path(), interface, QStringLiteral("Prompt"), QString());
    // If the prompt could not be shown, no answer will follow and waiting for one would never end.
    if (!failed(shown))
        co_await answer.answered();
    bus.disconnect(kService, prompt.path(), interface, QStringLiteral("Completed"), &answer,
                   SLOT(completed(bool, QDBusVariant)));
    co_return !failed(shown) && !answer.dismissed;
}

// Unlocks what is locked, asking the user through the service where it must; true when all is open.
QCoro::Task<bool> unlock(QList<QDBusObjectPath> objects)
{
    if (objects.isEmpty())
        co_return true;
    const QDBusMessage reply = co_await call(kServicePath, kServiceInterface, QStringLiteral("Unlock"), objects);
    if (failed(reply))
        co_return false;
    // The reply holds the objects unlocked at once, then a prompt for the rest; the prompt is "/"
    // when the user need not be asked.
    co_return co_await runPrompt(argumentAt<QDBusObjectPath>(reply, 1));
}

// The items with these attributes, unlocked; nullopt when the service cannot be asked.
QCoro::Task<std::optional<QList<QDBusObjectPath>>> search(Attributes attributes)
{
    const QDBusMessage reply =
        co_await call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"), attributes);
    if (failed(reply))
        co_return std::nullopt;
    // The service answers with two lists, first the unlocked items and then the locked ones.
    QList<QDBusObjectPath> items = argumentAt<QList<QDBusObjectPath>>(reply, 0);
    const QList<QDBusObjectPath> locked = argumentAt<QList<QDBusObjectPath>>(reply, 1);
    if (!locked.isEmpty()) {
        // One refused unlock fails the whole search, even when other matches were already open.
        // Callers thus get either all matches, ready to use, or nullopt.
        if (!co_await unlock(locked))
            co_return std::nullopt;
        // Appended at the end, so the first item is one that was already open whenever there is
        // such a match.
        items += locked;
    }
    co_return items;
}

Attributes attributesOf(const QString& service, const QString& account)
{
    // The service matches items that have at least the given attributes. These two alone find an
    // item of either type; callers add "type" to narrow the search.
    return {{QStringLiteral("user"), account}, {QStringLiteral("server"), service}};
}

void wipe(QByteArray& bytes)
{
    // fill detaches a shared buffer first, so this overwrites only the given array's bytes and not
    // those of other copies.
    bytes.fill('\0');
    bytes.clear();
}

// The encrypted transfer the service offers ("dh-ietf1024-sha256-aes128-cbc-pkcs7"): Diffie-Hellman
// in the second Oakley group, HKDF-SHA256 of the shared secret to an AES-128 key, CBC with PKCS#7.
class TransferKey {
public:
    // The length of the 1024-bit prime in bytes, used for the private exponent and for padded
    // group values.
    static constexpr int kPrimeBytes = 128;

    TransferKey()
    {
        // libgcrypt is initialised once per process, possibly by another library, so this is
        // skipped when it has been done. The version check has to come first and the "finished"
        // mark last.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        static const char* const prime =
            "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E"
            "3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0B"
            "FF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
        gcry_mpi_scan(&prime_, GCRYMPI_FMT_HEX, prime, 0, nullptr);
        std::array<unsigned char, kPrimeBytes> random{};
        gcry_randomize(random.data(), random.size(), GCRY_STRONG_RANDOM);
        gcry_mpi_scan(&private_, GCRYMPI_FMT_USG, random.data(), random.size(), nullptr);
        // The number now holds the exponent, so the plain buffer is cleared at once.
        random.fill(0);
        gcry_mpi_t generator = gcry_mpi_set_ui(nullptr, 2);
        public_ = gcry_mpi_new(0);
        // The public half is 2 raised to the private exponent, modulo the prime.
        gcry_mpi_powm(public_, generator, private_, prime_);
        gcry_mpi_release(generator);
    }
    ~TransferKey()
    {
        gcry_mpi_release(prime_);
        gcry_mpi_release(private_);
        gcry_mpi_release(public_);
        key_.fill(0);
    }
    TransferKey(const TransferKey&) = delete;
    TransferKey& operator=(const TransferKey&) = delete;

    QByteArray publicKey() const { return padded(public_); }

    // Takes the service's half; false for a value outside the group.
    bool agree(const QByteArray& peer)
    {
        gcry_mpi_t theirs = nullptr;
        if (peer.isEmpty()
            || gcry_mpi_scan(&theirs, GCRYMPI_FMT_USG, peer.constData(), std::size_t(peer.size()), nullptr) != 0)
            return false;
        gcry_mpi_t top = gcry_mpi_new(0);
        gcry_mpi_sub_ui(top, prime_, 1);
        // Accepts 2 up to prime - 2. With 0, 1 or prime - 1 the shared secret could only be 0, 1
        // or prime - 1, whatever the private exponent is.
        const bool inGroup = gcry_mpi_cmp_ui(theirs, 1) > 0 && gcry_mpi_cmp(theirs, top) < 0;
        gcry_mpi_release(top);
        if (!inGroup) {
            gcry_mpi_release(theirs);
            return false;
        }
        gcry_mpi_t shared = gcry_mpi_new(0);
        gcry_mpi_powm(shared, theirs, private_, prime_);
        gcry_mpi_release(theirs);
        // Both sides must derive the key from the same 128 bytes, so a shorter number is padded
        // here too.
        QByteArray secret = padded(shared);
        gcry_mpi_release(shared);
        // HKDF with an empty salt and info: extract, then the first block of expand.
        const QByteArray salt(32, '\0');
        QByteArray extracted = hmac(salt, secret);
        QByteArray expanded = hmac(extracted, QByteArray(1, '\x01'));
        // One HMAC-SHA256 block has 32 bytes and the AES-128 key takes the first 16, so no second
        // block of expand is needed.
        std::copy_n(expanded.constData(), key_.size(), key_.begin());
        wipe(secret);
        wipe(extracted);
        wipe(expanded);
        // Until this is set, crypt refuses to work, so nothing is encrypted under the initial
        // all-zero key.
        agreed_ = true;
        return true;
    }

    // (initialisation vector, cipher text)
    std::optional<std::pair<QByteArray, QByteArray>> encrypt(const QByteArray& plain) const
    {
        QByteArray iv(16, '\0');
        // Each secret gets a fresh vector, which must travel with the cipher text because
        // decrypting needs it.
        gcry_create_nonce(iv.data(), std::size_t(iv.size()));
        // The padding is 1 to 16 bytes, each holding the padding's length. 5 bytes of text get 11
        // bytes of value 11; 32 bytes get a whole extra block of 16, so there is always padding to
        // remove.
        const char pad = char(16 - plain.size() % 16);
        QByteArray data = plain + QByteArray(pad, pad);
        if (!crypt(iv, data, true)) {
            // crypt works in place, so after a failure the buffer may still hold the plain text.
            wipe(data);
            return std::nullopt;
        }
        return std::pair{iv, data};
    }

    // Takes the data by value because crypt overwrites it in place.
    std::optional<QByteArray> decrypt(const QByteArray& iv, QByteArray data) const
    {
        // The lengths are checked before crypt runs: CBC without padding support needs whole
        // 16-byte blocks, and the padding check below needs at least one byte.
        if (iv.size() != 16 || data.isEmpty() || data.size() % 16 != 0 || !crypt(iv, data, false))
            return std::nullopt;
        // Read as unsigned, so a byte above 127 becomes a large number and fails the range check.
        const int pad = static_cast<unsigned char>(data.back());
        bool valid = pad >= 1 && pad <= 16;
        // Compares from the end backwards: with a last byte of 3, the last three bytes must all be
        // 3.
        for (int i = 0; valid && i < pad; ++i)
            valid = static_cast<unsigned char>(data.at(data.size() - 1 - i)) == pad;
        if (!valid) {
            wipe(data);
            return std::nullopt;
        }
        // A lone block of padding leaves an empty array, which is a valid empty secret and not a
        // failure.
        data.chop(pad);
        return data;
    }

private:
    // Writes a number as exactly 128 big-endian bytes. A number too long for that gives an empty
    // array.
    static QByteArray padded(gcry_mpi_t value)
    {
        std::array<unsigned char, kPrimeBytes> bytes{};
        std::size_t written = 0;
        if (gcry_mpi_print(GCRYMPI_FMT_USG, bytes.data(), bytes.size(), &written, value) != 0)
            return {};
        // Leading zeros keep the group's length, which the key derivation reads.
        QByteArray out(kPrimeBytes, '\0');
        // The number is right-aligned: 127 bytes written start at offset 1, after a single zero.
        std::copy_n(bytes.data(), written, out.data() + (kPrimeBytes - int(written)));
        bytes.fill(0);
        return out;
    }

    static QByteArray hmac(const QByteArray& key, const QByteArray& data)
    {
        gcry_md_hd_t digest = nullptr;
        if (gcry_md_open(&digest, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0)
            return {};
        gcry_md_setkey(digest, key.constData(), std::size_t(key.size()));
        gcry_md_write(digest, data.constData(), std::size_t(data.size()));
        // gcry_md_read points into the digest handle, so the 32 bytes are copied before the handle
        // is closed.
        const QByteArray out(reinterpret_cast<const char*>(gcry_md_read(digest, GCRY_MD_SHA256)), 32);
        gcry_md_close(digest);
        return out;
    }

    // Runs AES-128-CBC over the data in place, in either direction. The caller provides whole
    // blocks, since padding is added and removed outside.
    bool crypt(const QByteArray& iv, QByteArray& data, bool encrypting) const
    {
        if (!agreed_)
            return false;
        gcry_cipher_hd_t cipher = nullptr;
        if (gcry_cipher_open(&cipher, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0)
            return false;
        bool done = gcry_cipher_setkey(cipher, key_.data(), key_.size()) == 0
                    && gcry_cipher_setiv(cipher, iv.constData(), std::size_t(iv.size())) == 0;
        if (done) {
            // data() detaches, so other arrays sharing this buffer keep their content.
            auto* bytes = reinterpret_cast<unsigned char*>(data.data());
            const auto size = std::size_t(data.size());
            // A null input of length 0 tells libgcrypt to read from the output buffer itself.
            done = (encrypting ? gcry_cipher_encrypt(cipher, bytes, size, nullptr, 0)
                               : gcry_cipher_decrypt(cipher, bytes, size, nullptr, 0))
                   == 0;
        }
        gcry_cipher_close(cipher);
        return done;
    }

    gcry_mpi_t prime_ = nullptr;
    // Stays in this object; only the public half is sent to the service.
    gcry_mpi_t private_ = nullptr;
    gcry_mpi_t public_ = nullptr;
    std::array<unsigned char, 16> key_{};
    bool agreed_ = false;
};

// A transfer session with the service, closed when it goes. Encrypted where the service offers it;
// otherwise the secret crosses the session bus as it is, which only the user's own processes can read.
class TransferSession {
public:
    // A factory, because a constructor cannot await the service. Gives null when no session could
    // be agreed on.
    static QCoro::Task<std::unique_ptr<TransferSession>> open()
    {
        auto session = std::unique_ptr<TransferSession>(new TransferSession);
        session->key_ = std::make_unique<TransferKey>();
        const QDBusMessage encrypted = co_await call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                                                     QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7"),
                                                     QDBusVariant(session->key_->publicKey()));
        if (!failed(encrypted)) {
            const QByteArray theirs = argumentAt<QDBusVariant>(encrypted, 0).variant().toByteArray();
            // Stored before the key agreement is checked, so that the destructor also closes a
            // session whose agreement failed.
            session->path_ = argumentAt<QDBusObjectPath>(encrypted, 1);
            if (!session->key_->agree(theirs))
                co_return std::unique_ptr<TransferSession>();
            co_return session;
        }
        // Only the service's statement that it lacks the algorithm leads to the plain session. Any
        // other error ends here, so a passing fault does not turn encryption off.
        if (encrypted.errorName() != u"org.freedesktop.DBus.Error.NotSupported")
            co_return std::unique_ptr<TransferSession>();
        // A missing key is what marks the session as plain for seal and open.
        session->key_.reset();
        const QDBusMessage plain = co_await call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                                                 QStringLiteral("plain"), QDBusVariant(QString()));
        if (failed(plain))
            co_return std::unique_ptr<TransferSession>();
        session->path_ = argumentAt<QDBusObjectPath>(plain, 1);
        co_return session;
    }

    ~TransferSession()
    {
        // The path is still empty when OpenSession did not succeed, and then there is nothing to
        // close.
        if (!path_.path().isEmpty()) {
            QDBusMessage close = QDBusMessage::createMethodCall(
                kService, path_.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"));
            // Sent without waiting for a reply, since a destructor cannot await one.
            QDBusConnection::sessionBus().send(close);
        }
    }

    std::optional<WireSecret> seal(const QByteArray& value) const
    {
        // Starts out as the plain form; with a key, the vector and the cipher text replace the
        // empty parameters and the value.
        WireSecret secret{path_, {}, value, QStringLiteral("text/plain")};
        if (key_) {
            auto sealed = key_->encrypt(value);
            if (!sealed)
                return std::nullopt;
            secret.parameters = sealed->first;
            secret.value = sealed->second;
        }
        return secret;
    }

    std::optional<QByteArray> open(const WireSecret& secret) const
    {
        if (!key_)
            return secret.value;
        return key_->decrypt(secret.parameters, secret.value);
    }

    const QDBusObjectPath& path() const { return path_; }

private:
    TransferSession() = default;
    QDBusObjectPath path_;
    std::unique_ptr<TransferKey> key_;
};

QCoro::Task<std::optional<QByteArray>> secretOf(QDBusObjectPath item)
{
    // The session stays open until the reply has been decoded, because the service encodes the
    // secret for this session and its key.
    const auto session = co_await TransferSession::open();
    if (!session)
        co_return std::nullopt;
    const QDBusMessage reply = co_await call(item.path(), kItemInterface, QStringLiteral("GetSecret"), session->path());
    if (failed(reply))
        co_return std::nullopt;
    co_return session->open(argumentAt<WireSecret>(reply, 0));
}

QCoro::Task<bool> deleteItem(QDBusObjectPath item)
{
    const QDBusMessage reply = co_await call(item.path(), kItemInterface, QStringLiteral("Delete"));
    if (failed(reply))
        co_return false;
    // The service may ask the user before deleting; a dismissed prompt means the item was not
    // deleted.
    co_return co_await runPrompt(argumentAt<QDBusObjectPath>(reply, 0));
}

// The default collection, made (with the user's consent) where there is none, and unlocked.
QCoro::Task<std::optional<QDBusObjectPath>> defaultCollection()
{
    const QDBusMessage alias =
        co_await call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), QStringLiteral("default"));
    if (failed(alias))
        co_return std::nullopt;
    QDBusObjectPath collection = argumentAt<QDBusObjectPath>(alias, 0);
    // Either path means that the "default" alias points to no collection.
    if (collection.path() == kNoObject || collection.path().isEmpty()) {
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Login"));
        const QDBusMessage made = co_await call(kServicePath, kServiceInterface, QStringLiteral("CreateCollection"),
                                                properties, QStringLiteral("default"));
        if (failed(made))
            co_return std::nullopt;
        collection = argumentAt<QDBusObjectPath>(made, 0);
        // The service returns either the new collection, or "/" together with a prompt as the
        // second argument.
        if (collection.path() == kNoObject) {
            // Made through a prompt: its answer names the collection; the alias then finds it.
            if (!co_await runPrompt(argumentAt<QDBusObjectPath>(made, 1)))
                co_return std::nullopt;
            const QDBusMessage again =
                co_await call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"), QStringLiteral("default"));
            if (failed(again))
                co_return std::nullopt;
            collection = argumentAt<QDBusObjectPath>(again, 0);
            if (collection.path() == kNoObject)
                co_return std::nullopt;
        }
    }
    QList<QDBusObjectPath> locked;
    locked << collection;
    // Run in every case: for a collection that is already open, the service answers without a
    // prompt.
    if (!co_await unlock(locked))
        co_return std::nullopt;
    co_return collection;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain() : turns_(std::make_shared<Turns>())
{
    registerTypes();
}

SecretServiceKeychain::~SecretServiceKeychain() = default;

QCoro::Task<Keychain::ReadResult> SecretServiceKeychain::read(QString service, QString account)
{
    // Declared first and so destroyed last: the next call starts only after this one's session and
    // results are gone. The parameters are taken by value because the coroutine may outlive the
    // caller's strings.
    Turn turn(turns_);
    co_await turn.wait();
    // Text items first, then those whose data went in as Base64, as Qt's keychain library reads them.
    const std::array<QString, 2> types{kPlain, kBase64};
    for (const QString& type : types) {
        Attributes attributes = attributesOf(service, account);
        attributes.insert(QStringLiteral("type"), type);
        const auto items = co_await search(attributes);
        // A search that could not be made is a failure and not notFound, so the caller does not
        // mistake a locked keyring for a missing item.
        if (!items)
            co_return ReadResult{Status::failure, {}};
        if (items->isEmpty())
            continue;
        // Only the first match is read if several items share the attributes.
        auto secret = co_await secretOf(items->front());
        if (!secret)
            co_return ReadResult{Status::failure, {}};
        if (type == kPlain)
            co_return ReadResult{Status::success, *secret};
        QByteArray data = QByteArray::fromBase64(*secret);
        wipe(*secret);
        co_return ReadResult{Status::success, data};
    }
    // Reached only when both searches worked and neither found an item.
    co_return ReadResult{Status::notFound, {}};
}

QCoro::Task<Keychain::Status> SecretServiceKeychain::write(QString service, QString account, QByteArray data)
{
    Turn turn(turns_);
    co_await turn.wait();
    // Comes before the secret is encoded, so a refused unlock ends the call with nothing sent.
    const auto collection = co_await defaultCollection();
    if (!collection)
        co_return Status::failure;
    const auto session = co_await TransferSession::open();
    if (!session)
        co_return Status::failure;
    // Stored as Base64 and marked as such below, so read knows to decode it: "abc" goes in as
    // "YWJj".
    QByteArray text = data.toBase64();
    const auto secret = session->seal(text);
    wipe(text);
    if (!secret)
        co_return Status::failure;
    Attributes attributes = attributesOf(service, account);
    attributes.insert(QStringLiteral("type"), kBase64);
    attributes.insert(QStringLiteral("xdg:schema"), kSchema);
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"),
                      QStringLiteral("%1: %2").arg(service, account));
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes));
    // The final true asks the service to replace an item with the same attributes, which keeps
    // repeated writes from piling up items.
    const QDBusMessage made = co_await call(collection->path(), QStringLiteral("org.freedesktop.Secret.Collection"),
                                            QStringLiteral("CreateItem"), properties, *secret, true);
    // The second argument of the reply is a prompt; the item counts as stored only once that has
    // been accepted or was not needed.
    if (failed(made) || !co_await runPrompt(argumentAt<QDBusObjectPath>(made, 1)))
        co_return Status::failure;
    // A text item of the same name would be read before this one: it goes, now that this is stored.
    Attributes textItem = attributesOf(service, account);
    textItem.insert(QStringLiteral("type"), kPlain);
    if (const auto stale = co_await search(textItem)) {
        for (const QDBusObjectPath& item : *stale)
            co_await deleteItem(item);
    }
    co_return Status::success;
}

QCoro::Task<Keychain::Status> SecretServiceKeychain::remove(QString service, QString account)
{
    Turn turn(turns_);
    co_await turn.wait();
    // Searched without a type, so text and Base64 items of this name are both removed.
    const auto items = co_await search(attributesOf(service, account));
    if (!items)
        co_return Status::failure;
    if (items->isEmpty())
        co_return Status::notFound;
    for (const QDBusObjectPath& item : *items) {
        // Stops at the first refusal; items deleted before it stay deleted.
        if (!co_await deleteItem(item))
            co_return Status::failure;
    }
    co_return Status::success;
}

Keychain& Keychain::system()
{
    // One instance for all callers, so they also share one order of turns.
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace tessary

#include "SecretServiceKeychain.moc"
