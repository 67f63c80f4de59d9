#!/usr/bin/env bash
# ipsetter-lab.sh up NAME COUNT | down NAME | sweep PREFIX
# A private network for the installer and its simulated devices, made of
# network namespaces so that nothing reaches this machine's own network:
#   NAME-pc      the installer's side: bridge "lan" with 192.168.50.1/24
#   NAME-d1..N   one per device: interface "eth0" with MAC 00:02:d1:00:00:0K,
#                linked to the bridge, no address (the installation state)
# Needs root (or CAP_NET_ADMIN and CAP_SYS_ADMIN). "down" removes them all;
# "sweep PREFIX" removes the labs named PREFIX<pid> whose process is gone
# (left behind by a run that was killed).
set -euo pipefail
usage() { echo "usage: $0 up NAME COUNT | down NAME | sweep PREFIX" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1 name=$2

down() {
  for ns in $(ip netns list | awk '{print $1}' | grep -E "^${name}-(pc|d[0-9]+)$" || true); do
    ip netns del "$ns" 2>/dev/null || true
  done
}

case $action in
  down) down ;;
  sweep)
    for ns in $(ip netns list | awk '{print $1}' | grep -E "^${name}[0-9]+-(pc|d[0-9]+)$" || true); do
      pid=${ns#"$name"}
      pid=${pid%%-*}
      [ -d "/proc/$pid" ] || ip netns del "$ns" 2>/dev/null || true
    done
    ;;
  up)
    [ $# -eq 3 ] || usage
    count=$3
    trap 'down' ERR
    ip netns add "$name-pc"
    ip -n "$name-pc" link set lo up
    ip -n "$name-pc" link add lan type bridge
    ip -n "$name-pc" addr add 192.168.50.1/24 dev lan
    ip -n "$name-pc" link set lan up
    # Searches go to 255.255.255.255, which needs a route.
    ip -n "$name-pc" route add default dev lan
    for k in $(seq 1 "$count"); do
      ns="$name-d$k"
      ip netns add "$ns"
      ip -n "$ns" link set lo up
      ip -n "$name-pc" link add "port$k" type veth peer name eth0 netns "$ns"
      ip -n "$ns" link set eth0 address "$(printf '00:02:d1:00:00:%02x' "$k")"
      ip -n "$name-pc" link set "port$k" master lan up
      ip -n "$ns" link set eth0 up
      ip -n "$ns" route add default dev eth0 2>/dev/null || true
    done
    ;;
  *) usage ;;
esac
