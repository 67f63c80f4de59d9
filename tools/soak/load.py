"""The load of the run: swipes, keypad codes and door alarms at every door,
controller restarts, stream drops, a server down for a while, remote opens
from message clients that come and go, and one hostile client."""

import heapq
import random
import socket
import threading
import time

import site_folder

RESTART_DOWN_S = 2
# A link that failed tries again 20 s later. A restart of the same controller
# sooner than this after the last one could fall on that retry, and the link
# would come back only at the retry after it: the two restarts' doing, which
# no station can beat. Restarts of one controller keep this far apart.
RESTART_SPACING_S = 32
MESSAGE_CLIENTS = 5  # and one hostile client beside them
# No swipe, code or alarm is sent to a controller this long before its
# restart: a report or relay in flight when the connection breaks would be
# lost on the wire, which is the restart's doing, not the station's.
QUIET_BEFORE_RESTART_S = 4
REMOTE_QUIET_S = 6
ALARM_QUIET_S = 10
# The station ignores the same card at a door within 2 s of its own time; a
# stalled event loop shortens the gap it sees, hence the margin.
CARD_REPEAT_S = 6


class Timeline:
    """What the load did and when (wall clock), for the proofs."""

    def __init__(self):
        self.restarts = []  # (time, door number)
        self.drops = []  # (time, door number)
        self.server_down = None  # (door number, from, to)
        self.sent = {"card": 0, "key": 0, "alarm": 0, "remote": 0, "logins": 0}
        self.hostile_connections = 0
        self.hostile_refused = 0


class Load:
    def __init__(self, doors, cards, cardsim, videosim, start_client, minutes, seed):
        self.doors = doors
        self.cards = cards
        self.cardsim = cardsim
        self.videosim = videosim
        self.start_client = start_client  # (client number) -> Program
        self.minutes = minutes
        self.random = random.Random(seed)
        self.timeline = Timeline()
        self.queue = []
        self.restart_at = {d.number: [] for d in self.doors}
        self.card_used = {}  # (door, card code) -> time
        self.direction = {}  # (door, card code) -> next direction at one-in-one-out doors
        self.clients = {}
        self.stopping = False

    # -- schedule ---------------------------------------------------------
    def at(self, when, action, *args):
        heapq.heappush(self.queue, (when, self.random.random(), action, args))

    def plan(self, t0):
        end = t0 + self.minutes * 60
        self.end = end
        r = self.random
        for minute in range(self.minutes):
            for d in self.doors:
                when = t0 + minute * 60 + r.uniform(8, 52)
                if self.restart_at[d.number]:
                    when = max(when, self.restart_at[d.number][-1] + RESTART_SPACING_S)
                if when < end - 30:
                    self.restart_at[d.number].append(when)
                    self.at(when, self.restart, d)
        for d in self.doors:
            first = r.uniform(10, 120)
            when = t0 + first
            while when < end - 20:
                self.at(when, self.drop, d)
                when += 120
            self.at(t0 + r.uniform(0, 1), self.door_action, d)
        # One server down for five minutes (a third of a shorter run).
        down = min(300, self.minutes * 20)
        down_door = self.doors[-1]
        start = t0 + max(30, self.minutes * 60 * 0.3)
        self.at(start, self.server_off, down_door, start + down)
        for n in range(1, MESSAGE_CLIENTS + 1):
            self.at(t0 + n, self.client_on, n)

    def quiet(self, door, now, before):
        return any(w - before <= now <= w + RESTART_DOWN_S + 1 for w in self.restart_at[door.number])

    # -- actions ----------------------------------------------------------
    def restart(self, door, now):
        self.cardsim.send("restart %d %d" % (door.reader_port, RESTART_DOWN_S))
        self.timeline.restarts.append((time.time(), door.number))

    def drop(self, door, now):
        down = self.timeline.server_down
        if down and down[0] == door.number and down[1] <= now <= down[2]:
            return
        self.videosim.send("drop %d" % door.number)
        self.timeline.drops.append((time.time(), door.number))

    def server_off(self, door, now, until):
        self.videosim.send("fault %d refuse" % door.number)
        self.videosim.send("drop %d" % door.number)
        self.timeline.server_down = (door.number, now, until)
        self.timeline.server_down_wall = (time.time(), time.time() + (until - now))
        self.at(until, self.server_on, door)

    def server_on(self, door, now):
        self.videosim.send("fault %d none" % door.number)

    def door_action(self, door, now):
        if now >= self.end:
            return
        self.at(now + self.random.uniform(0.7, 1.3), self.door_action, door)
        if self.quiet(door, now, QUIET_BEFORE_RESTART_S):
            return
        roll = self.random.random()
        if roll < 0.86:
            self.swipe(door, now)
        elif roll < 0.91:
            self.key(door, site_folder.DOOR_CODE)
        elif roll < 0.95:
            self.key(door, site_folder.WRONG_CODE)
        elif not self.quiet(door, now, ALARM_QUIET_S):
            # Armed by its code, then the contact opens: the alarm. A later
            # permitted card disarms the door.
            self.key(door, site_folder.ARM_CODE)
            self.at(now + 1.5, self.contact, door, "ajar")
            self.at(now + 3.0, self.contact, door, "closed")
            self.timeline.sent["alarm"] += 1

    def contact(self, door, now, state):
        self.cardsim.send("door %d %s" % (door.reader_port, state))

    def key(self, door, code):
        self.cardsim.send("key %d %s" % (door.reader_port, code))
        self.timeline.sent["key"] += 1

    def swipe(self, door, now):
        r = self.random
        roll = r.random()
        if roll < 0.04:
            code = r.choice(site_folder.UNKNOWN_CODES)
        else:
            pool = [c for c in self.cards if c.password == ""]
            regular = [c for c in pool if c.rights[0] == "1" and "0" not in c.rights]
            odd = [c for c in pool if c not in regular]
            code = (r.choice(odd) if roll < 0.15 else r.choice(regular)).code
        if now - self.card_used.get((door.number, code), -1e9) < CARD_REPEAT_S:
            return
        self.card_used[(door.number, code)] = now
        if door.one_in_one_out:
            # One in, one out; now and then the same way twice (refused).
            direction = self.direction.get((door.number, code), "in")
            if r.random() > 0.1:
                self.direction[(door.number, code)] = "out" if direction == "in" else "in"
        else:
            direction = r.choice(["in", "out"])
        self.cardsim.send("card %d %08X %s" % (door.reader_port, code, direction))
        self.timeline.sent["card"] += 1

    def client_on(self, n, now):
        if now >= self.end - 10:
            return
        self.clients[n] = self.start_client(n)
        self.clients[n].send("subscribe")
        self.timeline.sent["logins"] += 1
        self.at(now + self.random.uniform(3, 8), self.remote_open, n)
        self.at(now + self.random.uniform(60, 120), self.client_off, n)

    def client_off(self, n, now):
        client = self.clients.pop(n, None)
        if client:
            client.stop()
        self.at(now + self.random.uniform(1, 4), self.client_on, n)

    def remote_open(self, n, now):
        client = self.clients.get(n)
        if not client or now >= self.end:
            return
        door = self.random.choice(self.doors)
        if not self.quiet(door, now, REMOTE_QUIET_S):
            client.send("open %d" % door.index)  # the service numbers doors from 0
            self.timeline.sent["remote"] += 1
        self.at(now + self.random.uniform(4, 8), self.remote_open, n)

    # -- running ----------------------------------------------------------
    def run(self, t0, message_port, on_tick=None):
        self.plan(t0)
        hostile = threading.Thread(target=self.hostile, args=(message_port,), daemon=True)
        hostile.start()
        # What falls after the end (a client's next logout) is not waited for.
        while self.queue and self.queue[0][0] <= self.end:
            when, _, action, args = self.queue[0]
            now = time.monotonic()
            if when > now:
                time.sleep(min(when - now, 0.2))
                if on_tick:
                    on_tick()
                continue
            heapq.heappop(self.queue)
            action(args[0], when, *args[1:])
        self.stopping = True
        for client in list(self.clients.values()):
            client.stop()
        self.clients.clear()
        hostile.join(10)

    def hostile(self, port):
        """Garbage, partial and overlong messages, then a close; again and again."""
        r = random.Random(self.random.random())
        samples = [
            b"\x00\xff\x7e garbage",
            b"@1",  # a message that never ends
            b"@1" + "卡號;".encode("cp950"),
            b"@9;;;%\r\n",
            b"junk before @2;1%",
            b"@3;1;x;0%",  # a command before any login
            b"%" * 100,
            bytes(r.randrange(256) for _ in range(300)),
            b"A" * 70000,  # past the receive buffer's limit without a message
        ]
        while not self.stopping:
            try:
                connection = socket.create_connection(("127.0.0.1", port), timeout=5)
            except OSError:
                # Before the station listens a refusal is no fault of it.
                if self.timeline.hostile_connections:
                    self.timeline.hostile_refused += 1
                time.sleep(1)
                continue
            self.timeline.hostile_connections += 1
            with connection:
                try:
                    for _ in range(r.randint(1, 4)):
                        connection.sendall(r.choice(samples))
                        time.sleep(r.uniform(0, 0.3))
                except OSError:
                    pass  # the station closed it: what it does with garbage
            time.sleep(r.uniform(0.5, 2))
