// The text a naming pattern expands to, built from the pattern's own characters and the
// tokens' values, with the one rule that tells them apart: which sub-folder markers make
// folders.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace engine {

// The rename step makes a folder level of every sub-folder marker "<\>" in a new name. A
// token's value may hold one as well (a Linux name may, and so may a page title), or make one
// with the text beside it; only a marker that the pattern itself writes makes a folder. One
// that a value has a part in becomes what the forbidden-character map makes of those three
// characters anywhere else, so an item never moves into a folder that its old name or its
// contents named.
class ExpandedName {
public:
    void reserve(qsizetype size) { text_.reserve(size); }

    // Appends the pattern's character at `at`, or the whole marker when one begins there;
    // returns how many characters of the pattern it took.
    qsizetype appendPatternText(QStringView pattern, qsizetype at);
    void appendValue(QStringView value) { text_.append(value); }
    // The text so far, markers as they stand.
    QStringView text() const { return text_; }
    // Whether nothing of the item's own name has been made: the text is empty, or ends with a
    // marker the pattern wrote.
    bool leafEmpty() const;

    // The new name for the item `oldName`. A text that is the old name comes back as it is:
    // the item keeps its name, as it would had the value held no marker.
    QString take(const QString& oldName);

private:
    QString text_;
    std::vector<qsizetype> ownMarkers_;  // where in the text the pattern wrote a marker
};

}  // namespace engine
