// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// linkwalk: builds a linked list of 10, 20, 30 and 40, prints it, links in 15 and 25, and prints
// it again.
#include "node_list.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Standard output's buffer. It is static so that standard output needs no heap, and is buffered
// even when the heap is exhausted from the start; whatever buffering the environment chose (stdbuf,
// for one) gives way to it. It holds the whole run's 388 bytes, which leave in one write at the
// close, and on a terminal each line leaves in one write as soon as it is complete. Either way a
// line reaches the system whole: never its text without its line end, never half of it.
std::array<char, 4096> output_buffer{};  // NOLINT(*-avoid-non-const-global-variables)

// Whether each line is handed to the system as soon as it is written: so on a terminal, where
// someone watches the lines appear. The stream's own line buffering would do the same, but not
// everywhere: the Microsoft C runtime buffers such a stream fully.
bool line_at_a_time = false;  // NOLINT(*-avoid-non-const-global-variables)

bool output_is_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// Gives standard output its buffer, before anything is written to it.
void open_output() {
    line_at_a_time = output_is_terminal();
    std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size());
}

// Ends a run that has failed, once its report is written. std::exit would flush standard output
// again, and write lines after the report or after a write that had failed; here standard output is
// left as it is. Standard error is flushed in case something has buffered it.
[[noreturn]] void end_failed_run() {
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// The run cannot go on without a node: it stops here, at the step that asked for one. Called by
// the allocation function itself, so the report needs no heap and no exception to reach it.
[[noreturn]] void heap_exhausted() {
    // Every line written so far is complete: let it reach standard output before the report. If
    // standard output fails here too, this report still wins.
    std::fflush(stdout);
    std::fputs("\nraised STORAGE_ERROR : heap exhausted\n", stderr);
    end_failed_run();
}

// Standard output has failed; errno holds the system's reason, which perror writes after the
// failure's name, in one line. A formatted print of the same line would cost every run, failed or
// not, the binding of two more functions at its start.
[[noreturn]] void write_failed() {
    std::perror("\nraised WRITE_ERROR : standard output");
    end_failed_run();
}

// Writes text and a line feed to standard output. The two are handed to the stream together, so
// that not even an unbuffered stream could send one without the other. A write that fails here
// stops the run: the stream says so in the results of fwrite, which writes when its buffer is
// full, and of fflush, which writes each line on a terminal.
template <std::size_t size>
void write_line(const char (&text)[size]) {  // NOLINT(*-avoid-c-arrays): a literal, size known
    std::array<char, size> line{};
    std::copy_n(std::begin(text), size - 1, line.begin());
    line.back() = '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
        (line_at_a_time && std::fflush(stdout) != 0)) {
        write_failed();
    }
}

// Writes the list's values as one line of number fields. A write that fails stops the run.
void write_list(const Node* first) {
    if (!print_list(first)) {
        write_failed();
    }
    write_line("");
}

// Hands what is still buffered to the system. Buffered output can still fail to be written here,
// and a run that lost its output must not report success.
void close_output() {
    if (std::fclose(stdout) != 0) {
        write_failed();
    }
}

// The list's first node. It is kept in static storage rather than in main so that every node
// stays reachable until the process ends: they are never freed, and leak checkers must not count
// them lost.
Node* head = nullptr;  // NOLINT(*-avoid-non-const-global-variables)

}  // namespace

// The allocation function for the whole program. The library's own throws std::bad_alloc when the
// heap runs out; linkwalk has nothing to unwind, so it stops the run right here instead, and the
// exception machinery, whose loading would cost every run more than all of its work, stays out.
// An allocation function is where malloc belongs. No node is ever freed, so the program has no
// operator delete of its own: the library's, which frees what malloc gave, stays out of the
// program as long as nothing calls it, and with it free's binding at every start.
// NOLINTBEGIN(cppcoreguidelines-no-malloc,cert-dcl54-cpp,misc-new-delete-overloads)
void* operator new(std::size_t size) {
    // Even a request for no bytes must get a pointer of its own, which malloc(0) need not give.
    if (void* const memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    heap_exhausted();
}
// NOLINTEND(cppcoreguidelines-no-malloc,cert-dcl54-cpp,misc-new-delete-overloads)

int main() {
    open_output();
    write_line("Program beginning.");
    write_line("Example links are being created. Data will be 10 20 30 and 40.");

    head = make_node(10);
    Node* tail = head;
    for (const std::int32_t value : {20, 30, 40}) {
        Node* const node = make_node(value);
        tail->next = node;
        tail = node;
    }

    write_line("The list is printing out.");
    write_list(head);
    write_line(
        "A node containing 15 is being inserted between 10 and 20, "
        "and a 25 is being inserted between 20 and 30.");
    insert_after(*head, *make_node(15));
    // The third node is found by its place along the links, not by its value (20).
    insert_after(*head->next->next, *make_node(25));
    write_line("");

    write_line("The list is printing out.");
    write_list(head);
    write_line("The program is terminating normally.");
    close_output();
    return EXIT_SUCCESS;
}
