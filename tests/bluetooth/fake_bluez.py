#!/usr/bin/python3
"""A stand-in for the BlueZ daemon on a private D-Bus "system" bus, for testing the program's
Bluetooth LE link without a radio.

Usage: fake_bluez.py SCENARIO.json   (DBUS_SYSTEM_BUS_ADDRESS names the private bus)

The scenario names the adapter state and the devices a scan finds:

    {"adapter": "on" | "off" | "none",
     "devices": [{"name": "ZUV-0815", "address": "C4:4F:33:0A:1B:01",
                  "identifiers": "windows" | "reversed" | "none",
                  "replay": "/path/answers.replay",
                  "connect": "ok" | "never",
                  "drop_at_write": 0,
                  "write_flags": ["write", "write-without-response"],
                  "fault": "none", "k": 0,
                  "link": {"interval_ms": 15, "per_interval": 4, "payload": 20,
                           "answer_ms": 5}}]}

A device with identifiers "windows" or "reversed" offers the analyser's service in that form
next to a Device Information service; "none" offers Device Information only. Behind the
service sits an analyser that answers each request frame (03 00 N 1F + command word) with the
next answer the replay file holds for that command word, cut into notifications as the file
says, 20 ms apart. With "link" the answers are paced as a Bluetooth LE link paces them instead:
a request is taken at the next connection event (every interval_ms, 7.5 to 50, counted from
the connection), the answer is ready answer_ms later and goes out from the next event on, cut
into notifications of at most payload bytes (20, 182 or 244), per_interval of them per event;
each key has the default shown. Each connection starts the replay file over. With drop_at_write k the device
drops the link when the k-th request of a connection arrives. With connect "never" the device
never finishes connecting. write_flags are the flags of the write characteristic (without
"write" and "write-without-response" it takes no writes). fault and k are a plan (below) that
holds from the start.

Lines on standard input change a device's faults while the fake runs, and ask for its state:

    plan NAME none | connect | subscribe | write K | notification K | write-error K
        the next connections of device NAME: no fault; the link drops while connecting (before
        the services are resolved); when notifications are switched on; when the K-th request
        of a connection arrives; instead of the K-th notification of a connection; the K-th
        request of a connection is refused (WriteValue returns org.bluez.Error.Failed and the
        analyser never sees it), the link stays up
    state NAME
        answered with "state NAME connected=0|1 objects=N", N the objects of the bus's object
        tree that belong to the device (itself and its GATT objects)

Prints "ready" once it owns org.bluez. Runs with Debian's /usr/bin/python3 (python3-dbus,
python3-gi).
"""
import json
import math
import os
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
GATT_SERVICE = "org.bluez.GattService1"
GATT_CHARACTERISTIC = "org.bluez.GattCharacteristic1"
GATT_DESCRIPTOR = "org.bluez.GattDescriptor1"

ADAPTER_PATH = "/org/bluez/hci0"
CLIENT_CONFIGURATION = "00002902-0000-1000-8000-00805f9b34fb"
DEVICE_INFORMATION = "0000180a-0000-1000-8000-00805f9b34fb"
MODEL_NUMBER = "00002a24-0000-1000-8000-00805f9b34fb"
IDENTIFIERS = {
    # service, write characteristic, notify characteristic
    "windows": ("9ecadc24-0ee5-a9e0-93f3-a3b50100406e", "9ecadc24-0ee5-a9e0-93f3-a3b50200406e",
                "9ecadc24-0ee5-a9e0-93f3-a3b50300406e"),
    "reversed": ("6e400001-b5a3-f393-e0a9-e50e24dcca9e", "6e400002-b5a3-f393-e0a9-e50e24dcca9e",
                 "6e400003-b5a3-f393-e0a9-e50e24dcca9e"),
}
NOTIFICATION_GAP_MS = 20


def note(*words):
    print(*words, flush=True)


def byte_array(data):
    return dbus.Array([dbus.Byte(b) for b in data], signature="y")


class Failed(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.Failed"


class NotPermitted(dbus.DBusException):
    _dbus_error_name = "org.bluez.Error.NotPermitted"


class NoSuchProperty(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.InvalidArgs"


def parse_replay(path):
    """Command word -> list of answers; an answer is a list of notifications (bytes), None for
    an error-status notification (which GATT cannot carry: it is left out)."""
    answers = {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            rest = rest.strip()
            if rest == "none":
                answers.setdefault(word, []).append([])
                continue
            notifications = []
            for part in rest.split("|"):
                part = part.strip()
                if part == "!":
                    notifications.append(None)
                    continue
                try:
                    notifications.append(bytes(int(h, 16) for h in part.split()))
                except ValueError:
                    sys.exit("%s:%d: bad hexadecimal bytes" % (path, number))
            answers.setdefault(word, []).append(notifications)
    return answers


class BusObject(dbus.service.Object):
    """An object with properties per interface, readable through org.freedesktop.DBus.Properties."""

    def __init__(self, bus, path):
        self.path = path
        self.props = {}
        dbus.service.Object.__init__(self, bus, path)

    def interfaces(self):
        return dbus.Dictionary({name: dbus.Dictionary(values, signature="sv")
                                for name, values in self.props.items()}, signature="sa{sv}")

    def change(self, interface, values):
        self.props[interface].update(values)
        self.PropertiesChanged(interface, dbus.Dictionary(values, signature="sv"),
                               dbus.Array([], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        try:
            return self.props[interface][name]
        except KeyError:
            raise NoSuchProperty(name)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.props.get(interface, {}), signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        self.change(interface, {name: value})

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Root(dbus.service.Object):
    def __init__(self, bus):
        dbus.service.Object.__init__(self, bus, "/")
        self.objects = {}

    def add(self, obj):
        self.objects[obj.path] = obj
        self.InterfacesAdded(dbus.ObjectPath(obj.path), obj.interfaces())

    def remove(self, obj):
        del self.objects[obj.path]
        self.InterfacesRemoved(dbus.ObjectPath(obj.path),
                               dbus.Array(list(obj.props), signature="s"))
        obj.remove_from_connection()

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return dbus.Dictionary({dbus.ObjectPath(p): o.interfaces()
                                for p, o in self.objects.items()}, signature="oa{sa{sv}}")

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class Adapter(BusObject):
    def __init__(self, bus, root, powered, devices):
        BusObject.__init__(self, bus, ADAPTER_PATH)
        self.bus = bus
        self.root = root
        self.devices = devices
        self.found = {}
        self.pending = []
        self.props[ADAPTER] = {
            "Address": dbus.String("00:1A:7D:DA:71:13"),
            "AddressType": dbus.String("public"),
            "Name": dbus.String("testhost"),
            "Alias": dbus.String("testhost"),
            "Class": dbus.UInt32(0),
            "Powered": dbus.Boolean(powered),
            "Discoverable": dbus.Boolean(False),
            "DiscoverableTimeout": dbus.UInt32(180),
            "Pairable": dbus.Boolean(False),
            "PairableTimeout": dbus.UInt32(0),
            "Discovering": dbus.Boolean(False),
            "UUIDs": dbus.Array([], signature="s"),
        }

    @dbus.service.method(ADAPTER, in_signature="a{sv}")
    def SetDiscoveryFilter(self, _filter):
        pass

    @dbus.service.method(ADAPTER, out_signature="as")
    def GetDiscoveryFilters(self):
        return ["UUIDs", "RSSI", "Transport", "DuplicateData"]

    @dbus.service.method(ADAPTER)
    def StartDiscovery(self):
        if not self.props[ADAPTER]["Powered"]:
            raise Failed("Not Ready")
        note("StartDiscovery")
        self.change(ADAPTER, {"Discovering": dbus.Boolean(True)})
        # Advertisements come in one after another, in scenario order.
        for index, profile in enumerate(self.devices):
            self.pending.append(GLib.timeout_add(100 + 50 * index, self.appear, profile))

    @dbus.service.method(ADAPTER)
    def StopDiscovery(self):
        # Advertisements already delivered have no source left to remove.
        context = GLib.MainContext.default()
        for source in self.pending:
            if context.find_source_by_id(source) is not None:
                GLib.source_remove(source)
        self.pending = []
        self.change(ADAPTER, {"Discovering": dbus.Boolean(False)})

    @dbus.service.method(ADAPTER, in_signature="o")
    def RemoveDevice(self, _path):
        pass

    def appear(self, profile):
        address = profile["address"]
        if address in self.found:
            self.found[address].change(DEVICE, {"RSSI": dbus.Int16(-50)})
        else:
            device = Device(self.bus, self.root, profile)
            self.found[address] = device
            self.root.add(device)
        return False


class Device(BusObject):
    def __init__(self, bus, root, profile):
        BusObject.__init__(self, bus, ADAPTER_PATH + "/dev_" + profile["address"].replace(":", "_"))
        self.bus = bus
        self.root = root
        self.profile = profile
        self.gatt = []
        self.notify = None
        self.writes = 0
        self.notifications = 0
        self.replay = {}
        self.used = {}
        self.identifiers = IDENTIFIERS.get(profile.get("identifiers", "windows"))
        self.props[DEVICE] = {
            "Address": dbus.String(profile["address"]),
            "AddressType": dbus.String("random"),
            "Name": dbus.String(profile["name"]),
            "Alias": dbus.String(profile["name"]),
            "Paired": dbus.Boolean(False),
            "Trusted": dbus.Boolean(False),
            "Blocked": dbus.Boolean(False),
            "LegacyPairing": dbus.Boolean(False),
            "RSSI": dbus.Int16(-60),
            "Connected": dbus.Boolean(False),
            "ServicesResolved": dbus.Boolean(False),
            "UUIDs": dbus.Array([], signature="s"),
            "Adapter": dbus.ObjectPath(ADAPTER_PATH),
        }

    @dbus.service.method(DEVICE, async_callbacks=("reply", "error"))
    def Connect(self, reply, error):
        note("Connect", self.profile["name"], self.profile["address"])
        if self.profile.get("connect", "ok") == "never":
            return  # neither a reply nor an error: the device never answers
        if self.props[DEVICE]["Connected"]:
            reply()
            return
        self.writes = 0
        self.notifications = 0
        self.used = {}
        self.connected_at = time.monotonic()
        self.last_event = -1.0  # of the latest notification, seconds since the connection
        self.used_in_last_event = 0
        self.replay = parse_replay(self.profile["replay"]) if self.profile.get("replay") else {}

        def connected():
            self.change(DEVICE, {"Connected": dbus.Boolean(True)})
            if self.profile.get("fault") == "connect":
                note("dropping the link while connecting")
                self.change(DEVICE, {"Connected": dbus.Boolean(False)})
                error(Failed("Software caused connection abort"))
                return False
            self.export_gatt()
            # Qt counts the device as connected only once its services are resolved.
            self.change(DEVICE, {"ServicesResolved": dbus.Boolean(True)})
            reply()
            return False

        GLib.timeout_add(100, connected)

    @dbus.service.method(DEVICE)
    def Disconnect(self):
        note("Disconnect", self.profile["name"])
        self.drop()

    def drop(self):
        if not self.props[DEVICE]["Connected"]:
            return
        self.change(DEVICE, {"ServicesResolved": dbus.Boolean(False)})
        for obj in reversed(self.gatt):
            self.root.remove(obj)
        self.gatt = []
        self.notify = None
        self.change(DEVICE, {"Connected": dbus.Boolean(False)})

    def export_gatt(self):
        info = GattService(self.bus, self.path + "/service0010", DEVICE_INFORMATION, self.path)
        model = Characteristic(self.bus, info.path + "/char0011", MODEL_NUMBER, info.path,
                               ["read"], self)
        self.gatt = [info, model]
        if self.identifiers:
            service_id, write_id, notify_id = self.identifiers
            service = GattService(self.bus, self.path + "/service0020", service_id, self.path)
            notify = Characteristic(self.bus, service.path + "/char0021", notify_id,
                                    service.path, ["notify"], self)
            configuration = Descriptor(self.bus, notify.path + "/desc0023", notify)
            write_flags = self.profile.get("write_flags", ["write", "write-without-response"])
            write = Characteristic(self.bus, service.path + "/char0024", write_id, service.path,
                                   write_flags, self)
            self.notify = notify
            self.gatt += [service, notify, configuration, write]
        self.change(DEVICE, {"UUIDs": dbus.Array(
            [o.props[GATT_SERVICE]["UUID"] for o in self.gatt if GATT_SERVICE in o.props],
            signature="s")})
        for obj in self.gatt:
            self.root.add(obj)

    def request(self, frame):
        """A request frame arrived on the write characteristic."""
        self.writes += 1
        if self.writes == self.profile.get("drop_at_write", 0) or (
                self.profile.get("fault") == "write" and self.writes == self.profile["k"]):
            note("dropping the link at request", self.writes)
            self.drop()
            return
        if self.profile.get("fault") == "write-error" and self.writes == self.profile["k"]:
            note("refusing request", self.writes)
            raise Failed("Operation failed with ATT error: 0x0e")
        if len(frame) < 5 or frame[0] != 0x03 or frame[3] != 0x1F:
            note("not a request frame:", frame.hex())
            return
        word = frame[4:].decode("ascii", "replace")
        answers = self.replay.get(word, [])
        index = self.used.get(word, 0)
        self.used[word] = index + 1
        if index >= len(answers):
            note("no answer left for", word)
            return
        queue = [n for n in answers[index] if n is not None]
        link = self.profile.get("link")
        if link is not None:
            self.answer_over_link(link, b"".join(queue))
            return
        note("answering", word, "#%d" % (index + 1), "in %d notifications" % len(queue))
        notify = self.notify

        def send():
            if notify is not self.notify or not notify.notifying or not queue:
                return False
            return self.send_one(notify, queue.pop(0)) and bool(queue)

        if queue:
            GLib.timeout_add(NOTIFICATION_GAP_MS, send)

    def send_one(self, notify, value):
        """Notifies one value; False when the link dropped instead."""
        self.notifications += 1
        if (self.profile.get("fault") == "notification"
                and self.notifications == self.profile["k"]):
            note("dropping the link at notification", self.notifications)
            self.drop()
            return False
        notify.change(GATT_CHARACTERISTIC, {"Value": byte_array(value)})
        return True

    def answer_over_link(self, link, answer):
        """Sends the answer paced by connection events (see the scenario's "link")."""
        interval = link.get("interval_ms", 15) / 1000.0
        payload = link.get("payload", 20)
        per_event = link.get("per_interval", 4)
        now = time.monotonic() - self.connected_at

        def next_event(at):
            return math.ceil(at / interval - 1e-9) * interval

        event = next_event(next_event(now) + link.get("answer_ms", 5) / 1000.0)
        chunks = [answer[i:i + payload] for i in range(0, len(answer), payload)]
        batches = []
        for chunk in chunks:
            event = max(event, self.last_event)
            if event == self.last_event and self.used_in_last_event >= per_event:
                event += interval
            if event != self.last_event:
                self.last_event, self.used_in_last_event = event, 0
            if not batches or batches[-1][0] != event:
                batches.append((event, []))
            self.used_in_last_event += 1
            batches[-1][1].append(chunk)
        note("answering over the link in %d notifications, %d events" % (len(chunks), len(batches)))
        notify = self.notify

        def send(values):
            for value in values:
                if notify is not self.notify or not notify.notifying:
                    return False
                if not self.send_one(notify, value):
                    return False
            return False

        for at, values in batches:
            GLib.timeout_add(max(0, round((at - now) * 1000)), send, values)


class GattService(BusObject):
    def __init__(self, bus, path, uuid, device_path):
        BusObject.__init__(self, bus, path)
        self.props[GATT_SERVICE] = {
            "UUID": dbus.String(uuid),
            "Device": dbus.ObjectPath(device_path),
            "Primary": dbus.Boolean(True),
            "Includes": dbus.Array([], signature="o"),
        }


class Characteristic(BusObject):
    def __init__(self, bus, path, uuid, service_path, flags, device):
        BusObject.__init__(self, bus, path)
        self.flags = flags
        self.device = device
        self.notifying = False
        self.props[GATT_CHARACTERISTIC] = {
            "UUID": dbus.String(uuid),
            "Service": dbus.ObjectPath(service_path),
            "Value": byte_array(b""),
            "Flags": dbus.Array(flags, signature="s"),
        }
        if "notify" in flags:
            self.props[GATT_CHARACTERISTIC]["Notifying"] = dbus.Boolean(False)

    @dbus.service.method(GATT_CHARACTERISTIC, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, _options):
        if "read" not in self.flags:
            raise NotPermitted("Read not permitted")
        return byte_array(b"ZUV-TEST")

    @dbus.service.method(GATT_CHARACTERISTIC, in_signature="aya{sv}")
    def WriteValue(self, value, options):
        kind = str(options.get("type", "request"))
        if not ("write" in self.flags or "write-without-response" in self.flags):
            raise NotPermitted("Write not permitted")
        note("WriteValue", kind, bytes(value).hex())
        self.device.request(bytes(value))

    @dbus.service.method(GATT_CHARACTERISTIC)
    def StartNotify(self):
        if "notify" not in self.flags:
            raise NotPermitted("Notify not supported")
        if self.device.profile.get("fault") == "subscribe":
            note("dropping the link when notifications are switched on")
            self.device.drop()
            raise Failed("Not connected")
        self.notifying = True
        self.change(GATT_CHARACTERISTIC, {"Notifying": dbus.Boolean(True)})

    @dbus.service.method(GATT_CHARACTERISTIC)
    def StopNotify(self):
        self.notifying = False
        self.change(GATT_CHARACTERISTIC, {"Notifying": dbus.Boolean(False)})


class Descriptor(BusObject):
    def __init__(self, bus, path, characteristic):
        BusObject.__init__(self, bus, path)
        self.characteristic = characteristic
        self.props[GATT_DESCRIPTOR] = {
            "UUID": dbus.String(CLIENT_CONFIGURATION),
            "Characteristic": dbus.ObjectPath(characteristic.path),
            "Value": byte_array(b""),
        }

    @dbus.service.method(GATT_DESCRIPTOR, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, _options):
        return byte_array(bytes([1 if self.characteristic.notifying else 0, 0]))

    @dbus.service.method(GATT_DESCRIPTOR, in_signature="aya{sv}")
    def WriteValue(self, _value, _options):
        # BlueZ keeps the client configuration to itself: StartNotify is the way.
        raise NotPermitted("Write not permitted")


def obey(root, adapter, line):
    """One line of standard input: a plan or a question (see the module's text)."""
    words = line.split()
    if len(words) < 2:
        return
    devices = [profile for profile in (adapter.devices if adapter else [])
               if profile["name"] == words[1]]
    if words[0] == "plan" and devices:
        for profile in devices:
            profile["fault"] = words[2] if len(words) > 2 else "none"
            profile["k"] = int(words[3]) if len(words) > 3 else 0
        note("planned", " ".join(words[1:]))
    elif words[0] == "state":
        found = [d for d in adapter.found.values() if d.profile["name"] == words[1]]
        connected = any(d.props[DEVICE]["Connected"] for d in found)
        objects = sum(1 for path in root.objects for d in found
                      if path == d.path or path.startswith(d.path + "/"))
        note("state", words[1], "connected=%d" % connected, "objects=%d" % objects)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fake_bluez.py SCENARIO.json")
    with open(sys.argv[1], encoding="utf-8") as f:
        scenario = json.load(f)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    root = Root(bus)
    adapter_state = scenario.get("adapter", "on")
    adapter = None
    if adapter_state != "none":
        adapter = Adapter(bus, root, adapter_state == "on", scenario.get("devices", []))
        root.objects[adapter.path] = adapter

    def read_line(stream, _condition):
        line = stream.readline()
        if not line:
            return False  # the test closed its end
        obey(root, adapter, line)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, read_line)
    # The name is taken only once every object exists; the program may call at once.
    owner = dbus.service.BusName("org.bluez", bus, do_not_queue=True)
    note("ready", owner.get_name())
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
