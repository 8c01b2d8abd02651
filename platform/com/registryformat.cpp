#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/com/registrydetail.h"
#include "platform/text/asciicase.h"

namespace com::registry::detail {

// The file format ---------------------------------------------------------------------------
// Like a .reg file: "[KEY\PATH]" opens a key, `"name"="value"` and `@="value"` give its values.
// Inside quotes, backslash, double quote, line feed and carriage return are escaped so that
// every value stays on one line.

namespace {

std::string escaped(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    for (const char c : text) {
        switch (c) {
            case '\\':
                result += "\\\\";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            default:
                result += c;
        }
    }
    result += '"';
    return result;
}

// Reads a quoted string that begins at `pos`; leaves `pos` after the closing quote.
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos == line.size()) {
            return false;
        }
        const char next = line[pos];
        // A hand-written escape we do not know stands for the character itself.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return false;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// `"name"="value"` or `@="value"`; nothing for a line of any other shape.
bool parseValueLine(std::string_view line, Value& value) {
    std::size_t pos = 0;
    if (line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, value.name)) {
        return false;
    }
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    if (pos == line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    if (!readQuoted(line, pos, value.data)) {
        return false;
    }
    return trimmed(line.substr(pos)).empty();
}

std::string folded(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = platform::asciiLower(c);
    }
    return result;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A line a person keeps for reading, not a value: it stays where it stood when the key around
// it goes.
bool isComment(std::string_view trimmedLine) {
    return !trimmedLine.empty() && (trimmedLine[0] == ';' || trimmedLine[0] == '#');
}

// Lenient: blank lines, comments, a leading BOM and lines we cannot read are passed over, so
// that one bad hand edit does not hide every registration. With `forRewrite`, every line but
// the blank ones is kept, so that a rewrite puts back what it did not change; a lookup needs
// the values alone.
Hive parse(std::string_view text, bool forRewrite) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    Hive hive;
    // Where each key lies in the hive, by its path in lower case: a file of many keys is read
    // in one pass, not searched again for every section.
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '[')));
    std::unordered_map<std::string, std::size_t> values;
    constexpr std::size_t kFewValues = 8;
    Key* current = nullptr;
    // Lines that belong to no key: those before the first section, and those of a section
    // whose header cannot be read.
    const auto keepOutside = [&](std::string_view line, bool startsBlock) {
        if (!forRewrite) {
            current = nullptr;
            return;
        }
        if (startsBlock || !current) {
            hive.push_back({{}, {}, {}, true});
            current = &hive.back();
        }
        current->kept.push_back({0, std::string(line)});
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view asWritten = text.substr(start, end - start);
        if (!asWritten.empty() && asWritten.back() == '\r') {
            asWritten.remove_suffix(1);
        }
        const std::string_view line = trimmed(asWritten);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line[0] == '[') {
            const std::string path =
                line.back() == ']' ? normalKey(line.substr(1, line.size() - 2)) : std::string();
            if (path.empty()) {
                keepOutside(asWritten, true);
                continue;
            }
            const auto [at, added] = index.try_emplace(folded(path), hive.size());
            if (added) {
                hive.push_back({path, {}, {}, false});
            }
            current = &hive[at->second];
            continue;
        }
        Value value;
        if (current && current->opaque) {
            current->kept.push_back({0, std::string(asWritten)});
            continue;
        }
        if (!current) {
            keepOutside(asWritten, false);
            continue;
        }
        if (isComment(line) || !parseValueLine(line, value)) {
            if (forRewrite) {
                current->kept.push_back({current->values.size(), std::string(asWritten)});
            }
            continue;
        }
        if (forRewrite) {
            value.line = asWritten;
        }
        // A key holds a few values; one of many is found through an index of its own, named by
        // the key's place and the value's name (a line break is in neither).
        const auto valueIndexName = [&](const Value& v) {
            return std::to_string(current - hive.data()) + '\n' + folded(v.name);
        };
        if (current->values.size() < kFewValues) {
            assign(*current, value.name, value.data, value.line);
            if (current->values.size() == kFewValues) {
                for (std::size_t i = 0; i < kFewValues; ++i) {
                    values.emplace(valueIndexName(current->values[i]), i);
                }
            }
            continue;
        }
        const auto [at, added] = values.try_emplace(valueIndexName(value), current->values.size());
        if (added) {
            current->values.push_back(std::move(value));
        } else {
            current->values[at->second].data = std::move(value.data);
            current->values[at->second].line = std::move(value.line);
        }
    }
    return hive;
}

std::string serialise(const Hive& hive) {
    std::string text;
    for (const Key& key : hive) {
        if (!text.empty()) {
            text += '\n';
        }
        if (!key.opaque) {
            text += '[' + key.path + "]\n";
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i <= key.values.size(); ++i) {
            for (; kept < key.kept.size() && key.kept[kept].before <= i; ++kept) {
                text += key.kept[kept].text;
                text += '\n';
            }
            if (i == key.values.size()) {
                break;
            }
            const Value& value = key.values[i];
            if (!value.line.empty()) {
                text += value.line;
            } else {
                text += value.name.empty() ? std::string("@") : escaped(value.name);
                text += '=';
                text += escaped(value.data);
            }
            text += '\n';
        }
    }
    return text;
}

}  // namespace com::registry::detail
