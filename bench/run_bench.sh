#!/usr/bin/env bash
# Measures linkwalk against its budgets and prints the figures as ratios:
#   - a whole run against /bin/true: instructions executed (callgrind, which repeat exactly) and
#     peak resident memory (the least of several runs), and how many write(2) calls standard
#     output takes when it is a file and when it is a pipe;
#   - print_list against a printf("%11d") loop over the same lists, per field, in one run.
# Exits 1 when a figure is outside its budget.
# Usage: run_bench.sh LINKWALK PRINT_LIST_BENCH
set -u
linkwalk=$1 print_list_bench=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# budget NAME VALUE OP LIMIT: prints a figure and whether it keeps its budget, which OP (<=, >=
# or ==) states against LIMIT.
budget() {
    local verdict=ok
    awk -v v="$2" -v l="$4" -v op="$3" \
        'BEGIN { exit !(op == "<=" ? v <= l : op == ">=" ? v >= l : v == l) }' || verdict=MISSED
    printf '%-46s %9s   (budget %s %s) %s\n' "$1" "$2" "$3" "$4" "$verdict"
    [ "$verdict" = ok ] || status=1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
peak_rss_kib() {
    local least=
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f %M -o "$scratch/rss" "$1" >/dev/null
        local rss; rss=$(cat "$scratch/rss")
        if [ -z "$least" ] || [ "$rss" -lt "$least" ]; then least=$rss; fi
    done
    echo "$least"
}
stdout_writes() { grep -c '^write(1,' "$1"; }

echo "== A whole run of linkwalk against /bin/true"
true_instructions=$(instructions /bin/true)
linkwalk_instructions=$(instructions "$linkwalk")
echo "instructions: /bin/true $true_instructions, linkwalk $linkwalk_instructions"
budget "instructions, linkwalk / true" "$(ratio "$linkwalk_instructions" "$true_instructions")" "<=" 1.2

true_rss=$(peak_rss_kib /bin/true)
linkwalk_rss=$(peak_rss_kib "$linkwalk")
echo "peak RSS (KiB): /bin/true $true_rss, linkwalk $linkwalk_rss"
budget "peak RSS, linkwalk / true" "$(ratio "$linkwalk_rss" "$true_rss")" "<=" 1.5

strace -o "$scratch/file.trace" -e trace=write "$linkwalk" >"$scratch/out"
budget "write(2) calls, standard output a file" "$(stdout_writes "$scratch/file.trace")" == 1
strace -o "$scratch/pipe.trace" -e trace=write "$linkwalk" | cat >/dev/null
budget "write(2) calls, standard output a pipe" "$(stdout_writes "$scratch/pipe.trace")" == 1

echo
echo "== print_list against a printf(\"%11d\") loop, writing to /dev/null"
# Five runs of each, of which the fastest counts: on a busy machine noise only ever adds time.
"$print_list_bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true \
    --benchmark_out="$scratch/bench.csv" --benchmark_out_format=csv || exit 1
# A run's row looks like "BM_print_list/10000",iterations,real_time,cpu_time,ms,...; a field's
# cost is the CPU time of one pass over the list divided by its length.
sed -n 's/^"BM_\([a-z_]*\)\/\([0-9]*\)",[^,]*,[^,]*,\([^,]*\),ms,.*/\1 \2 \3/p' "$scratch/bench.csv" |
    awk '!(($1, $2) in least) || $3 < least[$1, $2] { least[$1, $2] = $3 }
         END { for (key in least) { split(key, part, SUBSEP); print part[1], part[2], least[key] } }' |
    sort -k1,1 -k2n >"$scratch/rows"
allocations=$(awk -F, -v col=0 '/^name,/ { for (i = 1; i <= NF; i++) if ($i == "\"allocations\"") col = i }
    /^"BM_print_list\/[0-9]*"/ { sum += $col } END { print col ? sum + 0 : "missing" }' "$scratch/bench.csv")
echo
printf '%10s %22s %22s %8s\n' nodes "print_list ns/field" "printf loop ns/field" ratio
least_ratio= cheapest= dearest=
while read -r nodes; do
    ours=$(awk -v n="$nodes" '$1 == "print_list" && $2 == n { printf "%.2f", $3 * 1e6 / n }' "$scratch/rows")
    theirs=$(awk -v n="$nodes" '$1 == "printf_loop" && $2 == n { printf "%.2f", $3 * 1e6 / n }' "$scratch/rows")
    r=$(ratio "$theirs" "$ours")
    printf '%10s %22s %22s %8s\n' "$nodes" "$ours" "$theirs" "$r"
    least_ratio=$(awk -v a="${least_ratio:-$r}" -v b="$r" 'BEGIN { print (b < a ? b : a) }')
    cheapest=$(awk -v a="${cheapest:-$ours}" -v b="$ours" 'BEGIN { print (b < a ? b : a) }')
    dearest=$(awk -v a="${dearest:-$ours}" -v b="$ours" 'BEGIN { print (b > a ? b : a) }')
done < <(awk '$1 == "print_list" { print $2 }' "$scratch/rows")
echo
budget "speed-up over printf, the least of all sizes" "$least_ratio" ">=" 2.5
budget "cost per field, dearest size / cheapest" "$(ratio "$dearest" "$cheapest")" "<=" 1.25
budget "allocations inside print_list" "$allocations" == 0
exit "$status"
