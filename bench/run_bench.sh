#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The linkwalk developers
# SPDX-License-Identifier: MIT
# Measures linkwalk against its budgets and prints the figures it judges:
#   - a whole run against /bin/true, by check_startup.sh, and against two peers: the floor, a C
#     program that writes the same output in one write(2), and the run as plain C writes it;
#   - the release's static-pie linkwalk against the floor linked the same way;
#   - print_list against a printf("%11d") loop over the same lists, and against a loop of
#     std::to_chars and against printf on random and on two-digit values, in instructions per
#     field as callgrind counts them, which repeat exactly however busy the machine is;
#   - the allocations inside print_list.
# Then it prints Google Benchmark's CPU times of the same loops, which are reported only: load on
# a shared machine sways them, so no budget rests on them.
# Every run that callgrind counts is started in an empty environment (empty_env in budget.sh).
# Exits 1 when a figure is outside its budget.
# Usage: run_bench.sh LINKWALK PRINT_LIST_INSTRUCTIONS PRINT_LIST_BENCH FLOOR PLAIN_C GOLDEN
#                     [STATIC_LINKWALK STATIC_FLOOR]
set -u
linkwalk=$1 print_list_instructions=$2 print_list_bench=$3 floor=$4 plain_c=$5 golden=$6
static_linkwalk=${7:-} static_floor=${8:-}
# shellcheck source=budget.sh
. "$(dirname "$0")/budget.sh"
make_scratch
sizes=(10000 100000 1000000)
# The length of the lists that print_list and its peers write for each kind of values.
peer_nodes=100000

bash "$(dirname "$0")/check_startup.sh" "$linkwalk" || status=1

# whole_run PROGRAM: prints the instructions of one whole run of PROGRAM, or a dash when its
# output is not linkwalk's.
whole_run() {
    local counted
    if ! empty_env "$1" | cmp -s - "$golden"; then
        echo "$1 does not write linkwalk's output" >&2
        echo -
        return
    fi
    counted=$(instructions "$1")
    echo "${counted:--}"
}
# ratio_or_dash A B, over_or_dash A B: A / B as ratio prints it, and A - B, or nothing when
# either is a dash.
ratio_or_dash() { [ "$1" = - ] || [ "$2" = - ] || ratio "$1" "$2"; }
over_or_dash() { [ "$1" = - ] || [ "$2" = - ] || echo $(($1 - $2)); }

echo
echo "== A whole run of linkwalk against its peers: instructions (callgrind), empty environment"
floor_instructions=$(whole_run "$floor")
plain_c_instructions=$(whole_run "$plain_c")
linkwalk_instructions=$(whole_run "$linkwalk")
printf '%-52s %12s\n' "the floor: one write(2) of the output" "$floor_instructions" \
    "plain C: malloc, puts, printf(\"%11d\")" "$plain_c_instructions" \
    linkwalk "$linkwalk_instructions"
# What linkwalk adds to the floor is its own start and run: binding its imports, setting malloc and
# stdio up, its own code. The floor is the loader and the C library starting any program.
budget "instructions, linkwalk over the floor" \
    "$(over_or_dash "$linkwalk_instructions" "$floor_instructions")" "<=" 12300
budget "instructions, linkwalk / plain C" \
    "$(ratio_or_dash "$linkwalk_instructions" "$plain_c_instructions")" "<=" 1

# count WRITER VALUES NODES: prints the instructions of one call of WRITER over a list of NODES
# values of the kind VALUES, and the allocations it made, as "INSTRUCTIONS ALLOCATIONS", with a
# dash for either that is missing.
count() {
    empty_env valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
        --toggle-collect='*measured_*' "$print_list_instructions" "$1" "$2" "$3" \
        >"$scratch/out" 2>"$scratch/err" || { cat "$scratch/err" >&2; echo "- -"; return; }
    local instructions allocated
    instructions=$(sed -n 's/.*Collected : \([1-9][0-9]*\).*/\1/p' "$scratch/err")
    allocated=$(sed -n 's/^allocations \([0-9]*\)$/\1/p' "$scratch/out")
    echo "${instructions:--} ${allocated:--}"
}

echo
echo "== The release's static executable against the static floor: instructions (callgrind)"
if [ -n "$static_linkwalk" ]; then
    static_floor_instructions=$(whole_run "$static_floor")
    static_instructions=$(whole_run "$static_linkwalk")
    printf '%-52s %12s\n' "the floor, static-pie" "$static_floor_instructions" \
        "linkwalk, static-pie (the release's download)" "$static_instructions" \
        "linkwalk, this build's link" "$linkwalk_instructions"
    budget "instructions, static linkwalk / the static floor" \
        "$(ratio_or_dash "$static_instructions" "$static_floor_instructions")" "<=" 1.15
else
    echo "skipped: no static-pie build here" \
        "(a hardened build and the C library's rcrt1.o are needed)"
fi

echo
echo "== print_list against a printf(\"%11d\") loop: instructions per field (callgrind)," \
    "mixed values"
printf '%10s %16s %16s %10s %12s\n' nodes "print_list" "printf loop" speed-up allocations
for nodes in "${sizes[@]}"; do
    read -r ours ours_allocated < <(count print_list mixed "$nodes")
    read -r theirs _ < <(count printf_loop mixed "$nodes")
    # Each figure is rounded as it is shown, and the ratios below are taken from the shown ones.
    awk -v n="$nodes" -v a="$ours" -v b="$theirs" -v m="$ours_allocated" 'BEGIN {
        if (a == "-" || b == "-") { printf "%10s %16s %16s %10s %12s\n", n, "-", "-", "-", m; exit }
        pa = sprintf("%.3f", a / n); pb = sprintf("%.3f", b / n)
        printf "%10s %16s %16s %10.3f %12s\n", n, pa, pb, pb / pa, m }'
done | tee "$scratch/table"
# The table's columns: nodes, print_list and printf loop per field, speed-up, allocations.
least_speed_up=$(awk '$4 == "-" { bad = 1 } NR == 1 || $4 < r { r = $4 }
    END { if (NR && !bad) printf "%.3f", r }' "$scratch/table")
flatness=$(awk '$2 == "-" { bad = 1 } NR == 1 || $2 < lo { lo = $2 } $2 > hi { hi = $2 }
    END { if (NR && !bad) printf "%.3f", hi / lo }' "$scratch/table")

echo
echo "== print_list against its peers: instructions per field (callgrind), $peer_nodes nodes"
printf '%10s %12s %12s %12s %12s %12s %12s\n' values print_list "to_chars" printf \
    "vs to_chars" "vs printf" allocations
for values in mixed random two_digit; do
    read -r ours ours_allocated < <(count print_list "$values" "$peer_nodes")
    read -r to_chars _ < <(count to_chars_loop "$values" "$peer_nodes")
    read -r printf _ < <(count printf_loop "$values" "$peer_nodes")
    awk -v v="$values" -v n="$peer_nodes" -v a="$ours" -v t="$to_chars" -v p="$printf" \
        -v m="$ours_allocated" 'BEGIN {
        if (a == "-" || t == "-" || p == "-") {
            printf "%10s %12s %12s %12s %12s %12s %12s\n", v, "-", "-", "-", "-", "-", m; exit }
        pa = sprintf("%.3f", a / n); pt = sprintf("%.3f", t / n); pp = sprintf("%.3f", p / n)
        printf "%10s %12s %12s %12s %12.3f %12.3f %12s\n", v, pa, pt, pp, pt / pa, pp / pa, m }'
done | tee "$scratch/peers"
# The table's columns: values, print_list, to_chars loop and printf loop per field, print_list's
# speed-up over each, allocations.
peer_speed_up() {
    awk -v values="$1" -v column="$2" '$1 == values && $column != "-" { printf "%.3f", $column }' \
        "$scratch/peers"
}
allocations=$(awk '$NF !~ /^[0-9]+$/ { bad = 1 } { sum += $NF }
    END { if (NR && !bad) print sum }' "$scratch/table" "$scratch/peers")
echo
budget "speed-up over printf, least of the sizes" "$least_speed_up" ">=" 2.5
budget "print_list per field, dearest size / cheapest" "$flatness" "<=" 1.25
budget "speed-up over to_chars, random values" "$(peer_speed_up random 5)" ">=" 1.5
budget "speed-up over printf, two-digit values" "$(peer_speed_up two_digit 6)" ">=" 14
budget "allocations inside print_list, all lists" "$allocations" == 0

echo
echo "== The same in CPU time (Google Benchmark): reported only, not judged"
# Five runs of each, in random order so that a change of load falls on every loop alike, shown
# as their median and coefficient of variation (the spread as a share of the mean); the mean and
# standard deviation rows say nothing those two do not.
"$print_list_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true \
    --benchmark_out="$scratch/bench.csv" --benchmark_out_format=csv | grep -Ev '_(mean|stddev) '
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
# A median's row looks like "BM_print_list/mixed/10000_median",5,real_time,cpu_time,ns,...; a
# field's cost is the CPU time of one pass over the list divided by its length.
echo
printf '%10s %10s %12s %12s %12s %12s %12s\n' values nodes "print_list" "to_chars" printf \
    "vs to_chars" "vs printf"
median='s/^"BM_\([a-z_]*\)\/\([a-z_]*\)\/\([0-9]*\)_median",[^,]*,[^,]*,\([^,]*\),ns,.*/'
sed -n "$median"'\1 \2 \3 \4/p' "$scratch/bench.csv" |
    awk '{ ns[$1, $2, $3] = sprintf("%.2f", $4 / $3); list[$2 " " $3] }
         function shown(writer, key) { return (writer, key) in ns ? ns[writer, key] : "-" }
         function speed_up(writer, key) {
             if (shown(writer, key) == "-") return "-"
             return sprintf("%.3f", ns[writer, key] / ns["print_list", key]) }
         END { for (l in list) { split(l, f, " "); key = f[1] SUBSEP f[2]
                   printf "%10s %10s %12s %12s %12s %12s %12s\n", f[1], f[2],
                       shown("print_list", key),
                       shown("to_chars_loop", key), shown("printf_loop", key),
                       speed_up("to_chars_loop", key), speed_up("printf_loop", key) } }' |
    sort -k1,1 -k2n
exit "$status"
