// The settings file's text as a save edits it: line by line, in place. A save changes the lines
// of the keys it sets, removes those of the keys it removes and adds new keys after the last key
// of the top level; every other line (comments with "#" or ";", blank lines, other sections,
// lines no reader takes) stays as it stood, byte for byte, line ends and a byte-order mark too.
// Keys and values are written, and read, in the form of Qt's INI files (QSettings::IniFormat),
// as earlier versions and other tools wrote them.
#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// A key, and a text value, as the file holds them.
std::string iniKeyText(const QString& key);
std::string iniValueText(const QString& value);

class IniText {
public:
    explicit IniText(std::string_view bytes);

    // Whether the file holds a key anywhere, and lines that are neither a section, a key, a
    // comment nor blank.
    bool hasKeys() const;
    bool hasStrayLines() const;
    // Whether every line is one this program writes or a person adds to its file: a blank, a
    // comment, the top-level section, or a key of the top level that `ours` accepts (given as
    // it is written); and at least one such key is there.
    template <class Ours>
    bool whollyOurs(Ours ours) const {
        bool any = false;
        for (const Line& line : lines_) {
            if (line.kind == Kind::Key && line.topLevel && ours(line.key)) {
                any = true;
            } else if (line.kind != Kind::Blank && line.kind != Kind::Comment &&
                       !(line.kind == Kind::Section && line.topLevel)) {
                return false;
            }
        }
        return any;
    }

    // Sets a top-level key to a value as written, or removes it (every line of it).
    void set(std::string_view key, const std::optional<std::string>& value);

    std::string bytes() const;

    // The texts of the top-level keys, read as Qt's INI reader (QSettings) reads them: keys and
    // values unescaped, a value in quotes as it stands, one with commas outside quotes a list
    // (joined with ", "), "@@" read as "@", "@ByteArray(…)" and "@String(…)" as their text,
    // the forms of other types as empty; a ";" outside quotes ends a value, and the last line
    // of a key counts. Lines are taken one by one: a value in quotes that runs on over a line
    // break, which Qt would join, ends there. A backslash that starts no escape (one a person
    // typed: no writer leaves such) stands for itself, where Qt would drop it and the character
    // after it. Bytes that are not UTF-8 read as a name's bytes
    // do (Qt would read U+FFFD), so a folder's name written in by its bytes stays that name.
    QMap<QString, QString> topLevelTexts() const;

private:
    enum class Kind { Blank, Comment, Section, Key, Stray };
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\n", "\r\n", "\r" or "" (the last line)
        Kind kind = Kind::Blank;
        bool topLevel = false;  // before any section or in [General]
        std::string key;        // of a key line: as written, blanks around it left out
    };
    static Line classified(std::string text, std::string end, bool& topLevel);
    std::string lineEnd() const;

    std::string byteOrderMark_;
    std::vector<Line> lines_;
};

}  // namespace settings
