// The list operations: making a node, linking it in, and writing a list as number fields.
#include "node_list.hpp"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

// Wide enough for every 32-bit value: the most negative one takes all 11 columns.
constexpr std::size_t field_width = 11;

// Writes value into field as a number field: its decimal digits at the right, spaces on the left.
// The digits are written from the right straight into the field, so no library call is needed.
void format_field(std::int32_t value, char* field) {
    // The magnitude as unsigned, where even the most negative value has one.
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        magnitude = 0U - magnitude;
    }
    char* digit = field + field_width;
    do {
        *--digit = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--digit = '-';
    }
    std::memset(field, ' ', static_cast<std::size_t>(digit - field));
}

}  // namespace

Node* make_node(std::int32_t value) {
    return new Node{value};
}

void insert_after(Node& at, Node& node) {
    node.next = at.next;
    at.next = &node;
}

void print_list(const Node* head, std::FILE* out) {
    // Fields are gathered in a local buffer and handed to the stream a buffer at a time, which
    // costs far less than formatting each one through printf.
    std::array<char, 64 * field_width> buffer{};
    std::size_t used = 0;
    for (const Node* node = head; node != nullptr; node = node->next) {
        if (used == buffer.size()) {
            std::fwrite(buffer.data(), 1, used, out);
            used = 0;
        }
        format_field(node->value, buffer.data() + used);
        used += field_width;
    }
    std::fwrite(buffer.data(), 1, used, out);
}
