// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// A libFuzzer target that compares print_list with printf("%11d") over any list of 32-bit values
// and any point at which the stream stops taking bytes.
//
// The input's first two bytes, little-endian, are how many bytes the stream takes before its
// writes fail; every further four bytes, little-endian, are one value of the list, in order, so a
// list can run far past print_list's buffer of 64 fields. The stream is an unbuffered fopencookie
// stream, so each write of print_list's reaches it as it is made. The write that reaches the limit
// takes the bytes before it and reports the rest as not written, and every later write takes
// nothing. Then:
// - what the stream took is printf("%11d") of each value in order, cut at the limit;
// - print_list returns false exactly when one of its writes was not taken whole;
// - after such a write, print_list makes no other.
#include "node_list.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct LimitedStream {
    std::size_t limit;    // the bytes the stream takes in all
    std::string taken;    // what it took
    bool failed = false;  // a write was not taken whole
    int writes_after_failure = 0;
};

// The stream's write function, as fopencookie calls it: it takes what fits below the limit. A
// write that took less than it was given is a failure; fopencookie wants 0 for one that took
// nothing, never a negative count.
ssize_t write_limited(void* cookie, const char* data, std::size_t size) {
    auto& stream = *static_cast<LimitedStream*>(cookie);
    if (stream.failed) {
        ++stream.writes_after_failure;
    }
    const std::size_t room = stream.limit - stream.taken.size();
    const std::size_t taken = size < room ? size : room;
    stream.taken.append(data, taken);
    if (taken < size) {
        stream.failed = true;
        errno = EIO;
    }
    return static_cast<ssize_t>(taken);
}

// Stops the run, so that libFuzzer keeps the input that showed the fault.
void fault(const char* what) {
    std::fprintf(stderr, "print_list: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;  // too short to name the limit: nothing to compare
    }
    LimitedStream stream{std::size_t{data[0]} | std::size_t{data[1]} << 8U, {}};
    std::vector<Node> nodes;
    for (std::size_t at = 2; at + 4 <= size; at += 4) {
        const std::uint32_t bits = std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8U |
                                   std::uint32_t{data[at + 2]} << 16U |
                                   std::uint32_t{data[at + 3]} << 24U;
        nodes.push_back(Node{static_cast<std::int32_t>(bits)});
    }
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        insert_after(nodes[i - 1], nodes[i]);
    }

    // The reference: printf("%11d") of each value, in order.
    std::string expected;
    for (const Node& node : nodes) {
        char field[16];
        const int length = std::snprintf(field, sizeof field, "%11d", node.value);
        expected.append(field, static_cast<std::size_t>(length));
    }

    std::FILE* const out = fopencookie(&stream, "w", {nullptr, write_limited, nullptr, nullptr});
    if (out == nullptr || std::setvbuf(out, nullptr, _IONBF, 0) != 0) {
        fault("the stream could not be made");
    }
    const bool written = print_list(nodes.empty() ? nullptr : nodes.data(), out);
    std::fclose(out);

    if (stream.taken != expected.substr(0, stream.limit)) {
        fault("the stream took other than printf(\"%11d\") of each value, up to its limit");
    }
    if (written == stream.failed) {
        fault(written ? "returned true after a write failed"
                      : "returned false with every write taken");
    }
    if (stream.writes_after_failure != 0) {
        fault("wrote on after a write had failed");
    }
    return 0;
}
