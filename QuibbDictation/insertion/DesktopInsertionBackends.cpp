/*
 * Reaches the desktop in two ways: through AT-SPI it finds the focused element and reads or edits
 * its text, and through the Qt clipboard and XTest it pastes. On the accessibility side focus() or
 * lastFocus() has to come first, because both end in describe(), which keeps the element that
 * selection(), text(), editable() and replace() look up through find(). Focus events keep two more
 * references up to date, so the programs' trees are walked only when no event gives a usable
 * element. On the clipboard side write() and restore() raise a counter that other programs'
 * changes raise too.
 */
#include "QuibbDictation/insertion/DesktopInsertionBackends.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMimeData>

// glib names a struct member "signals", which Qt's keywords would rewrite.
#undef signals
#include <atspi/atspi.h>
#define signals Q_SIGNALS

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

#include <unistd.h>

namespace tessary {

namespace {

constexpr int callTimeoutMS = 300;
// Nodes one focus() walk may visit, shared by the programs and windows it looks at rather than
// granted to each.
constexpr int searchLimit = 4000;

bool hasState(AtspiAccessible* element, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(element);
    if (!set)
        return false;
    const bool contains = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return contains;
}

// Depth-first search for the element with the focus, within a bounded number of nodes.
AtspiAccessible* focusedBelow(AtspiAccessible* root, int& budget)
{
    // The budget is one counter passed by reference, so siblings and later windows go on from what
    // is left. With 1 left, this node takes it to 0 and is still tested; its first child takes it
    // to -1 and returns at once, which also ends the loop below.
    if (--budget < 0)
        return nullptr;
    // A match goes back with an extra reference, because each level above drops its own reference
    // to the child as the search returns.
    if (hasState(root, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(root));
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(root, &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    for (int i = 0; i < count && budget >= 0; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        if (!child)
            continue;
        AtspiAccessible* found = focusedBelow(child, budget);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

QString busName(AtspiAccessible* element)
{
    const AtspiObject* object = ATSPI_OBJECT(element);
    return object->app ? QString::fromUtf8(object->app->bus_name) : QString();
}

// AT-SPI counts characters (code points); the policy counts UTF-16 units.
qint64 utf16Offset(const QString& text, qint64 codePoints)
{
    // For the text a, an emoji of two units, b: offset 2 gives 1 + 2 = 3 units. An offset past the
    // end stops at text.size(), and a lone high surrogate at the end counts as one unit, so the
    // index stays inside the text.
    qint64 units = 0;
    for (qint64 seen = 0; seen < codePoints && units < text.size(); ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}

// A reference of its own in `slot`, in place of the one it held.
void holdReference(AtspiAccessible*& slot, AtspiAccessible* element)
{
    // Taken before the old reference is dropped: when both are the same element, the other order
    // could free it in between.
    g_object_ref(element);
    if (slot)
        g_object_unref(slot);
    slot = element;
}

QDBusInterface statusInterface()
{
    return QDBusInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
{
    const int result = atspi_init();
    // atspi_init answers 0 on success and 1 when it had been initialised already. With another
    // answer ready_ stays false, and focus(), lastFocus() and trusted() give up before they touch
    // AT-SPI.
    ready_ = result == 0 || result == 1;
    if (!ready_)
        return;
    atspi_set_timeout(callTimeoutMS, callTimeoutMS);
    // The focus as the session announces it: no walk of every program's tree on each take.
    listener_ = atspi_event_listener_new(
        [](AtspiEvent* event, void* self) {
            // detail1 is 1 when the state was gained and 0 when it was lost, so losing the focus
            // leaves the last element in place.
            if (event->source && event->detail1 == 1)
                static_cast<AtspiAccessibility*>(self)->focused(event->source);
            g_boxed_free(ATSPI_TYPE_EVENT, event);
        },
        this, nullptr);
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener_, "object:state-changed:focused", &error)) {
        g_clear_error(&error);
        g_object_unref(listener_);
        listener_ = nullptr;
    }
    // Where the focus is already: no event tells of a focus set before we started.
    focus();
}

AtspiAccessibility::~AtspiAccessibility()
{
    // Deregistered before anything is released, because the callback holds a bare pointer to this
    // object.
    if (listener_) {
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        g_object_unref(listener_);
    }
    if (evented_)
        g_object_unref(evented_);
    if (last_)
        g_object_unref(last_);
    if (lastFocused_)
        g_object_unref(lastFocused_);
}

void AtspiAccessibility::focused(AtspiAccessible* element)
{
    // Both slots follow an event, but only lastFocused_ also follows what the walk in focus()
    // finds.
    holdReference(evented_, element);
    holdReference(lastFocused_, element);
}

bool AtspiAccessibility::trusted()
{
    if (!ready_)
        return false;
    QDBusInterface status = statusInterface();
    status.setTimeout(callTimeoutMS);
    // Only a valid answer of false counts as off; without a valid answer the desktop call below
    // decides.
    const QDBusReply<QDBusVariant> enabled =
        status.call(QStringLiteral("Get"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"));
    // Sessions started with accessibility forced on have no switch to read.
    if (enabled.isValid() && !enabled.value().variant().toBool()
        && !qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return false;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return false;
    GError* error = nullptr;
    // The count itself is not used; the call only shows whether the bus answers.
    atspi_accessible_get_child_count(desktop, &error);
    g_object_unref(desktop);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

void AtspiAccessibility::requestTrust()
{
    QDBusInterface status = statusInterface();
    status.setTimeout(callTimeoutMS);
    status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                QVariant::fromValue(QDBusVariant(true)));
}

void AtspiAccessibility::remember(AtspiAccessible* element)
{
    // Takes over the caller's reference without adding one. Given the element already held, the
    // caller's reference replaces the old one, so the element stays alive.
    if (last_)
        g_object_unref(last_);
    last_ = element;
}

std::optional<AccessibleFocus> AtspiAccessibility::focus()
{
    if (!ready_)
        return std::nullopt;
    // The last focus event's element, while it keeps the focus and is not ours.
    if (evented_ && hasState(evented_, ATSPI_STATE_FOCUSED)) {
        GError* pidError = nullptr;
        const guint pid = atspi_accessible_get_process_id(evented_, &pidError);
        // describe() keeps the reference it is given, so it gets a new one and evented_ keeps its
        // own.
        if (!pidError && pid != static_cast<guint>(::getpid()))
            return describe(static_cast<AtspiAccessible*>(g_object_ref(evented_)));
        g_clear_error(&pidError);
    }
    // Before any event (the focus was set before we started): the active window's focused element.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return std::nullopt;
    GError* error = nullptr;
    AtspiAccessible* found = nullptr;
    const int apps = atspi_accessible_get_child_count(desktop, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    int budget = searchLimit;
    for (int a = 0; a < apps && !found && budget > 0; ++a) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, &error);
        if (error || !app) {
            g_clear_error(&error);
            continue;
        }
        // Never ask ourselves: our own bridge cannot answer while we wait, and our windows are no target.
        GError* pidError = nullptr;
        const guint pid = atspi_accessible_get_process_id(app, &pidError);
        if (pidError || pid == static_cast<guint>(::getpid())) {
            g_clear_error(&pidError);
            g_object_unref(app);
            continue;
        }
        const int windows = atspi_accessible_get_child_count(app, &error);
        for (int w = 0; !error && w < windows && !found; ++w) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, &error);
            // One window that fails ends the look at this program; the error is cleared below so
            // that the next program starts with an empty slot.
            if (error || !window)
                break;
            if (hasState(window, ATSPI_STATE_ACTIVE))
                found = focusedBelow(window, budget);
            g_object_unref(window);
        }
        // A program that does not answer in time is passed over.
        g_clear_error(&error);
        g_object_unref(app);
    }
    if (error)
        g_error_free(error);
    g_object_unref(desktop);
    if (!found)
        return std::nullopt;
    // lastFocused_ adds a reference of its own; the one from the walk passes to describe().
    holdReference(lastFocused_, found);
    return describe(found);
}

std::optional<AccessibleFocus> AtspiAccessibility::lastFocus()
{
    if (!ready_ || !lastFocused_)
        return std::nullopt;
    // The focus is not checked here: the element may have lost it already, and the caller decides
    // whether that will do.
    return describe(static_cast<AtspiAccessible*>(g_object_ref(lastFocused_)));
}

// Takes over one reference to `found` and hands it to remember(). last_ and lastFocus_ are set
// together here, so that find() can match a description to its element.
std::optional<AccessibleFocus> AtspiAccessibility::describe(AtspiAccessible* found)
{
    AccessibleFocus focus;
    focus.bus = busName(found);
    focus.path = QString::fromUtf8(ATSPI_OBJECT(found)->path);
    GError* pidError = nullptr;
    focus.pid = atspi_accessible_get_process_id(found, &pidError);
    if (pidError) {
        g_error_free(pidError);
        focus.pid = 0;
    }
    GError* roleError = nullptr;
    const AtspiRole role = atspi_accessible_get_role(found, &roleError);
    focus.secure = role == ATSPI_ROLE_PASSWORD_TEXT;
    focus.terminal = role == ATSPI_ROLE_TERMINAL;
    if (roleError) {
        g_error_free(roleError);
        focus.secure = true; // unknown counts as secret
    }
    remember(found);
    lastFocus_ = focus;
    return focus;
}

AtspiAccessible* AtspiAccessibility::find(const AccessibleFocus& element) const
{
    // Only the element described last can be found, compared by bus name and path. An older
    // description gives null, which text() and selection() turn into none and editable() and
    // replace() into false.
    return last_ && lastFocus_ == element ? last_ : nullptr;
}

std::optional<QString> AtspiAccessibility::text(const AccessibleFocus& element)
{
    AtspiAccessible* accessible = find(element);
    AtspiText* iface = accessible ? atspi_accessible_get_text_iface(accessible) : nullptr;
    if (!iface)
        return std::nullopt;
    GError* error = nullptr;
    // From 0 to -1 asks for the whole text. A failed read gives none, while an empty field gives
    // an empty string.
    gchar* raw = atspi_text_get_text(iface, 0, -1, &error);
    g_object_unref(iface);
    if (error) {
        g_error_free(error);
        g_free(raw);
        return std::nullopt;
    }
    const QString value = QString::fromUtf8(raw ? raw : "");
    g_free(raw);
    return value;
}

bool AtspiAccessibility::editable(const AccessibleFocus& element)
{
    AtspiAccessible* accessible = find(element);
    AtspiEditableText* iface = accessible ? atspi_accessible_get_editable_text_iface(accessible) : nullptr;
    if (!iface)
        return false;
    g_object_unref(iface);
    // A read-only field keeps the interface but refuses it.
    return hasState(accessible, ATSPI_STATE_EDITABLE);
}

// Deletes the range and inserts at the same place when the text is ASCII, else writes the whole
// new value. Both need the current value: the first to turn UTF-16 offsets into characters, the
// second to build the result.
bool AtspiAccessibility::replace(const AccessibleFocus& element, DictationInsertionPolicy::Range range,
                                 const QString& text)
{
    AtspiAccessible* accessible = find(element);
    AtspiEditableText* iface = accessible ? atspi_accessible_get_editable_text_iface(accessible) : nullptr;
    const auto value = iface ? this->text(element) : std::nullopt;
    if (!iface || !value) {
        if (iface)
            g_object_unref(iface);
        return false;
    }
    GError* error = nullptr;
    bool done = false;
    // Toolkits read the length of inserted text in their own units (bytes, UTF-16 units or
    // characters): for ASCII they agree. Anything else replaces the whole value.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const auto expected = DictationInsertionPolicy::expectedValue(*value, range, text);
    if (ascii) {
        const QString head = value->left(range.location);
        // UTF-16 units become code points, as AT-SPI counts. In a, two-unit emoji, b, the range at
        // 3 of length 1 has a head of 2 code points, so b is deleted from 2 to 3.
        const int from = static_cast<int>(head.toUcs4().size());
        const int to = from + static_cast<int>(value->mid(range.location, range.length).toUcs4().size());
        done = to == from || atspi_editable_text_delete_text(iface, from, to, &error);
        if (done && !error) {
            const QByteArray bytes = text.toUtf8();
            done =
                atspi_editable_text_insert_text(iface, from, bytes.constData(), static_cast<int>(bytes.size()), &error);
        }
        if (done && !error)
            if (AtspiText* caret = atspi_accessible_get_text_iface(accessible)) {
                GError* caretError = nullptr;
                // The caret goes behind the new text: from 2 with 5 letters inserted gives 7. Its
                // error has a slot of its own, so a field that refuses the caret still counts as
                // replaced.
                atspi_text_set_caret_offset(caret, from + static_cast<int>(text.size()), &caretError);
                g_clear_error(&caretError);
                g_object_unref(caret);
            }
    } else if (expected) {
        done = atspi_editable_text_set_text_contents(iface, expected->toUtf8().constData(), &error);
    }
    g_object_unref(iface);
    if (error) {
        g_error_free(error);
        return false;
    }
    return done;
}

std::optional<DictationInsertionPolicy::Range> AtspiAccessibility::selection(const AccessibleFocus& element)
{
    AtspiAccessible* accessible = find(element);
    AtspiText* iface = accessible ? atspi_accessible_get_text_iface(accessible) : nullptr;
    if (!iface)
        return std::nullopt;
    const auto value = text(element);
    GError* error = nullptr;
    qint64 start = 0;
    qint64 end = 0;
    const int selections = atspi_text_get_n_selections(iface, &error);
    if (!error && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(iface, 0, &error);
        if (range) {
            start = std::min(range->start_offset, range->end_offset);
            end = std::max(range->start_offset, range->end_offset);
            g_free(range);
        }
    } else if (!error) {
        // No selection means a caret, returned as a range of length 0.
        start = end = atspi_text_get_caret_offset(iface, &error);
    }
    g_object_unref(iface);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!value || start < 0)
        return std::nullopt;
    // Start 1 and end 2 around a two-unit emoji after one letter become location 1 and length 3 -
    // 1 = 2.
    const qint64 from = utf16Offset(*value, start);
    return DictationInsertionPolicy::Range{from, utf16Offset(*value, end) - from};
}

QtPaste::QtPaste()
{
    // Only another program's change counts: ours are counted as we make them, and X11 tells of
    // our own ownership later, while we still hold the clipboard.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!writing_ && !QGuiApplication::clipboard()->ownsClipboard())
            ++changes_;
    });
    // Only X11 gets a display connection for XTest. Elsewhere display_ stays null, canPress() is
    // false and key() does nothing.
    if (QGuiApplication::platformName() == u"xcb")
        display_ = XOpenDisplay(nullptr);
}

QtPaste::~QtPaste()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<ClipboardSnapshot> QtPaste::save(qsizetype limit)
{
    // An empty snapshot means there was nothing to keep, and restore() then clears the clipboard;
    // none means the content could not be kept whole.
    ClipboardSnapshot snapshot;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return snapshot;
    qsizetype total = 0;
    for (const QString& format : data->formats()) {
        // X11's selection targets (TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS) are protocol, not content.
        if (!format.contains(u'/'))
            continue;
        const QByteArray bytes = data->data(format);
        // The limit is on the sum of the formats: with a limit of 100, formats of 60 and 40 bytes
        // pass, and one more byte gives none.
        total += bytes.size();
        // A format that cannot be read (a transfer cut short) could not be put back.
        if (bytes.isEmpty() || total > limit)
            return std::nullopt;
        snapshot.emplace_back(format, bytes);
    }
    return snapshot;
}

bool QtPaste::write(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard managers keep no copy of a secret.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // Changes that Qt reports during the call are left to the single count below, so that our
    // write raises the counter by one.
    writing_ = true;
    QGuiApplication::clipboard()->setMimeData(data);
    writing_ = false;
    ++changes_;
    // Read back, because setMimeData returns nothing that would tell of a failure.
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    return now && now->text() == text;
}

void QtPaste::restore(const ClipboardSnapshot& snapshot)
{
    writing_ = true;
    if (snapshot.empty()) {
        QGuiApplication::clipboard()->clear();
    } else {
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : snapshot)
            data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    writing_ = false;
    // A restore counts as a change too, so a count taken after write() no longer matches once the
    // old content is back.
    ++changes_;
}

void QtPaste::key(unsigned long keysym, bool down)
{
    if (!display_)
        return;
    // XTest wants a keycode of the current keyboard map, not a keysym; 0 means no key carries the
    // symbol, and nothing is sent.
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0)
        return;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    // Xlib buffers requests, and without the flush the key could stay in the buffer past the
    // caller's timed waits.
    XFlush(display_);
}

void QtPaste::control(bool down)
{
    key(XK_Control_L, down);
}

void QtPaste::shift(bool down)
{
    key(XK_Shift_L, down);
}

void QtPaste::v(bool down)
{
    key(XK_v, down);
}

} // namespace tessary
