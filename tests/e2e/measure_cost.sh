#!/usr/bin/env bash
# Measures what a normal 80x25 run of calc-report costs in a real terminal (a
# tmux pane, UTF-8 locale) and prints the figures with their ratios:
#   bytes sent to the terminal   vs the fewest that draw the same screen
#   write(2) calls               vs one for the clear and one per line
#   user-space instructions      vs a static C program that only returns
# Usage: tests/e2e/measure_cost.sh [BUILD_DIR]   (default build/default)
# Needs tmux, strace, valgrind and a C compiler (cc).
set -euo pipefail
build_dir=$(realpath "${1:-$(dirname "$0")/../../build/default}")
program=$build_dir/report/calc-report
[[ -x $program ]] || { echo "no $program: build calc-report first" >&2; exit 1; }

work=$(mktemp -d)
socket=calc-cost-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# Runs a command line in an 80x25 pane and waits (bounded) until it has ended.
run_in_pane() {
  rm -f "$work/done"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    bash --noprofile --norc -c "$1; touch '$work/done'; exec sleep 600"
  for ((i = 0; i < 3000; i++)); do
    [[ -e $work/done ]] && break
    sleep 0.01
  done
  [[ -e $work/done ]] || { echo "the run did not end in time" >&2; exit 1; }
  tmux -L "$socket" kill-server 2>/dev/null || true
}

callgrind_total() {
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1"
}

# Bytes and write calls: every write(2) to standard output.
run_in_pane "strace -f -e trace=write -o '$work/strace' '$program'"
writes=$(grep -c '^[0-9]* *write(1,' "$work/strace" || true)
bytes=$(sed -n 's/^[0-9]* *write(1, .*)[[:space:]]*= \([0-9]*\)$/\1/p' "$work/strace" | paste -sd+)
bytes=$((bytes))

# The fewest bytes for the same screen: home and erase (ESC [ H ESC [ 2 J),
# then each line's UTF-8 text and a CR LF, which leaves the cursor on row 3.
line1="Дано : x = 1.5 , y = 2.2 , Q = 1.267 , Z = 2.033 , U = 3.700"
line2="Дано : x = 2.6 , y = 0.2 , Q = 0.830 , Z = 0.573 , U = 2.800"
fewest=$((7 + $(printf %s "$line1" | wc -c) + 2 + $(printf %s "$line2" | wc -c) + 2))

# Instructions: the program on the terminal, and the empty static C program.
run_in_pane "valgrind --tool=callgrind --callgrind-out-file='$work/program.out' '$program' 2> '$work/program.err'"
printf 'int main(void) { return 0; }\n' > "$work/empty.c"
cc -O2 -static -o "$work/empty" "$work/empty.c"
valgrind --tool=callgrind --callgrind-out-file="$work/empty.out" "$work/empty" 2> "$work/empty.err"
program_instructions=$(callgrind_total "$work/program.err")
empty_instructions=$(callgrind_total "$work/empty.err")

# A ratio with three decimals, in integer arithmetic.
ratio() { printf '%d.%03d' $(($1 / $2)) $(($1 * 1000 / $2 % 1000)); }
printf 'bytes to the terminal  %6d   fewest %6d          ratio %s (goal <= 1.25)\n' \
  "$bytes" "$fewest" "$(ratio "$bytes" "$fewest")"
printf 'write calls            %6d   clear + 2 lines %3d\n' "$writes" 3
printf 'instructions           %6d   empty static C %6d  ratio %s (goal <= 3)\n' \
  "$program_instructions" "$empty_instructions" \
  "$(ratio "$program_instructions" "$empty_instructions")"
