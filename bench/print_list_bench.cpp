// Times print_list against a loop of printf("%11d") over the same list, written to /dev/null.
// These wall-clock figures are reported, never judged: print_list_instructions gives the ones
// the budgets hold.
#include "bench_lists.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

namespace {

void count_fields(benchmark::State& state, std::size_t fields) {
    const auto total = static_cast<double>(state.iterations()) * static_cast<double>(fields);
    state.counters["fields"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}

void BM_print_list(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const Node* const head = test_list(length);
    std::FILE* const out = null_stream();
    for (auto _ : state) {
        print_list(head, out);
    }
    count_fields(state, length);
}

void BM_printf_loop(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const Node* const head = test_list(length);
    std::FILE* const out = null_stream();
    for (auto _ : state) {
        printf_loop(head, out);
    }
    count_fields(state, length);
}

}  // namespace

BENCHMARK(BM_print_list)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_printf_loop)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
