#!/usr/bin/env bash
# Measures linkwalk against its budgets and prints the figures as ratios:
#   - a whole run against /bin/true, by check_startup.sh;
#   - print_list against a printf("%11d") loop over the same lists, per field, in one run.
# Exits 1 when a figure is outside its budget.
# Usage: run_bench.sh LINKWALK PRINT_LIST_BENCH
set -u
linkwalk=$1 print_list_bench=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/budget.sh"

bash "$(dirname "$0")/check_startup.sh" "$linkwalk" || status=1

echo
echo "== print_list against a printf(\"%11d\") loop, writing to /dev/null"
# Five runs of each, of which the fastest counts: on a busy machine noise only ever adds time.
"$print_list_bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
    --benchmark_out="$scratch/bench.csv" --benchmark_out_format=csv || exit 1
# A run's row looks like "BM_print_list/10000",iterations,real_time,cpu_time,ms,...; a field's
# cost is the CPU time of one pass over the list divided by its length. One line for each size:
# nodes, then print_list's and the printf loop's cost per field in ns, each from its fastest run.
sed -n 's/^"BM_\([a-z_]*\)\/\([0-9]*\)",[^,]*,[^,]*,\([^,]*\),ms,.*/\1 \2 \3/p' "$scratch/bench.csv" |
    awk '{ ns = $3 * 1e6 / $2; if (!(($1, $2) in best) || ns < best[$1, $2]) best[$1, $2] = ns; size[$2] }
         END { for (n in size) printf "%s %.2f %.2f\n", n, best["print_list", n], best["printf_loop", n] }' |
    sort -n >"$scratch/sizes"
allocations=$(awk -F, -v col=0 '/^name,/ { for (i = 1; i <= NF; i++) if ($i == "\"allocations\"") col = i }
    /^"BM_print_list\/[0-9]*"/ { sum += $col } END { print col ? sum + 0 : "missing" }' "$scratch/bench.csv")
echo
printf '%10s %22s %22s %8s\n' nodes "print_list ns/field" "printf loop ns/field" ratio
awk '{ printf "%10s %22s %22s %8.3f\n", $1, $2, $3, $3 / $2 }' "$scratch/sizes"
least_ratio=$(awk 'NR == 1 || $3 / $2 < r { r = $3 / $2 } END { if (NR) printf "%.3f", r }' "$scratch/sizes")
spread=$(awk 'NR == 1 || $2 < lo { lo = $2 } $2 > hi { hi = $2 } END { if (NR) printf "%.3f", hi / lo }' "$scratch/sizes")
echo
budget "speed-up over printf, the least of all sizes" "$least_ratio" ">=" 2.5
budget "cost per field, dearest size / cheapest" "$spread" "<=" 1.25
budget "allocations inside print_list" "$allocations" == 0
exit "$status"
