#!/usr/bin/env bash
# Measures what a normal 80x25 run of calc-report costs in a real terminal (a
# tmux pane, UTF-8 locale) and prints the figures with their ratios:
#   bytes sent to the terminal   vs the fewest that draw the same screen
#   write(2) calls               vs one for the clear and one per line
#   user-space instructions      vs a static C program that only returns, run
#                                in the same pane, and where the program's own
#                                share goes
# and, when the Windows build is there, the size of calc-report.exe as built
# and stripped and what it imports, against a do-nothing program of the same
# build.
# Usage: tests/e2e/measure_cost.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]
#        (default build/default and build/windows)
# Needs tmux, strace, valgrind and a C compiler (cc); the Windows figures need
# the mingw-w64 binutils.
set -euo pipefail
here=$(dirname "$0")
build_dir=$(realpath "${1:-$here/../../build/default}")
windows_build_dir=$(realpath -m "${2:-$here/../../build/windows}")
program=$build_dir/report/calc-report
[[ -x $program && -x $build_dir/tests/support/run-in-pane ]] ||
  { echo "no $program or run-in-pane: build the tests first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# Runs a command line in an 80x25 pane, the suites' own, until it has ended.
run_in_pane() {
  "$build_dir/tests/support/run-in-pane" 80 25 "$1" ||
    { echo "the run did not end in time" >&2; exit 1; }
}

# A ratio with three decimals, in integer arithmetic.
ratio() { printf '%d.%03d' $(($1 / $2)) $(($1 * 1000 / $2 % 1000)); }

# Bytes and write calls: every write(2) to standard output.
run_in_pane "strace -f -e trace=write -o '$work/strace' '$program'"
writes=$(grep -c '^[0-9]* *write(1,' "$work/strace" || true)
bytes=$(sed -n 's/^[0-9]* *write(1, .*)[[:space:]]*= \([0-9]*\)$/\1/p' "$work/strace" | paste -sd+)
bytes=$((bytes))

# The fewest bytes for the same screen: home and erase (ESC [ H ESC [ 2 J),
# then each line's UTF-8 text and a CR LF, which leaves the cursor on row 3.
# The lines are the suites' own expectation (tests/support/expected_report.h).
expected() {
  sed -n "s/^inline const std::string $1 = \"\(.*\)\";.*/\1/p" "$here/../support/expected_report.h"
}
line1=$(expected kLabelCyrillic)$(expected kLineRest1)
line2=$(expected kLabelCyrillic)$(expected kLineRest2)
[[ ${#line1} == 60 && ${#line2} == 60 ]] ||
  { echo "no report lines in tests/support/expected_report.h" >&2; exit 1; }
fewest=$((7 + $(printf %s "$line1" | wc -c) + 2 + $(printf %s "$line2" | wc -c) + 2))

printf 'bytes to the terminal  %6d   fewest %6d          ratio %s (goal <= 1.25)\n' \
  "$bytes" "$fewest" "$(ratio "$bytes" "$fewest")"
printf 'write calls            %6d   clear + 2 lines %3d\n' "$writes" 3

# Instructions: the program and the empty static C program, each on the same
# terminal with the same environment (the C start-up's cost grows with it).
printf 'int main(void) { return 0; }\n' > "$work/empty.c"
cc -O2 -static -o "$work/empty" "$work/empty.c"
callgrind() {
  run_in_pane "valgrind --tool=callgrind --callgrind-out-file='$work/$2.out' '$1' 2> '$work/$2.err'"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$2.err"
}
program_instructions=$(callgrind "$program" program)
empty_instructions=$(callgrind "$work/empty" empty)
printf 'instructions           %6d   empty static C %6d  ratio %s (goal <= 1.25)\n' \
  "$program_instructions" "$empty_instructions" \
  "$(ratio "$program_instructions" "$empty_instructions")"

# The split, from the inclusive cost of the functions that call no one of
# the others (callgrind_annotate lists a function once by its file's full
# path with everything it calls, and again by parts).
callgrind_annotate --inclusive=yes --threshold=100 "$work/program.out" >"$work/program.annotated"
inclusive() {
  sed -n "s|^ *\([0-9,]*\) (.*%)  /[^ ]*:$1\$|\1|p" "$work/program.annotated" | tr -d , |
    sort -n | tail -1 | sed 's/^$/0/'
}
main=$(inclusive 'main')
report=$(inclusive 'report::RunReport()')
console_start=$(inclusive 'console::StartUp()')
clear=$(inclusive 'console::ClearWindow()')
transfers=$(inclusive 'console::Transfer(.*)')
formatting=$(inclusive 'report::FormatReal(.*)')
printf '  C start-up and exit (outside main)                     %6d\n' \
  $((program_instructions - main))
printf '  program start-up and end (runtime, console start-up)   %6d\n' \
  $((main - report + console_start))
printf '  formatting (FormatReal, ten numbers)                   %6d\n' "$formatting"
printf '  console (clear and two transfers)                      %6d\n' $((clear + transfers))
printf '  the rest (driver, output stream, formula, I/O checks)  %6d\n' \
  $((report - console_start - clear - transfers - formatting))

# The Windows program: its size and imports beside a program that only returns.
exe=$windows_build_dir/report/calc-report.exe
do_nothing=$windows_build_dir/tests/probes/do-nothing.exe
if [[ -f $exe && -f $do_nothing ]] && command -v i686-w64-mingw32-strip >/dev/null; then
  size() { stat -c %s "$1"; }
  stripped() { i686-w64-mingw32-strip -o "$work/stripped.exe" "$1" && size "$work/stripped.exe"; }
  kernel_imports() {
    i686-w64-mingw32-objdump -p "$1" |
      awk '/DLL Name:/ { dll = $3 } dll == "KERNEL32.dll" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { n++ }
           END { print n + 0 }'
  }
  printf 'calc-report.exe        %6d B as built, %6d B stripped (goal <= 65536); do-nothing %d B stripped\n' \
    "$(size "$exe")" "$(stripped "$exe")" "$(stripped "$do_nothing")"
  printf 'KERNEL32 imports       %6d   do-nothing %d\n' \
    "$(kernel_imports "$exe")" "$(kernel_imports "$do_nothing")"
fi
