// SPDX-FileCopyrightText: 2026 The linkwalk developers
// SPDX-License-Identifier: MIT
// Tests of the list operations: the number field, the walk, and linking a node in.
#include "node_list.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A list made of nodes that the fixture owns, so each test can build one from values.
class ListTest : public ::testing::Test {
protected:
    Node* node(std::int32_t value) {
        nodes_.emplace_back(make_node(value));
        return nodes_.back().get();
    }

    // Builds a list by linking each new node behind the last; returns its head.
    Node* list(const std::vector<std::int32_t>& values) {
        Node* head = nullptr;
        Node* tail = nullptr;
        for (const std::int32_t value : values) {
            Node* const added = node(value);
            (tail == nullptr ? head : tail->next) = added;
            tail = added;
        }
        return head;
    }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
};

// A temporary file, open for writing and reading. WASI has no tmpfile: there it is a file of the
// current folder, removed as soon as it is open.
std::FILE* temporary_file() {
#ifdef __wasi__
    const char* const path = "node_list_test_scratch";
    std::FILE* const stream = std::fopen(path, "w+b");
    std::remove(path);
    return stream;
#else
    return std::tmpfile();
#endif
}

// Returns what print_list writes for head, read back from a temporary file: a binary stream, so
// what is read is what was written on every platform.
std::string printed(const Node* head) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(temporary_file(), &std::fclose);
    if (stream == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    EXPECT_TRUE(print_list(head, stream.get()));
    EXPECT_EQ(std::fflush(stream.get()), 0);
    EXPECT_EQ(std::ferror(stream.get()), 0);
    std::rewind(stream.get());
    std::string result;
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stream.get())) > 0;) {
        result.append(chunk, got);
    }
    return result;
}

// The values of a list from head to its end.
std::vector<std::int32_t> values(const Node* head) {
    std::vector<std::int32_t> result;
    for (; head != nullptr; head = head->next) {
        result.push_back(head->value);
    }
    return result;
}

TEST_F(ListTest, MakeNodeCarriesItsValueAndAnEmptyNext) {
    const Node* const made = node(-7);
    EXPECT_EQ(made->value, -7);
    EXPECT_EQ(made->next, nullptr);
}

TEST_F(ListTest, PrintListWritesElevenColumnFields) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::vector<std::int32_t> values;
        std::string expected;
    } cases[] = {
        {"one node", {10}, "         10"},
        {"negative", {-5}, "         -5"},
        {"zero", {0}, "          0"},
        {"most negative fills every column", {lowest}, "-2147483648"},
        {"largest keeps one leading space", {highest}, " 2147483647"},
        {"four nodes, no line end",
         {10, 20, 30, 40},
         "         10         20         30         40"},
        {"mixed lengths and signs", {7, -123456, 99999}, "          7    -123456      99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(list(c.values)), c.expected);
    }
}

TEST_F(ListTest, PrintListOfEmptyHeadWritesNothing) {
    EXPECT_EQ(printed(nullptr), "");
}

TEST_F(ListTest, PrintListOfALongListMatchesPrintf) {
    // Long enough to fill the writer's buffer several times over, with a part-filled one last.
    std::vector<std::int32_t> long_list;
    std::string expected;
    for (std::int32_t value = -1000; value <= 1000; value += 3) {
        long_list.push_back(value * 1237);
        char field[12];
        std::snprintf(field, sizeof field, "%11d", long_list.back());
        expected += field;
    }
    EXPECT_EQ(printed(list(long_list)), expected);
}

TEST_F(ListTest, PrintListMatchesPrintfAtEveryNumberOfDigits) {
    // Where a value gains a digit, and so a field one more pair or a lone digit, for either sign;
    // and both ends of the range.
    std::vector<std::int32_t> edges = {0, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::min() + 1,
                                       std::numeric_limits<std::int32_t>::max()};
    for (std::int64_t power = 10; power <= std::numeric_limits<std::int32_t>::max(); power *= 10) {
        for (const std::int64_t value : {power - 1, power, power + 1}) {
            edges.push_back(static_cast<std::int32_t>(value));
            edges.push_back(static_cast<std::int32_t>(-value));
        }
    }
    for (const std::int32_t value : edges) {
        char expected[12];
        std::snprintf(expected, sizeof expected, "%11d", value);
        EXPECT_EQ(printed(list({value})), expected) << "value " << value;
    }
}

TEST_F(ListTest, PrintListSaysWhenAWriteFails) {
    // A stream open only for reading takes no write, whether the fields fill print_list's buffer
    // or not: print_list must say that they were lost.
    const char* const path = "node_list_test_read_only";
    std::FILE* const made = std::fopen(path, "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path, "rb"),
                                                                 &std::fclose);
    ASSERT_NE(stream, nullptr);
    for (const std::size_t length : {std::size_t{2}, std::size_t{1000}}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(print_list(list(std::vector<std::int32_t>(length, 10)), stream.get()));
    }
    std::remove(path);
}

#ifdef __GLIBC__
// A stream whose writes go to a string, except one, the failing-th, which fails as a write that
// meets EAGAIN does; the writes before and after it succeed, as once the cause has cleared.
struct FailingOnce {
    int failing;
    int writes = 0;
    std::string written;
};

// The stream's write function, as fopencookie calls it.
ssize_t write_failing_once(void* cookie, const char* data, std::size_t size) {
    auto& stream = *static_cast<FailingOnce*>(cookie);
    // A failed write takes no byte; fopencookie asks for 0 then, never a negative count.
    if (++stream.writes == stream.failing) {
        errno = EAGAIN;
        return 0;
    }
    stream.written.append(data, size);
    return static_cast<ssize_t>(size);
}
#endif

TEST_F(ListTest, PrintListStopsAtAWriteThatFailsOnce) {
#ifndef __GLIBC__
    GTEST_SKIP() << "a stream whose write fails on request is made with glibc's fopencookie";
#else
    // Long enough for print_list to hand its fields on in many writes: a write that fails in the
    // middle must end the list there, even though the next one would succeed.
    const std::vector<std::int32_t> long_list(1000, -42);
    const std::string whole = printed(list(long_list));
    for (const int failing : {1, 2, 5}) {
        SCOPED_TRACE("write " + std::to_string(failing) + " fails");
        FailingOnce failing_once{failing, 0, {}};
        std::FILE* const stream =
            fopencookie(&failing_once, "w", {nullptr, write_failing_once, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        // Unbuffered, so that each write of print_list's reaches the write function as it is made.
        ASSERT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
        EXPECT_FALSE(print_list(list(long_list), stream));
        std::fclose(stream);
        ASSERT_GE(failing_once.writes, failing) << "the list took fewer writes than that";
        EXPECT_EQ(failing_once.writes, failing) << "print_list wrote on after a write had failed";
        EXPECT_EQ(failing_once.written, whole.substr(0, failing_once.written.size()));
        EXPECT_EQ(failing_once.written.size() % 11, 0U) << "a field was cut";
    }
#endif
}

TEST_F(ListTest, PrintListTwiceWritesTheSameAndChangesNothing) {
    Node* const head = list({10, 20, 30});
    const std::string first = printed(head);
    EXPECT_EQ(printed(head), first);
    EXPECT_EQ(values(head), (std::vector<std::int32_t>{10, 20, 30}));
}

TEST_F(ListTest, InsertAfterLinksTheNodeInPlace) {
    const struct {
        const char* name;
        int position;  // how many links to follow from the head to reach the node to insert after
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"at the head", 0, {10, 15, 20, 30, 40}},
        {"in the middle", 1, {10, 20, 15, 30, 40}},
        {"at the last node", 3, {10, 20, 30, 40, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* const head = list({10, 20, 30, 40});
        Node* at = head;
        for (int step = 0; step < c.position; ++step) {
            at = at->next;
        }
        Node* const added = node(15);
        insert_after(*at, *added);
        EXPECT_EQ(at->next, added);
        EXPECT_EQ(values(head), c.expected);
    }
}

}  // namespace
