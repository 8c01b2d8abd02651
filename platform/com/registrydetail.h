// What the registry's parts share (registry.cpp: the files and the calls; registrykeys.cpp: the
// keys and values in memory; registryformat.cpp: their text): the hive a file holds. Inside
// platform_com only; nothing else includes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace com::registry::detail {

struct Value {
    std::string name;  // "" is the key's default value
    std::string data;
    // The line the value was read from, written back as it stood while the value is unchanged
    // (a hand-written "@ = \"x\"" stays so); empty for a value set since.
    std::string line;
};

// A line of the file that holds no value we read: a comment, a value of a type we do not keep
// (dword:, hex:), a line of no known shape. Written back as it stood, after the first `before`
// values of its key, so that a change of one value never loses what a person wrote around it.
struct KeptLine {
    std::size_t before = 0;
    std::string text;
};

struct Key {
    std::string path;  // as first spelt, parts joined by single backslashes
    std::vector<Value> values;
    std::vector<KeptLine> kept;
    // Lines that belong to no key we read: those before the first section, and a section whose
    // header we cannot read (its header is the first kept line). No lookup ever finds them.
    bool opaque = false;
};

// In file order, so that a rewrite disturbs a hand-edited file as little as possible.
using Hive = std::vector<Key>;

// The keys and values in memory (registrykeys.cpp). Key and value names compare without
// regard to ASCII case.
bool sameText(std::string_view a, std::string_view b);
bool isAtOrBelow(std::string_view path, std::string_view key);
std::string normalKey(std::string_view key);
Key* findKey(Hive& hive, std::string_view path);
Value* findValue(Key& key, std::string_view name);
// Sets the value `name` of `key`, or adds it; `line` is the line it was read from, if any.
void assign(Key& key, const std::string& name, const std::string& data,
            const std::string& line = {});

// Their text (registryformat.cpp).
std::string_view trimmed(std::string_view text);
bool isComment(std::string_view trimmedLine);
Hive parse(std::string_view text, bool forRewrite);
std::string serialise(const Hive& hive);

}  // namespace com::registry::detail
