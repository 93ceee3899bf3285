#!/usr/bin/env bash
# Measures linkwalk against its budgets and prints the figures it judges:
#   - a whole run against /bin/true, by check_startup.sh;
#   - print_list against a printf("%11d") loop over the same lists, in instructions per field as
#     callgrind counts them, which repeat exactly however busy the machine is;
#   - the allocations inside print_list.
# Then it prints Google Benchmark's wall-clock times of the same two, which are reported only:
# load on a shared machine sways them, so no budget rests on them.
# Exits 1 when a figure is outside its budget.
# Usage: run_bench.sh LINKWALK PRINT_LIST_INSTRUCTIONS PRINT_LIST_BENCH
set -u
linkwalk=$1 print_list_instructions=$2 print_list_bench=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=budget.sh
. "$(dirname "$0")/budget.sh"
sizes=(10000 100000 1000000)

bash "$(dirname "$0")/check_startup.sh" "$linkwalk" || status=1

# count WRITER NODES: prints the instructions of one call of WRITER over a list of NODES, and
# the allocations it made, as "INSTRUCTIONS ALLOCATIONS", with a dash for either that is missing.
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
        --toggle-collect='*measured_*' "$print_list_instructions" "$1" "$2" \
        >"$scratch/out" 2>"$scratch/err" || { cat "$scratch/err" >&2; echo "- -"; return; }
    local instructions allocated
    instructions=$(sed -n 's/.*Collected : \([1-9][0-9]*\).*/\1/p' "$scratch/err")
    allocated=$(sed -n 's/^allocations \([0-9]*\)$/\1/p' "$scratch/out")
    echo "${instructions:--} ${allocated:--}"
}

echo
echo "== print_list against a printf(\"%11d\") loop: instructions per field (callgrind)"
printf '%10s %16s %16s %10s %12s\n' nodes "print_list" "printf loop" speed-up allocations
for nodes in "${sizes[@]}"; do
    read -r ours ours_allocated < <(count print_list "$nodes")
    read -r theirs _ < <(count printf_loop "$nodes")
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
allocations=$(awk '$5 !~ /^[0-9]+$/ { bad = 1 } { sum += $5 }
    END { if (NR && !bad) print sum }' "$scratch/table")
echo
budget "speed-up over printf, least of the sizes" "$least_speed_up" ">=" 2.5
budget "print_list per field, dearest size / cheapest" "$flatness" "<=" 1.25
budget "allocations inside print_list, all sizes" "$allocations" == 0

echo
echo "== The same in wall-clock time (Google Benchmark): reported only, not judged"
# Five runs of each, shown as their median and coefficient of variation (the spread as a share of
# the mean); the mean and standard deviation rows say nothing those two do not.
"$print_list_bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
    --benchmark_out="$scratch/bench.csv" --benchmark_out_format=csv | grep -Ev '_(mean|stddev) '
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
# A run's row looks like "BM_print_list/10000",iterations,real_time,cpu_time,ms,...; a field's
# cost is the CPU time of one pass over the list divided by its length, from the fastest run.
echo
printf '%10s %16s %16s %10s\n' nodes "print_list ns" "printf loop ns" speed-up
sed -n 's/^"BM_\([a-z_]*\)\/\([0-9]*\)",[^,]*,[^,]*,\([^,]*\),ms,.*/\1 \2 \3/p' "$scratch/bench.csv" |
    awk '{ ns = $3 * 1e6 / $2; if (!(($1, $2) in best) || ns < best[$1, $2]) best[$1, $2] = ns; size[$2] }
         END { for (n in size) printf "%10s %16.2f %16.2f %10.3f\n", n, best["print_list", n],
                                      best["printf_loop", n], best["printf_loop", n] / best["print_list", n] }' |
    sort -n
exit "$status"
