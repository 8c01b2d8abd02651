#include "engine/transforms/findreplace.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <new>
#include <span>

#include "engine/characters.h"
#include "engine/lists.h"
#include "engine/log.h"
#include "engine/transforms/caseconvert.h"

namespace engine {

namespace {

// Largest `start` whose successor (the first searched position) still fits the 16-bit
// range the option boxes were designed around.
constexpr int kLargestStart = std::numeric_limits<qint16>::max() - 1;

// The most texts one pass is given without an allocation: a find, or a find in two forms.
constexpr qsizetype kFewForms = 4;

// One text to look for and what takes its place.
struct Replacement {
    QString find;
    QString with;
};

// Whether `at` falls between the two halves of a surrogate pair. The stand-ins for bytes that are
// not UTF-8 are low surrogates too (U+DC80..U+DCFF), and so are the second halves of many
// characters beyond the basic plane: a find of a stray byte must not take the half of an emoji.
bool insidePair(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() &&
           text.at(at - 1).isHighSurrogate();
}

// Whether the stretch of `length` units at `pos` starts and ends between characters.
bool wholeCharacters(const QString& text, qsizetype pos, qsizetype length) {
    return !insidePair(text, pos) && !insidePair(text, pos + length);
}

// One replacement pass: the first `start` characters are copied, then the rest is scanned
// left to right; where one of the finds matches (the first listed wins), it becomes its `with`
// and the scan goes on after it. Without case sensitivity the texts are compared in the
// locale's upper case, which keeps every character where it was, so a match covers exactly as
// many characters as its find has.
QString replacePass(const QString& text, std::span<const Replacement> replacements, int start,
                    int limit, bool caseSensitive) {
    const qsizetype first = unitsOfCharacters(text, start);
    // Kept on the stack: a run passes every name of a folder through here, with one or two.
    QVarLengthArray<QString, kFewForms> findKeys;
    for (const Replacement& replacement : replacements) {
        // An empty find looks for nothing.
        findKeys.push_back(caseSensitive || replacement.find.isEmpty()
                               ? replacement.find
                               : upperKeepingLength(replacement.find));
    }
    if (first >= text.size() || std::all_of(findKeys.cbegin(), findKeys.cend(),
                                            [](const QString& key) { return key.isEmpty(); })) {
        return text;
    }
    const QString key = caseSensitive ? text : upperKeepingLength(text);
    QString result = text.left(first);
    result.reserve(text.size());
    int made = 0;
    qsizetype pos = first;
    // With one text to look for, the stretch up to its next match is copied whole instead of
    // character by character: a run passes every name of a folder through here.
    const auto onlyKey = std::count_if(findKeys.cbegin(), findKeys.cend(),
                                       [](const QString& found) { return !found.isEmpty(); }) == 1
                             ? std::find_if(findKeys.cbegin(), findKeys.cend(),
                                            [](const QString& found) { return !found.isEmpty(); })
                             : findKeys.cend();
    while (pos < text.size()) {
        if (onlyKey != findKeys.cend()) {
            qsizetype next = -1;
            if (limit == 0 || made < limit) {
                for (qsizetype from = pos;; from = next + 1) {
                    next = QStringView(key).indexOf(*onlyKey, from, Qt::CaseSensitive);
                    if (next < 0 || wholeCharacters(text, next, onlyKey->size())) {
                        break;
                    }
                }
            }
            const qsizetype copyTo = next < 0 ? text.size() : next;
            result += QStringView(text).mid(pos, copyTo - pos);
            pos = copyTo;
            if (next < 0) {
                break;
            }
        }
        qsizetype matched = -1;
        if (limit == 0 || made < limit) {
            for (qsizetype i = 0; i < findKeys.size(); ++i) {
                if (!findKeys[i].isEmpty() &&
                    QStringView(key).mid(pos).startsWith(findKeys[i], Qt::CaseSensitive) &&
                    wholeCharacters(text, pos, findKeys[i].size())) {
                    matched = i;
                    break;
                }
            }
        }
        if (matched >= 0) {
            const Replacement& found = replacements[static_cast<std::size_t>(matched)];
            result += found.with;
            pos += found.find.size();
            ++made;
        } else {
            result += text[pos];
            ++pos;
        }
    }
    return result;
}

// `count` characters that none of the texts holds, to stand for the finds while the swap is
// under way. Names on this system may hold any character, an asterisk included, so no fixed
// placeholder is safe; the private-use area offers thousands that names practically never
// contain.
QList<QChar> swapPlaceholders(qsizetype count, const QStringList& texts) {
    QList<QChar> chosen;
    for (char16_t code = 0xE000; code <= 0xF8FF && chosen.size() < count; ++code) {
        const QChar candidate(code);
        if (std::none_of(texts.cbegin(), texts.cend(),
                         [&](const QString& text) { return text.contains(candidate); })) {
            chosen.append(candidate);
        }
    }
    // Only reached when the texts hold the whole area: noncharacters then.
    for (char16_t code = 0xFFFF; chosen.size() < count; --code) {
        chosen.append(QChar(code));
    }
    return chosen;
}

// One find and its replacement, in each form the name may hold them in: the first listed wins
// where two match at one place.
struct Form {
    QString find;
    QString replace;
};

QString replaceForms(const QString& source, std::span<const Form> forms, bool exact, int swapMode,
                     int start, int count) {
    QVarLengthArray<Replacement, kFewForms> pass;
    if (swapMode == 0) {
        for (const Form& form : forms) {
            pass.push_back({form.find, form.replace});
        }
        return replacePass(source, pass, start, count, exact);
    }
    QStringList texts{source};
    for (const Form& form : forms) {
        texts << form.find << form.replace;
    }
    const QList<QChar> placeholders = swapPlaceholders(static_cast<qsizetype>(forms.size()), texts);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        pass.push_back({forms[i].find, QString(placeholders[static_cast<qsizetype>(i)])});
    }
    QString text = replacePass(source, pass, start, count, exact);
    pass.clear();
    for (const Form& form : forms) {
        pass.push_back({form.replace, form.find});
    }
    text = replacePass(text, pass, start, count, exact);
    pass.clear();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        pass.push_back({QString(placeholders[static_cast<qsizetype>(i)]), forms[i].replace});
    }
    return replacePass(text, pass, start, count, exact);
}

QString failureContext(const QString& source, const QString& find, const QString& replace,
                       int caseSensitive, int swapMode) {
    return QStringLiteral("Find & Replace: SOURCE=") + source + QStringLiteral(" FIND=") + find +
           QStringLiteral(" REPLACE: ") + replace + QStringLiteral(" CASE: ") +
           QString::number(caseSensitive) + QStringLiteral(" SWAP=") + QString::number(swapMode);
}

// The forms are the ones the name can hold: `find` and `replace` in the first.
QString findReplaceForms(const QString& source, std::span<const Form> forms, int caseSensitive,
                         int swapMode, int start, int count, bool* failed) {
    const QString& find = forms.front().find;
    const QString& replace = forms.front().replace;
    if (failed) {
        *failed = false;
    }
    if (source.isEmpty() || find.isEmpty()) {
        return QString();
    }
    const auto fail = [&](const ErrorInfo& error) {
        logFailure(error, failureContext(source, find, replace, caseSensitive, swapMode));
        if (failed) {
            *failed = true;
        }
        return QString();
    };
    if (start < 0 || count < 0) {
        return fail(kInvalidArgument);
    }
    if (start > kLargestStart) {
        return fail(kOverflow);
    }
    try {
        return replaceForms(source, forms, caseSensitive != 0, swapMode, start, count);
    } catch (const std::bad_alloc&) {
        return fail(kOutOfMemory);
    }
}

}  // namespace

QString findReplace(const QString& source, const QString& find, const QString& replace,
                    int caseSensitive, int swapMode, int start, int count, bool* failed) {
    const Form forms[] = {{find, replace}};
    return findReplaceForms(source, forms, caseSensitive, swapMode, start, count, failed);
}

QString findReplace(const QString& source, const BatchReplaceItem& item, bool* failed) {
    const QList<Form> asStored{{item.find, item.replace}};
    const Form asText{listEntryText(item.find), listEntryText(item.replace)};
    QList<Form> forms;
    if (asText.find == item.find && asText.replace == item.replace) {
        forms = asStored;
    } else if (!holdsRawBytes(source)) {
        // A name in UTF-8 cannot hold the item's bytes: it takes the texts, and stays UTF-8.
        forms = {asText};
    } else {
        // A name of raw bytes takes the item's own bytes first, then its texts.
        forms = {asStored.first(), asText};
    }
    return findReplaceForms(
        source, std::span<const Form>(forms.constData(), static_cast<std::size_t>(forms.size())),
        item.caseSensitive, item.swapMode, item.start, item.count, failed);
}

QString findReplace(const QString& source, const ReplaceOptions& options, bool* failed) {
    return findReplace(source, options.find, options.replace, options.caseSensitive,
                       options.swapMode, options.start, options.count, failed);
}

}  // namespace engine
