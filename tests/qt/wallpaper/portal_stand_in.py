#!/usr/bin/env python3
"""A stand-in for the desktop portal's Wallpaper on a private session bus.

It records each SetWallpaperFile call in the folder given (the call as call.json, the
picture read from the file descriptor as received.png), then answers the request with the
response that the folder's next-response file names (0 unless it names another).
"""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
WALLPAPER = "org.freedesktop.portal.Wallpaper"
REQUEST = "org.freedesktop.portal.Request"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):  # noqa: N802 (the portal's name)
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, folder):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.folder = folder

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):  # noqa: N802
        if interface == WALLPAPER and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException(
            "org.freedesktop.DBus.Error.UnknownProperty", name)

    @dbus.service.method(WALLPAPER, in_signature="sha{sv}", out_signature="o",
                         sender_keyword="sender")
    def SetWallpaperFile(self, parent_window, picture, options, sender=None):  # noqa: N802
        descriptor = picture.take()
        received = b""
        with os.fdopen(descriptor, "rb") as given:
            received = given.read()
        with open(os.path.join(self.folder, "received.png"), "wb") as out:
            out.write(received)
        call = {"parent_window": str(parent_window),
                "options": {str(key): value.__class__.__name__ + ":" + str(value)
                            for key, value in options.items()}}
        with open(os.path.join(self.folder, "call.json"), "w", encoding="utf-8") as out:
            json.dump(call, out)
        token = str(options.get("handle_token", "t"))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        response = 0
        control = os.path.join(self.folder, "next-response")
        if os.path.exists(control):
            with open(control, encoding="utf-8") as given:
                response = int(given.read().strip() or "0")

        def answer():
            request.Response(dbus.UInt32(response), dbus.Dictionary({}, signature="sv"))
            request.remove_from_connection()
            with open(os.path.join(self.folder, "answered"), "w", encoding="utf-8") as out:
                out.write(str(response))
            return False

        GLib.idle_add(answer)
        return dbus.ObjectPath(path)


def main():
    folder = sys.argv[1]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(PORTAL, bus)
    portal = Portal(bus, folder)
    with open(os.path.join(folder, "ready"), "w", encoding="utf-8") as out:
        out.write("ready")
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    main()
