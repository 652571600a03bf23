#!/usr/bin/python3
# A text field of another toolkit (GTK 3) for the dictation tests: one entry holding "Note:", its
# state printed on every change ("field=<text>|focus=<0/1>"); "quit" on standard input ends it.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

window = Gtk.Window(title="GTK field")
entry = Gtk.Entry()
entry.set_text("Note:")
window.add(entry)
window.show_all()


def report(*_):
    print("field=%s|focus=%d" % (entry.get_text(), entry.has_focus()), flush=True)


def focus(direction, target):
    event = Gdk.Event.new(Gdk.EventType.FOCUS_CHANGE)
    event.focus_change.in_ = direction
    event.focus_change.window = target.get_window()
    event.focus_change.send_event = 1
    return event


# A headless compositor has no keyboard to give the window the focus: it is given here, as a
# compositor would on a click, so the entry is the session's focused element.
def take_focus():
    window.event(focus(0, window))
    window.event(focus(1, window))
    entry.grab_focus()
    entry.send_focus_change(focus(1, entry))
    entry.set_position(-1)
    report()
    return False


def command(source, _condition):
    line = source.readline()
    if not line or line.strip() == "quit":
        Gtk.main_quit()
        return False
    report()
    return True


entry.connect("changed", report)
entry.connect("notify::has-focus", report)
GLib.timeout_add(200, take_focus)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
Gtk.main()
