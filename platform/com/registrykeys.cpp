// The keys and values of a hive in memory: how their names compare, and finding and setting
// them.
#include <string>
#include <string_view>

#include "platform/com/registrydetail.h"
#include "platform/text/asciicase.h"

namespace com::registry::detail {

// Letter case is folded for ASCII only; the registry's own folding covers more of Unicode, but
// every key and value name we write is plain ASCII.
bool sameText(std::string_view a, std::string_view b) {
    return platform::equalIgnoringAsciiCase(a, b);
}

// True for `key` itself and every key below it; "A\B" is not below "A\" + "BC".
bool isAtOrBelow(std::string_view path, std::string_view key) {
    if (path.size() < key.size() || !sameText(path.substr(0, key.size()), key)) {
        return false;
    }
    return path.size() == key.size() || path[key.size()] == '\\';
}

// "A\\B\" and "A\B" name the same key: empty parts are dropped.
std::string normalKey(std::string_view key) {
    std::string result;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos) {
            end = key.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result += '\\';
            }
            result += key.substr(start, end - start);
        }
        start = end + 1;
    }
    return result;
}

Key* findKey(Hive& hive, std::string_view path) {
    for (Key& key : hive) {
        if (!key.opaque && sameText(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

Value* findValue(Key& key, std::string_view name) {
    for (Value& value : key.values) {
        if (sameText(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

void assign(Key& key, const std::string& name, const std::string& data, const std::string& line) {
    if (Value* existing = findValue(key, name)) {
        existing->data = data;
        existing->line = line;
    } else {
        key.values.push_back({name, data, line});
    }
}

}  // namespace com::registry::detail
