# pane_test.sh TMUX EMULATOR PROGRAM: runs PROGRAM (under EMULATOR, if not
# empty) in a detached 80x25 tmux pane of a server of its own, waits for its
# end and compares the pane's first lines and the exit status with the report.
set -u
tmux=$1 emulator=$2 program=$3
export LC_ALL=C.UTF-8
socket=$(mktemp -u /tmp/calc-pane-XXXXXX)
trap '"$tmux" -S "$socket" kill-server 2>/dev/null; rm -f "$socket"' EXIT
"$tmux" -S "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "$emulator $program; echo \"status \$?\" > $socket.status; sleep 30" || exit 1
for _ in $(seq 1 100); do
  [ -s "$socket.status" ] && break
  sleep 0.1
done
pane=$("$tmux" -S "$socket" capture-pane -p | head -n 2)
status=$(cat "$socket.status" 2>/dev/null)
rm -f "$socket.status"
expected="Дано : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700
Дано : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800"
if [ "$pane" != "$expected" ] || [ "$status" != "status 0" ]; then
  printf 'pane:\n%s\n%s\n' "$pane" "$status"
  exit 1
fi
