// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Times print_list against a std::to_chars loop and a printf("%11d") loop over the same lists,
// written to /dev/null. These CPU times are reported, never judged: print_list_instructions gives
// the figures the budgets hold.
#include "bench_lists.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

namespace {

using Write = void (*)(const Node*, std::FILE*);

void write_print_list(const Node* head, std::FILE* out) {
    benchmark::DoNotOptimize(print_list(head, out));
}

// One pass of write over a list of values, of the length given as the benchmark's argument.
void BM_write(benchmark::State& state, Write write, Values values) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const Node* const head = test_list(values, length);
    std::FILE* const out = null_stream();
    for (auto _ : state) {
        write(head, out);
    }
    const auto total = static_cast<double>(state.iterations()) * static_cast<double>(length);
    state.counters["fields"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}

void BM_print_list(benchmark::State& state, Values values) {
    BM_write(state, write_print_list, values);
}

void BM_to_chars_loop(benchmark::State& state, Values values) {
    BM_write(state, to_chars_loop, values);
}

void BM_printf_loop(benchmark::State& state, Values values) {
    BM_write(state, printf_loop, values);
}

}  // namespace

// The mixed list at three lengths, for the speed-up over printf and how flat it stays; each kind
// of values at one length, for print_list against its two peers.
BENCHMARK_CAPTURE(BM_print_list, mixed, Values::mixed)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK_CAPTURE(BM_printf_loop, mixed, Values::mixed)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK_CAPTURE(BM_to_chars_loop, mixed, Values::mixed)->Arg(100'000);
BENCHMARK_CAPTURE(BM_print_list, random, Values::random)->Arg(100'000);
BENCHMARK_CAPTURE(BM_to_chars_loop, random, Values::random)->Arg(100'000);
BENCHMARK_CAPTURE(BM_printf_loop, random, Values::random)->Arg(100'000);
BENCHMARK_CAPTURE(BM_print_list, two_digit, Values::two_digit)->Arg(100'000);
BENCHMARK_CAPTURE(BM_to_chars_loop, two_digit, Values::two_digit)->Arg(100'000);
BENCHMARK_CAPTURE(BM_printf_loop, two_digit, Values::two_digit)->Arg(100'000);

BENCHMARK_MAIN();
