#include "settings/store/inifile.h"

#include <QByteArray>
#include <QStringList>

#include "platform/text/asciicase.h"
#include "platform/text/nativepath.h"

namespace settings {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == text.npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendHex(std::string& out, unsigned value) {
    out += QByteArray::number(value, 16).toStdString();
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// UTF-8, except that a byte that is not (a folder's name written in by its bytes) reads as a
// name with that byte does, and goes back as it came (platform/text/pathcodec.h).
QString utf8(std::string_view bytes) {
    return platform::fromNativePath(std::string(bytes));
}

// "%XX" and "%UXXXX" as the characters they stand for, "\" as "/".
QString unescapedKey(std::string_view key) {
    QString out;
    std::size_t i = 0;
    while (i < key.size()) {
        const char c = key[i];
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        const bool wide = c == '%' && i + 1 < key.size() && key[i + 1] == 'U';
        const std::size_t digits = wide ? 4 : 2;
        const std::size_t start = i + (wide ? 2 : 1);
        bool ok = c == '%' && start + digits <= key.size();
        const uint code =
            ok ? QByteArray(key.data() + start, static_cast<qsizetype>(digits)).toUInt(&ok, 16) : 0;
        if (ok) {
            out += QChar(static_cast<char16_t>(code));
            i = start + digits;
            continue;
        }
        const std::size_t next = key.find_first_of("\\%", i + 1);
        out += utf8(key.substr(i, next == key.npos ? key.npos : next - i));
        i = next == key.npos ? key.size() : next;
    }
    return out;
}

// Blanks at the end of `text`, back to `limit` (what quotes and escapes gave stays).
void chopBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit &&
           (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'))) {
        text.chop(1);
    }
}

// A value's text as Qt reads one: escapes, quotes, commas that make a list.
QStringList unescapedValue(std::string_view value, bool& isList) {
    QStringList items;
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype chopLimit = 0;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        chopLimit = text.size();
    };
    skipBlanks();
    while (i < value.size()) {
        const char c = value[i];
        if (c == '\\') {
            static constexpr std::string_view kFrom = "abfnrtv\"?'\\";
            static constexpr std::string_view kTo = "\a\b\f\n\r\t\v\"?'\\";
            // A backslash that starts no escape (last in the line, before any other character,
            // "\x" without a digit) comes from no writer, which escapes its own: a person wrote
            // it, in a path or a pattern ("<ARTIST>\<ALBUM>", "\d"), and means it. Qt would drop
            // it and the character after it.
            const char e = i + 1 < value.size() ? value[i + 1] : '\0';
            if (kFrom.find(e) == kFrom.npos && !isOctalDigit(e) &&
                !(e == 'x' && i + 2 < value.size() && isHexDigit(char16_t(value[i + 2])))) {
                text += QLatin1Char('\\');
                ++i;
                chopLimit = text.size();
                continue;
            }
            i += 2;
            if (const auto at = kFrom.find(e); at != kFrom.npos) {
                text += QLatin1Char(kTo[at]);
            } else if (e == 'x' || isOctalDigit(e)) {
                char32_t code = e == 'x' ? 0 : char32_t(e - '0');
                while (i < value.size() &&
                       (e == 'x' ? isHexDigit(char16_t(value[i])) : isOctalDigit(value[i]))) {
                    const char d = value[i++];
                    const int digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
                    code = code * (e == 'x' ? 16 : 8) + char32_t(digit);
                }
                // One UTF-16 unit, as Qt's reader keeps it.
                text += QChar(static_cast<char16_t>(code));
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
            }
        } else if (c == ';' && !inQuotes) {
            break;  // a comment follows
        } else if (c == ',' && !inQuotes) {
            if (!quoted) {
                chopBlanks(text, chopLimit);
            }
            isList = true;
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            const std::size_t end = value.find_first_of(inQuotes ? "\\\"" : "\\\",;", i);
            text += utf8(value.substr(i, end == value.npos ? value.npos : end - i));
            i = end == value.npos ? value.size() : end;
        }
    }
    if (!quoted) {
        chopBlanks(text, chopLimit);
    }
    items.append(text);
    return items;
}

// What a text means once read: the forms Qt writes for what is no plain text.
QString readText(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) {
        return text;
    }
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray("))) {
            return QString::fromUtf8(text.sliced(11).chopped(1).toLatin1());
        }
        if (text.startsWith(QLatin1String("@String("))) {
            return text.sliced(8).chopped(1);
        }
        // Values of other types, which have no text of their own here.
        for (const char* form :
             {"@Invalid(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (text.startsWith(QLatin1String(form))) {
                return {};
            }
        }
    }
    return text.startsWith(QLatin1String("@@")) ? text.sliced(1) : text;
}

}  // namespace

// As Qt writes a key: letters, digits, "_", "-" and "." as they are, "/" as "\", other
// characters as "%XX" or "%UXXXX".
std::string iniKeyText(const QString& key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHex[c / 16];
            out += kHex[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(c >> shift) & 0xF];
            }
        }
    }
    return out;
}

// As Qt writes a text: a leading "@" doubled (a NUL inside makes it "@String(…)"), control
// characters, "\" and '"' escaped, the rest as UTF-8 (a lone surrogate, which UTF-8 cannot
// hold, as an escape "\xNNNN"); in double quotes when it holds ";", "," or "=", or begins or
// ends with a blank, which the reader would otherwise take apart or drop.
std::string iniValueText(const QString& value) {
    QString text = value;
    if (text.contains(QChar(u'\0'))) {
        text = QStringLiteral("@String(") + text + QLatin1Char(')');
    } else if (text.startsWith(QLatin1Char('@'))) {
        text.prepend(QLatin1Char('@'));
    }
    std::string out;
    bool quotes = false;
    bool escapeNextIfHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=') {
            quotes = true;
        }
        if (escapeNextIfHex && isHexDigit(c)) {
            out += "\\x";
            appendHex(out, c);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
            case u'\0':
                out += "\\0";
                escapeNextIfHex = true;
                break;
            case u'\a':
                out += "\\a";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\v':
                out += "\\v";
                break;
            case u'"':
            case u'\\':
                out += '\\';
                out += static_cast<char>(c);
                break;
            default:
                if (c <= 0x1F) {
                    out += "\\x";
                    appendHex(out, c);
                    escapeNextIfHex = true;
                } else if (c < 0x80) {
                    out += static_cast<char>(c);
                } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                           text.at(i + 1).isLowSurrogate()) {
                    out += text.mid(i, 2).toUtf8().toStdString();
                    ++i;
                } else if (QChar::isSurrogate(c)) {
                    // A lone half: the stand-in for a byte of a name that is not UTF-8
                    // (platform/text/pathcodec.h), which UTF-8 would turn into "?". As an
                    // escape it reads back as that very unit, and the name as its bytes.
                    out += "\\x";
                    appendHex(out, c);
                    escapeNextIfHex = true;
                } else {
                    out += QString(QChar(c)).toUtf8().toStdString();
                }
        }
    }
    if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out = '"' + out + '"';
    }
    return out;
}

QMap<QString, QString> IniText::topLevelTexts() const {
    QMap<QString, QString> texts;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Key || !line.topLevel) {
            continue;
        }
        bool isList = false;
        const QStringList items =
            unescapedValue(std::string_view(line.text).substr(line.text.find('=') + 1), isList);
        QStringList read;
        for (const QString& item : items) {
            read.append(readText(item));
        }
        texts.insert(unescapedKey(line.key), read.join(QStringLiteral(", ")));
    }
    return texts;
}

IniText::IniText(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        byteOrderMark_ = kByteOrderMark;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    bool topLevel = true;
    while (!bytes.empty()) {
        const auto end = bytes.find_first_of("\r\n");
        std::size_t next = end == bytes.npos ? bytes.size() : end + 1;
        if (end != bytes.npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') {
            ++next;
        }
        const std::string_view text = bytes.substr(0, end == bytes.npos ? bytes.size() : end);
        lines_.push_back(classified(std::string(text),
                                    std::string(bytes.substr(text.size(), next - text.size())),
                                    topLevel));
        bytes.remove_prefix(next);
    }
}

// Qt's reader takes "[General]" (any letter case) for the top level, and so do keys before any
// section; a line with "=" is a key, one that begins with ";" a comment (and "#" is one a person
// writes, which the reader passes over).
IniText::Line IniText::classified(std::string text, std::string end, bool& topLevel) {
    Line line{std::move(text), std::move(end), Kind::Blank, false, {}};
    const std::string_view content = trimmed(line.text);
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';' || content.front() == '#') {
        line.kind = Kind::Comment;
    } else if (content.front() == '[') {
        const auto close = content.rfind(']');
        if (close == content.npos) {
            line.kind = Kind::Stray;
        } else {
            line.kind = Kind::Section;
            topLevel =
                platform::equalIgnoringAsciiCase(trimmed(content.substr(1, close - 1)), "General");
        }
    } else if (const auto equals = content.find('='); equals != content.npos) {
        line.kind = Kind::Key;
        line.key = trimmed(content.substr(0, equals));
    } else {
        line.kind = Kind::Stray;
    }
    line.topLevel = topLevel;
    return line;
}

bool IniText::hasKeys() const {
    for (const Line& line : lines_) {
        if (line.kind == Kind::Key) {
            return true;
        }
    }
    return false;
}

bool IniText::hasStrayLines() const {
    for (const Line& line : lines_) {
        if (line.kind == Kind::Stray) {
            return true;
        }
    }
    return false;
}

void IniText::set(std::string_view key, const std::optional<std::string>& value) {
    bool placed = !value;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->kind != Kind::Key || !it->topLevel || it->key != key) {
            ++it;
        } else if (!placed) {
            it->text = std::string(key) + '=' + *value;
            placed = true;
            ++it;
        } else {
            it = lines_.erase(it);
        }
    }
    if (placed) {
        return;
    }
    // After the last key of the top level, or its section line; else in a section of its own
    // at the end.
    auto after = lines_.end();
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it->topLevel && (it->kind == Kind::Key || it->kind == Kind::Section)) {
            after = it;
        }
    }
    const std::string end = lineEnd();
    Line line{std::string(key) + '=' + *value, end, Kind::Key, true, std::string(key)};
    if (after == lines_.end()) {
        if (!lines_.empty() && lines_.back().end.empty()) {
            lines_.back().end = end;
        }
        lines_.push_back({"[General]", end, Kind::Section, true, {}});
        lines_.push_back(std::move(line));
        return;
    }
    if (after->end.empty()) {
        after->end = end;
    }
    lines_.insert(after + 1, std::move(line));
}

// New lines end as the file's first line does.
std::string IniText::lineEnd() const {
    for (const Line& line : lines_) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    return "\n";
}

std::string IniText::bytes() const {
    std::string out = byteOrderMark_;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

}  // namespace settings
