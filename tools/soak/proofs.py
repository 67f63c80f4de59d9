"""Proofs from the outputs of a soak run: each check is a row of the table
with its figure and whether it held."""

import collections
import glob
import json
import mmap
import os
import re
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

import load
import load
import site_folder

LINK_RETRY_S = 20
STREAM_RETRY_S = 20
# A door's controller link, its live stream, a still picture being fetched,
# and one of these being replaced after a restart or a drop.
SOCKETS_A_DOOR = 4
SLACK_S = 8  # a loaded machine's event loop, the 1 s poll, the clock's second


@dataclass
class Run:
    folder: str
    site: str
    bin_dir: str
    doors: list
    cards: list
    station_output: str
    controller_output: str
    timeline: object
    samples: list
    station_alive: bool
    station_code: int
    start: float
    load_end: float  # seconds from the first sample to the end of the load
    end: float
    minutes: int
    counts_only: bool


@dataclass
class Row:
    check: str
    figure: str
    ok: bool


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# -- the station's running record -------------------------------------------

LINE = re.compile(r"^(\d+):([^/\n]*)/(\d\d:\d\d:\d\d|\S+ \d\d:\d\d:\d\d)(.*)$")
ACCEPTED = re.compile(r"^ (\d{5}) (\S+) ([01 ]*)$")
REFUSED = [re.compile(p) for p in (r"^ 卡號 \d{5} 已停用$", r"^ \S+\d{5} 無權限通過$",
                                      r"^ 進出管制 \d{5} 已[進出]$", r"^ 卡號 \d{5} 未登錄$")]


@dataclass
class DoorRecord:
    accepted: list = field(default_factory=list)  # (time, display, holder, in_out)
    refused: int = 0
    door_codes: list = field(default_factory=list)  # times
    remote_opens: list = field(default_factory=list)  # (time, card)
    remote_offline: int = 0
    sensor_alarms: int = 0
    disarms: int = 0
    link: list = field(default_factory=list)  # (time, "up"|"down")
    video: list = field(default_factory=list)  # (time, "up"|"down")
    notices: list = field(default_factory=list)
    no_clip: int = 0


def read_record(run):
    by_location = {d.location: d.number for d in run.doors}
    doors = {d.number: DoorRecord() for d in run.doors}
    for line in run.station_output.splitlines():
        m = LINE.match(line)
        if not m or m.group(2) not in by_location:
            continue
        r = doors[by_location[m.group(2)]]
        when, text = m.group(3)[-8:], m.group(4)
        a = ACCEPTED.match(text)
        if a:
            r.accepted.append((when, a.group(1), a.group(2), a.group(3)))
        elif any(p.match(text) for p in REFUSED):
            r.refused += 1
        elif text == " 密碼開門":
            r.door_codes.append(when)
        elif text.startswith(" 遙控開門:"):
            r.remote_opens.append((when, text.split(":", 1)[1]))
        elif text.startswith(" 卡機離線，遙控開門未執行:"):
            r.remote_offline += 1
        elif text == " 感應器警報觸發":
            r.sensor_alarms += 1
        elif text == " 解除警戒狀態":
            r.disarms += 1
        elif text == " 卡機伺服器已連線":
            r.link.append((when, "up"))
        elif text in (" 卡機伺服器連線中斷", " 卡機伺服器連線錯誤") or text.endswith("卡機無回應"):
            r.link.append((when, "down"))
        elif text == " 影音伺服器已連線!":
            r.video.append((when, "up"))
        elif text == " 無法連線影音伺服器!":
            r.video.append((when, "down"))
        elif "無法紀錄" in text or "存檔失敗" in text:
            r.notices.append(text)
        elif "事件錄影沒有收到影像" in text:
            r.no_clip += 1
    return doors


def controller_counts(run):
    counts = {}
    for m in re.finditer(r"port (\d+) ((?:\w+ \d+ ?)+)", run.controller_output):
        words = m.group(2).split()
        counts[int(m.group(1))] = {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}
    return counts


# -- files --------------------------------------------------------------------

DAILY = re.compile(r'^"(\d\d:\d\d:\d\d)","(\d{10})","([^"]*)","([^"]*)"$')
MONTHLY = re.compile(r'^"(\d{1,2}) (\d{1,2})","(\d\d:\d\d:\d\d)","(\d{10})","([^"]*)","([^"]*)"$')


def big5_lines(path):
    """The file's lines, or an error text: strict cp950, every line ended by CR LF."""
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\r\n"):
        return None, "%s: last line without CR LF" % path
    chunks = data.split(b"\r\n")[:-1] if data else []
    for chunk in chunks:
        if b"\r" in chunk or b"\n" in chunk:
            return None, "%s: a bare CR or LF" % path
    try:
        return [c.decode("cp950") for c in chunks], None
    except UnicodeDecodeError as e:
        return None, "%s: not Big5: %s" % (path, e)


def read_logs(door):
    """(daily records, monthly records, errors); records without their time."""
    daily, monthly, errors = [], [], []
    for path in sorted(glob.glob(os.path.join(door.folder, "*.txt"))):
        name = os.path.basename(path)
        lines, error = big5_lines(path)
        if error:
            errors.append(error)
            continue
        is_daily = re.fullmatch(r"\d{4}-\d{1,2}-\d{1,2}\.txt", name)
        pattern = DAILY if is_daily else MONTHLY
        for line in lines:
            m = pattern.match(line)
            if not m:
                errors.append("%s: bad line %r" % (name, line))
                continue
            (daily if is_daily else monthly).append(m.groups()[-3:])
    return daily, monthly, errors


def expected_log_records(record, cards_by_display):
    """What the decisions in the running record must have logged."""
    records = []
    for _, display, holder, _ in record.accepted:
        card = cards_by_display[(display, holder)]
        records.append((card.card_no, holder, None))
    records += [("0000000000", "密碼開門", "  ")] * len(record.door_codes)
    records += [(card, "遙控開門", "  ") for _, card in record.remote_opens]
    return records


def read_card_file(run):
    lines, error = big5_lines(os.path.join(run.site, "Card_Data.txt"))
    if error:
        return None, error
    cards = []
    for line in lines:
        fields = re.fullmatch(r'"([^"]*)","([^"]*)","([^"]*)","([^"]*)","([^"]*)"', line)
        if not fields:
            return None, "bad card line %r" % line
        cards.append(fields.groups())
    return cards, None


def run_tool(argv):
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def clip_decodes(run, clip, scratch):
    code, info = run_tool([os.path.join(run.bin_dir, "hgdtool"), "info", clip])
    if code != 0 or json.loads(info).get("packets", 0) <= 0:
        return 0
    stream = os.path.join(scratch, "clip.m4v")
    if run_tool([os.path.join(run.bin_dir, "hgdtool"), "extract", clip, stream])[0] != 0:
        return 0
    code, frames = run_tool(["ffprobe", "-v", "error", "-f", "m4v", "-count_frames", "-select_streams",
                             "v:0", "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", stream])
    try:
        return int(frames.strip()) if code == 0 else 0
    except ValueError:
        return 0


# -- the proofs ---------------------------------------------------------------

def seconds(hms):
    h, m, s = (int(x) for x in hms.split(":"))
    return h * 3600 + m * 60 + s


def wall_seconds(t):
    lt = time.localtime(t)
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (t % 1)


def came_back(events, after, within):
    """Whether an "up" follows the clock second after within the given seconds."""
    for when, what in events:
        delta = (seconds(when) - int(after)) % 86400
        if what == "up" and 0 <= delta <= within:
            return True
    return False


def prove(run):
    rows = []

    def check(name, figure, ok):
        rows.append(Row(name, figure, bool(ok)))

    record = read_record(run)
    counts = controller_counts(run)
    cards_by_display = {(c.display, c.holder): c for c in run.cards}

    # Decisions against the controllers' own counts.
    swipes = sum(c.get("cards", 0) for c in counts.values())
    decisions = sum(len(r.accepted) + r.refused for r in record.values())
    bad = [d.number for d in run.doors
           if counts.get(d.reader_port, {}).get("cards", -1) != len(record[d.number].accepted) + record[d.number].refused]
    check("swipes at the controllers = the station's decisions", "%d = %d (doors off: %s)"
          % (swipes, decisions, bad or "none"), len(counts) == len(run.doors) and not bad and swipes > 0)

    relays = sum(c.get("relays", 0) for c in counts.values())
    opened = sum(len(r.accepted) + len(r.door_codes) + len(r.remote_opens) for r in record.values())
    bad = [d.number for d in run.doors
           if counts.get(d.reader_port, {}).get("relays", -1)
           != len(record[d.number].accepted) + len(record[d.number].door_codes) + len(record[d.number].remote_opens)]
    check("relays at the controllers = accepted swipes + door codes + remote opens",
          "%d = %d (doors off: %s)" % (relays, opened, bad or "none"), not bad and relays > 0)

    bad = []
    for d in run.doors:
        c, r = counts.get(d.reader_port, {}), record[d.number]
        wrong = c.get("keys", 0) - len(r.door_codes) - c.get("key_beeps", 0)
        if c.get("error_beeps", -1) != r.refused + wrong:
            bad.append(d.number)
    check("error beeps = refused swipes + wrong codes", "doors off: %s" % (bad or "none"), not bad)

    alarm_doors = [d for d in run.doors if d.output_mode == 1]
    alarms = sum(record[d.number].sensor_alarms for d in run.doors)
    bad = [d.number for d in alarm_doors
           if counts.get(d.reader_port, {}).get("alarms", -1) != record[d.number].sensor_alarms + record[d.number].disarms]
    check("alarm outputs at the controllers = sensor alarms + disarms",
          "%d sensor alarms (doors off: %s)" % (alarms, bad or "none"), not bad and alarms > 0)

    # Logs.
    errors, bad, lines = [], [], 0
    for d in run.doors:
        daily, monthly, errs = read_logs(d)
        errors += errs
        lines += len(daily)
        expected = expected_log_records(record[d.number], cards_by_display)
        want = collections.Counter((c, h) for c, h, _ in expected)
        got_daily = collections.Counter((c, h) for c, h, _ in daily)
        got_monthly = collections.Counter((c, h) for c, h, _ in monthly)
        directions_ok = all(x[2] in ("進", "出", "  ") for x in daily + monthly)
        if want != got_daily or want != got_monthly or not directions_ok:
            bad.append(d.number)
    check("daily and monthly log lines = the decisions, Big5 with CR LF",
          "%d lines; doors off: %s; %s" % (lines, bad or "none", errors[:2] or "no bad bytes"),
          not bad and not errors and lines > 0)

    # The card file.
    cards, error = read_card_file(run)
    last_in_out = {}
    # The last accepted swipe in the record's order holds the card's whole in/out text.
    by_location = {d.location: d.number for d in run.doors}
    for line in run.station_output.splitlines():
        m = LINE.match(line)
        if m and m.group(2) in by_location:
            a = ACCEPTED.match(m.group(4))
            if a:
                last_in_out[cards_by_display[(a.group(1), a.group(2))].card_no] = a.group(3)
    mismatched = []
    if cards is not None:
        for (card_no, holder, rights, in_out, password), card in zip(cards, run.cards):
            if (card_no, holder, rights, password) != (card.card_no, card.holder, card.rights, card.password) \
                    or in_out != last_in_out.get(card_no, ""):
                mismatched.append(card_no)
    check("card file whole, in/out flags = the last accepted swipes",
          error or "%d cards, %d with flags, %d off" % (len(cards), len(last_in_out), len(mismatched)),
          cards is not None and len(cards) == len(run.cards) and not mismatched)

    notices = sum(len(r.notices) for r in record.values())
    check("no log or card file write failed", "%d notices" % notices, notices == 0)

    # Event clips.
    clips = sorted(glob.glob(os.path.join(run.site, "records", "door*", "*.hgd")))
    failed = []
    frames = 0
    with tempfile.TemporaryDirectory() as scratch:
        for clip in clips:
            n = clip_decodes(run, clip, scratch)
            frames += n
            if n <= 0:
                failed.append(os.path.basename(clip))
    check("every event clip opens and decodes (hgdtool, ffprobe)",
          "%d clips, %d frames, %d failed %s" % (len(clips), frames, len(failed), failed[:3]),
          clips and not failed)

    rows += prove_recordings(run)
    rows += prove_links(run, record)

    # Memory and descriptors under load: minutes 5 to 10 against the last
    # five minutes, memory as a median. Descriptors by kind: sockets (links,
    # still pictures, clients) and recordings being written come and go with
    # the load, so they are held to what the run can have open at once, while
    # every other descriptor must stay as it was.
    loaded = [s for s in run.samples if 300 <= s[0] <= run.load_end and s[1] and s[2]]
    first = [s for s in loaded if s[0] < 600][:10]
    last = loaded[-10:]
    if len(loaded) >= 8:
        rss0, rss1 = median(s[1] for s in first), median(s[1] for s in last)
        growth = "RSS %d -> %d KB (%+.1f %%)" % (rss0, rss1, 100.0 * (rss1 - rss0) / rss0)
        if address_sanitized(os.path.join(run.bin_dir, "vestra-m")):
            # The sanitizer holds freed memory back (256 MB by default) to
            # catch late uses, so the resident size says nothing of leaks; its
            # leak check at the stop, below, does.
            check("memory (AddressSanitizer holds freed memory; leaks judged at the stop)",
                  growth, True)
        else:
            check("memory flat after 5 minutes (growth < 5 %)", growth, rss1 < rss0 * 1.05)
        other0 = max(descriptor_groups(s[3], run.site)[2] for s in first)
        other1 = max(descriptor_groups(s[3], run.site)[2] for s in last)
        check("descriptors other than sockets and the site's files flat after 5 minutes (growth < 5 %)",
              "%d -> %d" % (other0, other1), other1 <= other0 * 1.05)
    else:
        first, last = run.samples[0], run.samples[-1]
        check("memory and open files (run too short to judge growth)",
              "RSS %s -> %s KB, fds %s -> %s" % (first[1], last[1], first[2], last[2]), True)
    doors = len(run.doors)
    socket_limit = SOCKETS_A_DOOR * doors + load.MESSAGE_CLIENTS + 2
    sockets = max((descriptor_groups(s[3], run.site)[0] for s in run.samples), default=0)
    site_files = max((descriptor_groups(s[3], run.site)[1] for s in run.samples), default=0)
    check("sockets never above %d (%d a door, the clients, the listener)"
          % (socket_limit, SOCKETS_A_DOOR), "at most %d" % sockets, sockets <= socket_limit)
    check("files of the site open at once never above 2 a door (full time, event clip, photo, log)",
          "at most %d" % site_files, site_files <= 2 * doors)

    t = run.timeline
    check("hostile client's connections taken, every other client served",
          "%d connections, %d refused; %d logins" % (t.hostile_connections, t.hostile_refused,
                                                    t.sent["logins"]),
          t.hostile_connections > 0 and t.hostile_refused == 0 and logins_answered(run) == t.sent["logins"])
    # A door keeps one remote command until its next free tick; a later one
    # for the same door replaces it, so fewer are carried out than were sent.
    offline = sum(r.remote_offline for r in record.values())
    remote = sum(len(r.remote_opens) for r in record.values()) + offline
    check("remote opens carried out (+ refused off-line) of those sent",
          "%d + %d of %d" % (remote - offline, offline, t.sent["remote"]),
          0 < remote <= t.sent["remote"])
    check("no crash", "station %s at the end" % ("running" if run.station_alive else "gone"),
          run.station_alive)
    unfiled = files_in_work_areas(run.site)
    check("stopped by SIGTERM: exit 0, every recording filed",
          "exit %s, %d files left in work areas %s" % (run.station_code, len(unfiled), unfiled[:2]),
          run.station_code == 0 and not unfiled)
    reports = sanitizer_reports(run)
    check("no sanitizer report in any program's output", "%d (%s)" % (len(reports), reports[:2] or "none"),
          not reports)
    return rows


def sanitizer_reports(run):
    found = []
    for path in glob.glob(os.path.join(run.folder, "*.log")):
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        if re.search(r"ERROR: (Address|Leak)Sanitizer|runtime error:", text):
            found.append(os.path.basename(path))
    return found


def descriptor_groups(kinds, site):
    """Sockets, files of the site (recordings, photos, logs being written)
    and the rest, of one /proc sample."""
    sockets = kinds.get("socket", 0)
    site_files = sum(n for kind, n in kinds.items() if kind.startswith(site + os.sep))
    return sockets, site_files, sum(kinds.values()) - sockets - site_files


def address_sanitized(program):
    """The program was built with AddressSanitizer."""
    try:
        with open(program, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as image:
            return image.find(b"__asan_init") != -1
    except (OSError, ValueError):
        return False


def files_in_work_areas(site):
    """Recordings a recorder began and never filed."""
    left = []
    for folder, _, files in os.walk(site):
        if os.path.basename(folder) == "workarea":
            left += [os.path.join(folder, f) for f in files]
    return left


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def logins_answered(run):
    answered = 0
    for path in glob.glob(os.path.join(run.folder, "msgclient*.log")):
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        answered += 1 if re.search(r"logged in: level 5", text) else 0
    return answered


def prove_recordings(run):
    rows = []
    db = os.path.join(run.site, "fulltime")
    recdb = os.path.join(run.bin_dir, "recdb")
    code, out = run_tool([recdb, "locations", db])
    locations = json.loads(out).get("locations", []) if code == 0 else []
    rows.append(Row("full-time database opens, one location a door", "%d locations" % len(locations),
                    code == 0 and len(locations) == len(run.doors)))
    capacity = site_folder.CAPACITY_MB * 1024 * 1024
    over, files_total, gaps_bad, covered, span, kept_all = [], 0, [], 0, 0, []
    started = wall_seconds(run.start)
    for door in run.doors:
        code, out = run_tool([recdb, "files", db, door.location, "0"])
        files = json.loads(out).get("files", []) if code == 0 else []
        # The oldest kept recording began this long after the run: the rest went for the capacity.
        if files and (seconds(files[0]["start"][-8:]) - started) % 86400 < 60:
            kept_all.append(door.number)
        sizes = [os.path.getsize(os.path.join(db, f["path"].lstrip("/\\")))
                 for f in files if f["path"] and os.path.exists(os.path.join(db, f["path"].lstrip("/\\")))]
        files_total += len(files)
        if sum(sizes) > capacity and len(sizes) > 1:
            over.append(door.number)
        code, out = run_tool([recdb, "intervals", db, door.location, "0"])
        intervals = json.loads(out).get("intervals", []) if code == 0 else []
        if code != 0 or not intervals:
            gaps_bad.append(door.number)
            continue
        stamps = [(seconds(i["start"][-8:]), seconds(i["end"][-8:])) for i in intervals]
        covered += sum((b - a) % 86400 for a, b in stamps)
        span += (stamps[-1][1] - stamps[0][0]) % 86400
        for (a0, b0), (a1, b1) in zip(stamps, stamps[1:]):
            gap = (a1 - b0) % 86400
            down = run.timeline.server_down
            allowed = STREAM_RETRY_S + SLACK_S
            if down and down[0] == door.number:
                allowed += down[2] - down[1]
            if not run.counts_only and gap > allowed:
                gaps_bad.append(door.number)
    long_run = run.minutes >= 10 and not run.counts_only
    rows.append(Row("capacity held (indexed files of a location within %d MB), old recordings deleted"
                    % site_folder.CAPACITY_MB,
                    "%d files kept; doors over: %s; doors still holding their first minute: %s"
                    % (files_total, over or "none", kept_all or "none"),
                    not over and not (long_run and kept_all)))
    rows.append(Row("intervals cover the streaming time but for drops and the server down",
                    "%.1f %% of %d s covered; doors off: %s" % (100.0 * covered / max(span, 1), span,
                                                               sorted(set(gaps_bad)) or "none"),
                    not gaps_bad))
    return rows


def prove_links(run, record):
    rows = []
    t = run.timeline
    late, lost = [], []
    for when, number in t.restarts:
        events = record[number].link
        if not came_back(events, wall_seconds(when), 86400 if run.counts_only else
                         load.RESTART_DOWN_S + LINK_RETRY_S + SLACK_S):
            late.append(number)
    ups = sum(1 for r in record.values() for _, w in r.link if w == "up")
    last_up = [n for n, r in record.items() if not r.link or r.link[-1][1] != "up"]
    rows.append(Row("each link came back within its retry after every restart",
                    "%d restarts, %d reconnects; late: %s; not up at the end: %s"
                    % (len(t.restarts), ups, late or "none", last_up or "none"),
                    not late and not last_up and ups >= len(t.restarts)))
    for when, number in t.drops:
        if not came_back(record[number].video, wall_seconds(when),
                         86400 if run.counts_only else STREAM_RETRY_S + SLACK_S):
            lost.append(number)
    if t.server_down:
        number = t.server_down[0]
        if not came_back(record[number].video, wall_seconds(t.server_down_wall[1]),
                         86400 if run.counts_only else STREAM_RETRY_S + SLACK_S):
            lost.append(number)
    downs = sum(1 for r in record.values() for _, w in r.video if w == "down")
    not_up = [n for n, r in record.items() if not r.video or r.video[-1][1] != "up"]
    rows.append(Row("each stream came back after every drop and the server's outage",
                    "%d drops, %d losses seen; late: %s; not up at the end: %s"
                    % (len(t.drops), downs, lost or "none", not_up or "none"),
                    not lost and not not_up and downs >= len(t.drops)))
    return rows


def table(rows):
    width = max(len(r.check) for r in rows)
    lines = ["| %-*s | %s | %s |" % (width, "check", "result", "figures"),
             "|-%s-|------|---------|" % ("-" * width)]
    for r in rows:
        lines.append("| %-*s | %s | %s |" % (width, r.check, "ok  " if r.ok else "FAIL", r.figure))
    return "\n".join(lines)
