/*
 * Keeps one address book and one sync store for the whole process, each made on first use and
 * never deleted. Both take their settings at that moment, so install() has to come before anything
 * that reaches sync() or addressBook(). A change in the address book runs a pass of the store, and
 * so does binding an account.
 */
#include "Tessary/features/contacts/PhoneContactsFeature.h"

#include "Tessary/api/PhoneContactsAPI.h"
#include "Tessary/features/contacts/PhoneContactsScreens.h"
#include "Tessary/features/contacts/ui/PhoneContactsChooser.h"
#include "Tessary/features/contacts/ui/PhoneContactsView.h"
#include "Tessary/platform/contacts/DesktopAddressBook.h"
#include "TessaryCore/contacts/PhoneContactSync.h"

#include <QApplication>
#include <QSettings>

namespace tessary::PhoneContactsFeature {

namespace {

QSettings*& defaultsSlot()
{
    static QSettings* defaults = nullptr;
    return defaults;
}

QSettings& defaults()
{
    // Without an earlier install(), the application's default QSettings are used and kept from
    // then on.
    if (!defaultsSlot())
        defaultsSlot() = new QSettings;
    return *defaultsSlot();
}

PhoneContactSync*& storeSlot()
{
    static PhoneContactSync* store = nullptr;
    return store;
}

} // namespace

void install(QSettings& settings)
{
    defaultsSlot() = &settings;
}

DesktopAddressBook& addressBook()
{
    static DesktopAddressBook* book = [] {
        auto* made = new DesktopAddressBook(defaults());
        // The chooser stands over the window the user is in.
        made->setChooser([]() -> QCoro::Task<std::optional<AddressBookChoice>> {
            return PhoneContactsChooser::ask(QApplication::activeWindow());
        });
        return made;
    }();
    return *book;
}

PhoneContactSync& sync()
{
    if (!storeSlot()) {
        DesktopAddressBook& book = addressBook();
        // The book is passed twice because it fills two of the store's roles.
        auto* store = new PhoneContactSync(PhoneContactsAPI::shared(), book, book, defaults());
        storeSlot() = store;
        QObject::connect(&book, &AddressBookProvider::changed, store, [store] { store->sync(); });
    }
    return *storeSlot();
}

bool started()
{
    return storeSlot() != nullptr;
}

void bind(const std::optional<QString>& token, const std::optional<QUuid>& userID)
{
    // Signed out with no store, nothing is made. With a store, a missing token is still passed on,
    // so that signing out reaches it.
    if (!started() && !token)
        return;
    // The account is configured before the pass, which would otherwise run for the previous one.
    PhoneContactSync& store = sync();
    store.configure(token, userID);
    store.sync();
}

void syncNow()
{
    if (started())
        sync().sync();
}

QWidget* screen(std::function<QString()> assistantName, QWidget* parent)
{
    return ContactsConnectionScreen::view(sync(), addressBook(), std::move(assistantName), parent);
}

void watch(QObject* context, std::function<void()> changed)
{
    // Watching makes the store if there is none yet, so started() is true afterwards. The
    // connection ends when `context` is destroyed.
    QObject::connect(&sync(), &PhoneContactSync::changed, context, [changed = std::move(changed)] { changed(); });
}

} // namespace tessary::PhoneContactsFeature
