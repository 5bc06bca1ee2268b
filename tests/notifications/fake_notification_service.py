#!/usr/bin/python3
"""A stand-in for the desktop's notification service on a private D-Bus session bus: it owns
org.freedesktop.Notifications, answers what libnotify asks, and appends each Notify call to a file
as one line "summary<TAB>body". Once it owns the name it writes "ready" to the ready file.

Usage: fake_notification_service.py RECORD_FILE READY_FILE"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.next_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.next_id += 1
        flat = lambda text: str(text).replace("\t", " ").replace("\n", " ")
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(flat(summary) + "\t" + flat(body) + "\n")
        return dbus.UInt32(self.next_id)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake-notifications", "brindlemark-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


def main():
    record, ready = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    owned = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Notifications(bus, record)
    with open(ready, "w") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del owned, service


if __name__ == "__main__":
    main()
