"""Writes a 16-door station site: parameter files, the door list and the
card file, in Big5 (Python's cp950 codec) with CR LF, as the setup program
and the card editor would leave them."""

import os
from dataclasses import dataclass, field

DOORS = 16
DOOR_CODE = "1234"  # keypad 01234
ARM_CODE = "5678"  # keypad 05678
WRONG_CODE = "4321"
CAPACITY_MB = 1
REC_SECONDS = 5


@dataclass
class Card:
    code: int  # the controller's 32-bit code
    holder: str
    rights: str
    password: str = ""

    @property
    def card_no(self):
        return "%05d%05d" % (self.code >> 16, self.code & 0xFFFF)

    @property
    def display(self):
        return "%05d" % (self.code & 0xFFFF)

    @property
    def hex(self):
        return "%08X" % self.code


@dataclass
class Door:
    number: int  # 1-based; also the controller's station number
    location: str
    reader_port: int
    video_port: int
    folder: str
    one_in_one_out: bool
    output_mode: int
    login: str = field(init=False)

    def __post_init__(self):
        self.login = "door%d" % self.number

    @property
    def index(self):
        return self.number - 1


def text(value):
    return '"%s"' % value


def number(value):
    return str(value)


def parameter_lines(door, fulltime_folder):
    """The 36 values of a door parameter file, in slot order."""
    return [
        text(door.location),
        text("127.0.0.1"),
        text(door.video_port),
        text("1"),  # video channel
        text(""),  # video user
        text(""),  # video password
        text(door.number),  # reader station
        text("127.0.0.1"),
        text(door.reader_port),
        text(door.login),
        number(door.output_mode),
        text(""),  # special function name
        text(""),  # special function code
        number(1),  # door code enabled
        text("0" + DOOR_CODE),
        text("0" + ARM_CODE),
        number(1 if door.one_in_one_out else 0),
        text(door.folder),  # reader data folder
        number(0),  # swipe photos
        text(door.folder),
        number(1),  # event clips
        text(door.folder),
        number(REC_SECONDS),
        number(1),  # sensor alarm
        number(0),  # motion alarm
        number(0),  # alarm output
        "#FALSE#",  # swipe photo as one picture
        number(0),  # automatic arming
        text("0"),
        text("0"),
        number(0),  # automatic disarming
        text("0"),
        text("0"),
        number(1),  # full-time recording
        text(fulltime_folder),
        number(CAPACITY_MB),
    ]


def write_lines(path, lines):
    data = "".join(line + "\r\n" for line in lines).encode("cp950")
    with open(path, "wb") as out:
        out.write(data)


def make_cards():
    everywhere = "1" * DOORS
    cards = []
    names = ["王小明", "陳美玲", "林志強", "張家豪", "李淑芬", "黃俊傑", "吳佩珊", "劉建宏"]
    for i in range(40):
        cards.append(Card(0x00010000 * (i + 1) + 1000 + i, names[i % len(names)] + str(i), "1" + everywhere))
    # Not allowed at the even doors' stations.
    for i in range(6):
        mask = "".join("0" if (s + 1) % 2 == 0 else "1" for s in range(DOORS))
        cards.append(Card(0x00300000 + 0x10000 * i + 77, "訪客" + str(i), "1" + mask))
    for i in range(4):
        cards.append(Card(0x00500000 + 0x10000 * i + 99, "停用" + str(i), "0" + everywhere))
    # The guards log in to the message service; level 5 opens every door.
    for i in range(6):
        cards.append(Card(0x00700000 + 0x10000 * i + 1, "保全" + str(i), "5" + everywhere, "9876"))
    return cards


# Codes no card holds: " 卡號 N 未登錄".
UNKNOWN_CODES = [0x00EE0000 + 0x10000 * i + 5 for i in range(4)]


def card_line(card):
    return ",".join(text(v) for v in (card.card_no, card.holder, card.rights, "", card.password))


def write_site(site, reader_ports, video_ports):
    """The doors, the door list and the card file; returns (doors, cards)."""
    fulltime = os.path.join(site, "fulltime")
    os.makedirs(fulltime, exist_ok=True)
    doors, paths = [], []
    for n in range(1, DOORS + 1):
        folder = os.path.join(site, "records", "door%02d" % n)
        os.makedirs(folder, exist_ok=True)
        door = Door(n, "門禁%02d區" % n, reader_ports[n - 1], video_ports[n - 1], folder,
                    one_in_one_out=(n % 4 == 2), output_mode=1 if n % 2 else 0)
        path = os.path.join(site, "door%02d.zel" % n)
        write_lines(path, parameter_lines(door, fulltime))
        doors.append(door)
        paths.append(path)
    write_lines(os.path.join(site, "Device_Data.ze0"), [text(p) for p in paths])
    cards = make_cards()
    write_lines(os.path.join(site, "Card_Data.txt"), [card_line(c) for c in cards])
    return doors, cards
