/*
 * Gives a widget the flags and attributes of a floating panel and, under X11, talks to the window
 * manager directly through xcb for what is set as window properties. Every X11 step starts from
 * the connection that Qt already holds; where there is none, the properties are skipped and
 * compositing is assumed. The order in prepare matters: flags and translucency first, then the
 * native window, then its properties.
 */
#include "QuibbCompanion/platform/DesktopFloatingWindow.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>

namespace tessary {

namespace {

xcb_connection_t* x11Connection()
{
    // The native interface is null when Qt runs on a platform other than X11, and that is how
    // callers tell the two apart.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The zero asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back
    // only when the request fails. The caller owns an xcb reply and must free it; free accepts
    // null.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// Before the window is mapped, the window manager reads these as the window's wishes: shown on every
// workspace and in neither the task bar nor the pager. Qt keeps states it does not manage itself.
void joinAllWorkspaces(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const std::array<xcb_atom_t, 3> states{atom(connection, "_NET_WM_STATE_STICKY"),
                                           atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // Appending leaves the states already on the window in place, where replacing would drop them.
    // The length counts 32-bit items, so it is 3 here, not 12 bytes.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    // All bits set is the window manager convention for a window on every desktop.
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &everyDesktop);
    // xcb buffers requests, so without a flush these could still be waiting when the window is
    // mapped.
    xcb_flush(connection);
}

} // namespace

bool DesktopFloatingWindow::translucent()
{
    // Asked once: the compositor is part of the session.
    static const bool composited = [] {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return true; // nothing to ask: other platforms composite
        // A compositing manager owns the selection named for its screen, here _NET_WM_CM_S0, so
        // having an owner means that clear pixels will show what lies behind.
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(0);
        const xcb_get_selection_owner_cookie_t cookie =
            xcb_get_selection_owner(connection, atom(connection, name.constData()));
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(connection, cookie, nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        free(reply);
        return owned;
    }();
    return composited;
}

void DesktopFloatingWindow::prepare(QWidget* window)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground, translucent());
    // Asking for the id creates the native window. That has to follow the translucency attribute,
    // because the window's alpha support is settled at creation, and it has to come before the
    // properties, which need an id.
    window->winId();
    joinAllWorkspaces(window);
}

} // namespace tessary
