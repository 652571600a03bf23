/*
 * Joins the contacts list, a contact's page and the editor to their stores. A page owns its screen
 * and the screen holds the store, so a user action goes from the page through the screen to the
 * store. In the list, a call that may change what should be read sets the store first and then
 * calls runKeyed, because readKey and hasRead answer from the store. Pages and editors opened from
 * a screen report back through callbacks that hold a QPointer, since the opener may be gone by
 * then.
 */
#include "Tessary/features/contacts/ContactsScreens.h"

#include "Tessary/features/contacts/ui/NativeContactDetailView.h"
#include "Tessary/features/contacts/ui/NativeContactEditor.h"
#include "Tessary/features/contacts/ui/NativeContactsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/contacts/ContactEditorStore.h"

#include <memory>

namespace tessary {

// ---- the list ----

ContactsScreen::ContactsScreen(ContactsServices services, QString token,
                               std::optional<NativeContactSource> initialSource,
                               std::function<void(NativeContactSource)> onManage, qint64 externalRefresh)
    : services_(std::move(services)), onManage_(std::move(onManage)),
      store_(*services_.client, services_.clock ? *services_.clock : Clock::system(), std::move(token), initialSource,
             externalRefresh)
{
    // services_ is declared before store_, so it is already filled when the store's initialiser
    // takes the client and the clock from it. The client is dereferenced there and must not be
    // null, while a null clock is replaced by the system's. Besides the token fixed at
    // construction, the store gets the function that supplies the current one.
    store_.setCurrentToken(services_.token);
}

// The screen is made without an owner and handed to pageOf, so callers hold the page and never
// delete the screen themselves.
NativeContactsView* ContactsScreen::page(ContactsServices services, QString token,
                                         std::optional<NativeContactSource> initialSource,
                                         std::function<void(NativeContactSource)> onManage, qint64 externalRefresh)
{
    return pageOf<NativeContactsView>(
        new ContactsScreen(std::move(services), std::move(token), initialSource, std::move(onManage), externalRefresh));
}

MiniAppPageStack* ContactsScreen::miniApp(ContactsServices services, QString token,
                                          std::optional<NativeContactSource> initialSource,
                                          std::function<void(NativeContactSource)> onManage, qint64 externalRefresh,
                                          QWidget* parent)
{
    auto* stack = new MiniAppPageStack(
        page(std::move(services), std::move(token), initialSource, std::move(onManage), externalRefresh), parent);
    // The stack is named after the source the list starts with; a later choose() does not rename
    // it.
    stack->setAccessibleName(NativeContactsView::title(initialSource));
    return stack;
}

void ContactsScreen::search(const QString& text)
{
    // The text must reach the store before runKeyed, since readKey() returns the store's key; in
    // the other order the run would still see the key of the previous search.
    store_.setSearch(text);
    runKeyed();
}

void ContactsScreen::choose(NativeContactSource source)
{
    store_.setSource(source);
    runKeyed();
}

void ContactsScreen::setExternalRefresh(qint64 value)
{
    store_.setExternalRefresh(value);
    runKeyed();
}

void ContactsScreen::more()
{
    store_.loadMore();
}

void ContactsScreen::retry()
{
    store_.retry();
}

void ContactsScreen::manage(NativeContactSource source)
{
    if (onManage_)
        onManage_(source);
}

void ContactsScreen::pushContact(NativeContactDetailView* detail)
{
    // The stack is looked up at the time of the push, because a list built with page() alone may
    // stand in none. The detail page was made without a parent, so when nothing takes it, it is
    // deleted here or it would leak.
    if (MiniAppPageStack* stack = MiniAppPageStack::of(MiniAppScreen::page()))
        stack->push(detail, detail->screen().store().title());
    else
        delete detail;
}

void ContactsScreen::openContact(const NativeContact& contact)
{
    // The callbacks run long after this call has returned, so they keep a copy of the contact and
    // not the caller's reference, which may point into a list that a reload replaces.
    const NativeContact row = contact;
    // The contact's page can report after the list is destroyed; the QPointer is then null and the
    // report is dropped.
    QPointer<ContactsScreen> list(this);
    // Only the first two actions are filled: a changed contact reloads the list, and lost access
    // is passed on with the row it concerns. The closing action and the token stay empty, as
    // ContactScreen supplies its own.
    ContactStore::Actions actions{[list] {
                                      if (!list)
                                          return;
                                      list->store_.reload();
                                      list->runKeyed();
                                  },
                                  [list, row](std::exception_ptr error) {
                                      if (list)
                                          list->store_.accessLost(row, error);
                                  },
                                  {},
                                  {}};
    pushContact(ContactScreen::page(services_, contact.source, contact.id, store_.token(), std::move(actions)));
}

void ContactsScreen::openOwnCard()
{
    // The card is asked for by the fixed id "me" in the quibb source. No actions are passed, so a
    // change made on this page does not reload the list.
    pushContact(ContactScreen::page(services_, NativeContactSource::quibb, QStringLiteral("me"), store_.token()));
}

void ContactsScreen::openNewContact()
{
    QPointer<ContactsScreen> list(this);
    // std::nullopt makes this the editor of a new contact. It stands over the page's window, or
    // has no parent when the screen has no page.
    auto* editor = ContactEditorScreen::open(
        services_, store_.token(), std::nullopt,
        [list](const NativeContact&) {
            if (list)
                list->saved();
        },
        MiniAppScreen::page() ? MiniAppScreen::page()->window() : nullptr);
    editor->open();
}

void ContactsScreen::saved()
{
    // The store is told of the save first, so that the run after it works with the source and key
    // the store holds from then on.
    store_.contactSaved();
    runKeyed();
}

QString ContactsScreen::readKey() const
{
    return store_.loadKey();
}

bool ContactsScreen::hasRead(const QString& key) const
{
    // Both parts are needed: a page on hand may belong to an earlier search, and a completed key
    // is no use without a page to show.
    return store_.hasPage() && store_.lastCompletedLoadKey() == key;
}

void ContactsScreen::read(bool again, CancellationToken cancel)
{
    // A repeated read takes the same reload and runKeyed steps as a changed contact and leaves
    // `cancel` unused; only the keyed load below is tied to the token.
    if (again) {
        store_.reload();
        runKeyed();
        return;
    }
    store_.keyedLoad(std::move(cancel));
}

// ---- a contact ----

ContactScreen::ContactScreen(ContactsServices services, NativeContactSource source, QString id, QString token,
                             ContactStore::Actions actions)
    : services_(std::move(services)),
      store_(*services_.client, source, std::move(id), std::move(token),
             ContactStore::Actions{std::move(actions.onChanged), std::move(actions.onAccessLost),
                                   [this] {
                                       // Closing pops the stack that this screen's page stands in,
                                       // and does nothing outside a stack. The caller's own
                                       // closing action and token in `actions` are not used; only
                                       // its first two are taken over.
                                       if (MiniAppPageStack* stack = MiniAppPageStack::of(MiniAppScreen::page()))
                                           stack->pop();
                                   },
                                   services_.token})
{
}

NativeContactDetailView* ContactScreen::page(ContactsServices services, NativeContactSource source, QString id,
                                             QString token, ContactStore::Actions actions)
{
    return pageOf<NativeContactDetailView>(
        new ContactScreen(std::move(services), source, std::move(id), std::move(token), std::move(actions)));
}

void ContactScreen::retry()
{
    store_.load();
}

void ContactScreen::ask()
{
    // Nothing happens when the store has no handoff to give or when no onAsk handler was supplied.
    if (const auto handoff = store_.handoff(); handoff && services_.onAsk)
        services_.onAsk(*handoff);
}

void ContactScreen::edit(QWidget* window)
{
    // Until the contact has been read there is nothing to edit, and going on would dereference an
    // empty optional.
    if (!store_.contact())
        return;
    QPointer<ContactScreen> detail(this);
    auto* editor = ContactEditorScreen::open(
        services_, store_.token(), *store_.contact(),
        [detail](const NativeContact& saved) {
            // The saved record goes straight into this page's store; should the page have closed
            // while the editor was open, it is dropped.
            if (detail)
                detail->store_.saved(saved);
        },
        window);
    editor->open();
}

void ContactScreen::remove()
{
    store_.deleteContact();
}

QString ContactScreen::readKey() const
{
    return store_.loadKey();
}

// An error counts as an answer too, so a failed contact is not read again just because its page
// returns; retry() does that. A key other than the store's current one is never taken as read.
bool ContactScreen::hasRead(const QString& key) const
{
    // Once answered, the page keeps what it shows when it comes back; a read cut off before its
    // answer is read again.
    return key == store_.loadKey() && (store_.contact() || store_.error());
}

void ContactScreen::read(bool again, CancellationToken cancel)
{
    // Only the first read is given the page's cancellation token; a repeated one takes the same
    // path as retry(), without it.
    if (again)
        store_.load();
    else
        store_.start(std::move(cancel));
}

// ---- the editor ----

NativeContactEditor* ContactEditorScreen::open(const ContactsServices& services, QString token,
                                               std::optional<NativeContact> existing,
                                               std::function<void(const NativeContact&)> onSaved, QWidget* parent)
{
    // The store and the editor need each other: the editor is built on the store, while the
    // store's closing action must dismiss the editor. The shared cell is captured empty and filled
    // once the editor exists; its QPointer turns null when the editor is destroyed, so a late
    // close does nothing.
    auto shown = std::make_shared<QPointer<NativeContactEditor>>();
    auto* store = new ContactEditorStore(*services.client, std::move(token), std::move(existing),
                                         ContactEditorStore::Actions{services.token, std::move(onSaved), [shown] {
                                                                         if (*shown)
                                                                             (*shown)->dismiss();
                                                                     }});
    auto* editor = new NativeContactEditor(*store, parent);
    // The editor now owns the store. Qt deletes children in the base QObject destructor, so the
    // store outlives the editor's own destructor and the reference the editor was built with holds
    // until then.
    store->setParent(editor);
    *shown = editor;
    // The editor is returned unopened; the caller still has to call open() on it.
    return editor;
}

} // namespace tessary
