#!/usr/bin/env bash
# demo.sh: installs what the suite needs, builds the station, the
# card-reader and video server simulators and the remote message client,
# writes a demo working folder for four doors under demo/, starts four
# simulated controllers, four simulated video servers and the station (under
# Xvfb when there is no display), logs three remote clients in to its message
# service, plays a short scenario and leaves screenshots and the programs'
# output in demo/.
#   DEMO_PRESET=dev tools/demo.sh   reuses another build preset
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=$root/demo
preset=${DEMO_PRESET:-release}

"$root/tools/bootstrap.sh"
(cd "$root" && cmake --preset "$preset" >/dev/null &&
  cmake --build --preset "$preset" --target vestra-m cardreader-sim videoserver-sim \
    vestra-demo-data msgclient)
bin=$root/build/$preset/bin

rm -rf "$demo"
mkdir -p "$demo"
# The demo folder is the station's site folder (cards, door list, sounds)
# and its working folder.

pids=()
cleanup() {
  # Stopped, the station closes its doors and files its recordings: that
  # needs its screen and its devices, so they go after it.
  if [ -n "${station_pid:-}" ] && kill "$station_pid" 2>/dev/null; then
    for _ in $(seq 150); do kill -0 "$station_pid" 2>/dev/null || break; sleep 0.2; done
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$demo/.sim-commands" "$demo/.video-commands" "$demo/.guard-commands"
}
trap cleanup EXIT

mkfifo "$demo/.sim-commands"
"$bin/cardreader-sim" <"$demo/.sim-commands" >"$demo/cardreader-sim.log" 2>&1 &
pids+=($!)
exec 3>"$demo/.sim-commands"
sim() { echo "$*" >&3; }

for n in 1 2 3 4; do sim "add 0 $n door$n"; done
ports=()
for _ in $(seq 100); do
  mapfile -t ports < <(grep -o 'controller on port [0-9]*' "$demo/cardreader-sim.log" | awk '{print $4}')
  ((${#ports[@]} >= 4)) && break
  sleep 0.1
done
((${#ports[@]} >= 4)) || { echo "the simulator did not start its controllers" >&2; exit 1; }

# The video servers: the front door's camera at 704x480 (moving test pictures
# that ffmpeg encodes once), the others drawn and smaller.
ffmpeg -v error -f lavfi -i testsrc2=size=704x480:rate=25 -t 10 -c:v mpeg4 -b:v 2000k -g 25 \
  -bf 0 -f m4v -y "$demo/front-camera.m4v"
mkfifo "$demo/.video-commands"
"$bin/videoserver-sim" <"$demo/.video-commands" >"$demo/videoserver-sim.log" 2>&1 &
pids+=($!)
exec 4>"$demo/.video-commands"
video() { echo "$*" >&4; }
video "add front source=$demo/front-camera.m4v rate=25"
for name in back server garage; do video "add $name size=352x240 rate=10"; done
video_ports=()
for _ in $(seq 100); do
  mapfile -t video_ports < <(grep -o '^server [0-9]* "[a-z]*" 127.0.0.1:[0-9]*' "$demo/videoserver-sim.log" | awk -F: '{print $2}')
  ((${#video_ports[@]} >= 4)) && break
  sleep 0.1
done
((${#video_ports[@]} >= 4)) || { echo "the video simulator did not start its servers" >&2; exit 1; }
"$bin/vestra-demo-data" "$demo" "${ports[@]:0:4}" "${video_ports[@]:0:4}"

if [ -z "${DISPLAY:-}" ]; then
  display_number=$((90 + RANDOM % 400))
  Xvfb ":$display_number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display_number" ] && break
    sleep 0.1
  done
  export DISPLAY=":$display_number"
fi

# The station speaks to a Traditional Chinese desktop: dates in its forms.
# Its message service listens on a free port above 1024 (1001 needs root).
message_port=$((20000 + RANDOM % 20000))
(cd "$demo" && LANG=zh_TW.UTF-8 QT_QPA_PLATFORM=xcb exec "$bin/vestra-m" --site "$demo" \
  --message-port "$message_port" >station.log 2>&1) &
station_pid=$!
pids+=($!)

shots=()
shot() {
  import -window root "$demo/$1"
  shots+=("$demo/$1")
}

sleep 4
shot 01-four-doors-online.png

# Three remote clients log in and ask for door events: the guard (level 5,
# commands from a line pipe) gets them; the two onlookers hold level-1 cards,
# so theirs are refused and they see notices and broadcasts only. Each
# prints what reaches it.
mkfifo "$demo/.guard-commands"
"$bin/msgclient" 127.0.0.1 "$message_port" 0000100001 1234 保全室 \
  <"$demo/.guard-commands" >"$demo/msgclient-guard.log" 2>&1 &
pids+=($!)
exec 5>"$demo/.guard-commands"
guard() { echo "$*" >&5; }
guard subscribe
echo subscribe | "$bin/msgclient" 127.0.0.1 "$message_port" 0004212345 1234 櫃台 \
  >"$demo/msgclient-desk.log" 2>&1 &
pids+=($!)
echo subscribe | "$bin/msgclient" 127.0.0.1 "$message_port" 0018824910 1234 總務 \
  >"$demo/msgclient-office.log" 2>&1 &
pids+=($!)

# Decisions: at the front door 王小明 is let in; at the garage 陳美玲 is
# refused (her mask stops at station 2) and at the server room the disabled
# card of 林志強; the server room opens by its door code. The back door's
# frames arrive split, the garage's merged two to a write.
sim "split ${ports[1]} on"
sim "merge ${ports[3]} on"
sim "card ${ports[0]} 002A3039 in"
sim "card ${ports[3]} 00BC614E in"
sim "card ${ports[2]} 0001E240 in"
sim "key ${ports[2]} 1234"
sleep 3
shot 02-cards-and-door-code.png

# One in, one out at the back door: 陳美玲 goes in, then tries to go in
# again without having gone out.
sim "card ${ports[1]} 00BC614E in"
sleep 2.5
sim "card ${ports[1]} 00BC614E in"
sleep 1
shot 03-one-in-one-out-refused.png

# The front door is armed by its arm code (ALARM dark orange); its contact
# opens: the alarm (ALARM red, the controller's alarm output on, the panel
# pops up in the middle).
sim "key ${ports[0]} 5678"
sleep 1.5
shot 04-front-door-armed.png
sim "door ${ports[0]} ajar"
sleep 1.5
shot 05-door-contact-alarm.png

# 王小明's card releases the door; half a second later it is disarmed
# (ALARM grey) and the alarm output is switched off.
sim "door ${ports[0]} closed"
sim "card ${ports[0]} 002A3039 out"
sleep 1.5
shot 06-released-by-card.png

# The server room's controller goes silent: Off-Line after about 15 s.
sim "silent ${ports[2]} on"
sleep 18
shot 07-server-room-silent.png

sim "silent ${ports[2]} off"
sleep 3
shot 08-server-room-back.png

# The garage's video server sees motion while the door is disarmed: nothing
# happens; its doorbell rings: the panel pops up and records an "R" clip.
video "motion 4 1 trigger 90 100 100 400 400"
sleep 1
video "di 4 1 1"
sleep 1.5
shot 09-doorbell-pops-up.png
video "di 4 1 0"
# The clip runs five seconds from its first key frame, then it is filed.
sleep 12

# The guard opens the garage from his workstation: the panel opens the door
# on its next tick, and its message reaches the message window's event list
# and the guard's client.
guard "open 3"
sleep 2.5
shot 10-remote-open-message-window.png

guard quit

# A click on the front door's title bar (the panel sits at the top left of
# the screen) makes it the active panel: it shows its live picture, the
# other three their still pictures, renewed every 2.5 s under a time stamp.
xdotool mousemove 100 36 click 1
sleep 4
shot 11-front-live-three-stills.png
# A click on its MIC OFF indicator: talk mode, the panel larger in the middle
# (without a microphone its message line says why).
xdotool mousemove 188 200 click 1
sleep 2
shot 12-front-door-talk.png

sim quit
video quit
printf '%s\n' "${shots[@]}" "$demo"/records/*.txt "$demo/records"/*.hgd "$demo/station.log" \
  "$demo/cardreader-sim.log" "$demo/videoserver-sim.log" "$demo"/msgclient-*.log
