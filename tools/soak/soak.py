#!/usr/bin/env python3
"""The soak run: vestra-m with 16 doors on cardreader-sim and videoserver-sim,
remote clients and a hostile one, for N minutes, then proofs from what the
programs left behind: controller counts, logs, the card file, clips, the
full-time database and /proc samples. Prints a table; exits 1 when a proof
fails. Loopback only."""

import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time

# The driver runs from the source tree and leaves nothing in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import load  # noqa: E402
import programs  # noqa: E402
import proofs  # noqa: E402
import site_folder  # noqa: E402

SAMPLE_S = 30
SETTLE_S = 25  # links come back within their 20 s retry
STOP_S = 90  # the doors close 800 ms apart, then the program ends


def arguments():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--minutes", type=int, default=60)
    p.add_argument("--preset", default="dev", help="build preset: its programs in build/PRESET/bin")
    p.add_argument("--bin", help="the programs' folder (instead of the preset's)")
    p.add_argument("--keep", help="run in this folder and keep it (default: a temporary one)")
    p.add_argument("--counts-only", action="store_true",
                   help="prove counts only, no time bounds (for short runs on a loaded machine)")
    p.add_argument("--seed", type=int, default=None)
    args = p.parse_args()
    args.bin = args.bin or os.path.join(root, "build", args.preset, "bin")
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    return args


def start_controllers(folder, bin_dir):
    sim = programs.Program("cardreader-sim", [os.path.join(bin_dir, "cardreader-sim")], folder)
    sim.send("trace off")
    for n in range(1, site_folder.DOORS + 1):
        sim.send("add 0 %d door%d" % (n, n))
    ports = sim.wait_output(r"controller on port (\d+) station", site_folder.DOORS)
    if not ports:
        raise SystemExit("cardreader-sim did not start its controllers")
    return sim, [int(p) for p in ports]


def start_video(folder, bin_dir):
    names = ["door%02d" % n for n in range(1, site_folder.DOORS + 1)]
    sim = programs.Program("videoserver-sim",
                           [os.path.join(bin_dir, "videoserver-sim"), "size=320x240", "rate=10"]
                           + names, folder)
    ports = sim.wait_output(r'server \d+ "door\d+" 127\.0\.0\.1:(\d+)', site_folder.DOORS)
    if not ports:
        raise SystemExit("videoserver-sim did not start its servers")
    return sim, [int(p) for p in ports]


def main():
    args = arguments()
    folder = args.keep or tempfile.mkdtemp(prefix="vestra-soak-")
    os.makedirs(folder, exist_ok=True)
    site = os.path.join(folder, "site")
    print("soak: %d minutes, seed %d, programs in %s, outputs in %s"
          % (args.minutes, args.seed, args.bin, folder), flush=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="zh_TW.UTF-8")
    cardsim, reader_ports = start_controllers(folder, args.bin)
    videosim, video_ports = start_video(folder, args.bin)
    doors, cards = site_folder.write_site(site, reader_ports, video_ports)
    message_port = proofs.free_port()
    station = programs.Program("vestra-m", [os.path.join(args.bin, "vestra-m"), "--site", site,
                                            "--message-port", str(message_port)],
                               folder, env=env, cwd=site)
    guards = [c for c in cards if c.rights.startswith("5")]

    def start_client(n):
        card = guards[n - 1]
        return programs.Program("msgclient%d-%d" % (n, int(time.time() * 1000) % 10**9),
                                [os.path.join(args.bin, "msgclient"), "127.0.0.1", str(message_port),
                                 card.card_no, card.password, "guard%d" % n], folder)

    samples = []  # (seconds since start, RSS KB, fds, fds by kind)
    t0 = time.monotonic()
    next_sample = [t0]

    sample_log = open(os.path.join(folder, "samples.txt"), "w")

    def sample():
        now = time.monotonic()
        if now >= next_sample[0]:
            kinds = programs.fd_kinds(station.pid)
            samples.append((now - t0, programs.resident_kb(station.pid), sum(kinds.values()), kinds))
            sample_log.write("%.0f s  RSS %s KB  fds %s  %s\n" % samples[-1])
            sample_log.flush()
            next_sample[0] += SAMPLE_S

    start_wall = time.time()
    scenario = load.Load(doors, cards, cardsim, videosim, start_client, args.minutes, args.seed)
    scenario.run(t0 + 5, message_port, on_tick=sample)
    load_end = time.monotonic() - t0
    # Every link and stream back, then the controllers' own counts.
    settle_end = time.monotonic() + SETTLE_S
    while time.monotonic() < settle_end:
        sample()
        time.sleep(0.5)
    end_wall = time.time()
    sample_log.close()
    alive = station.alive()
    for d in doors:
        cardsim.send("count %d" % d.reader_port)
    counts = cardsim.wait_output(r"port (\d+) cards .*", site_folder.DOORS, timeout=20) or []
    counts_text = cardsim.output()
    station_code = station.terminate(timeout=STOP_S)
    cardsim.stop()
    videosim.stop()

    run = proofs.Run(folder=folder, site=site, bin_dir=args.bin, doors=doors, cards=cards,
                     station_output=station.output(), controller_output=counts_text,
                     timeline=scenario.timeline, samples=samples, station_alive=alive,
                     station_code=station_code, start=start_wall, end=end_wall, load_end=load_end,
                     minutes=args.minutes, counts_only=args.counts_only)
    rows = proofs.prove(run)
    print(proofs.table(rows))
    failed = [r for r in rows if not r.ok]
    print("soak: %s; outputs in %s" % ("FAILED: %d checks" % len(failed) if failed else "all checks passed",
                                       folder), flush=True)
    if not failed and not args.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
