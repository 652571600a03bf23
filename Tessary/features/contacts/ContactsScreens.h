#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/contacts/ContactStore.h"
#include "TessaryCore/contacts/ContactsStore.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/net/ContactsClient.h"

#include <QObject>

#include <functional>
#include <optional>

namespace tessary {

class MiniAppPageStack;
class NativeContactDetailView;
class NativeContactEditor;
class NativeContactsView;

// What the contacts screens are built with.
struct ContactsServices {
    ContactsClient* client = nullptr;
    std::function<std::optional<QString>()> token;
    std::function<void(const QuibbHandoff&)> onAsk;
    QString assistantName;
    // The list's debounce runs on it; the system's when none.
    Clock* clock = nullptr;
};

// The contacts list outside its widgets: it owns the store, reads the first page when the list shows
// for a key it has not answered, reads further pages as the list asks, and opens a contact's page over
// the list and the editor over the window. The page owns its screen.
class ContactsScreen : public MiniAppScreen {
    Q_OBJECT
public:
    ContactsScreen(ContactsServices services, QString token, std::optional<NativeContactSource> initialSource,
                   std::function<void(NativeContactSource)> onManage, qint64 externalRefresh);
    // The list's page; it takes the screen.
    static NativeContactsView* page(ContactsServices services, QString token,
                                    std::optional<NativeContactSource> initialSource,
                                    std::function<void(NativeContactSource)> onManage, qint64 externalRefresh);
    // The contacts mini app: the list as the first page of a page stack.
    static MiniAppPageStack* miniApp(ContactsServices services, QString token,
                                     std::optional<NativeContactSource> initialSource,
                                     std::function<void(NativeContactSource)> onManage, qint64 externalRefresh,
                                     QWidget* parent = nullptr);

    const ContactsServices& services() const { return services_; }
    ContactsStore& store() { return store_; }
    const ContactsStore& store() const { return store_; }

    void search(const QString& text);
    void choose(NativeContactSource source);
    void setExternalRefresh(qint64 value);
    // The next page, once the list is scrolled to its end.
    void more();
    void retry();
    void manage(NativeContactSource source);
    // The contact on a page over the list.
    void openContact(const NativeContact& contact);
    // The user's own card on a page over the list.
    void openOwnCard();
    void openNewContact();
    // A new contact was saved: a list that picks its source shows the saved ones, read again.
    void saved();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

private:
    // A contact's page over the list, under the contact's name.
    void pushContact(NativeContactDetailView* detail);

    ContactsServices services_;
    std::function<void(NativeContactSource)> onManage_;
    ContactsStore store_;
};

// One contact's page outside its widgets: the contact is read the first time its page shows (and
// again when a read was cut off before it answered), read again on "Try again", edited in the editor
// and deleted after the confirmation.
class ContactScreen : public MiniAppScreen {
    Q_OBJECT
public:
    ContactScreen(ContactsServices services, NativeContactSource source, QString id, QString token,
                  ContactStore::Actions actions);
    // The contact's page; it takes the screen.
    static NativeContactDetailView* page(ContactsServices services, NativeContactSource source, QString id,
                                         QString token, ContactStore::Actions actions = {});

    const ContactsServices& services() const { return services_; }
    ContactStore& store() { return store_; }
    const ContactStore& store() const { return store_; }

    void retry();
    void ask();
    // The shown contact in the editor, over `window`.
    void edit(QWidget* window);
    void remove();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

private:
    ContactsServices services_;
    ContactStore store_;
};

namespace ContactEditorScreen {

// The editor of a new contact (`existing` none) or of a saved one, with its store; it closes itself
// once saved or dismissed.
NativeContactEditor* open(const ContactsServices& services, QString token, std::optional<NativeContact> existing,
                          std::function<void(const NativeContact&)> onSaved, QWidget* parent = nullptr);

} // namespace ContactEditorScreen

} // namespace tessary
