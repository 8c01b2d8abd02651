/*
 * Lets a date or time box be typed field by field through its display format, and says in a
 * tooltip why a value it refuses was kept. TypedFields::layoutOf reads the format into field
 * letters and the literals between them. split cuts a shown text into one part per field, read
 * turns the parts into a date and time or a reason, and type applies one typed character to a
 * Typing state that shown renders. TypedBox starts a Typing on the first printable key, ends it by
 * reading it when a field is left for good, and routes pasted text through the base editor,
 * checked against the same reading.
 */
#include "mainwindow/widgets/datebox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringView>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

namespace mainwindow {

namespace {

// Stands for the AM/PM field whether the format writes it with 'A' or 'a'; fieldLetter maps both
// to it.
constexpr QChar kAmPm = QLatin1Char('a');

// Day, month and year are the date fields; every other field letter counts as time in hasTime.
bool isDateLetter(QChar letter) {
    return letter == QLatin1Char('d') || letter == QLatin1Char('M') || letter == QLatin1Char('y');
}

// Every word a named field may be written as: the month names in every form the locale writes
// them, or its AM and PM texts; by the value each stands for.
std::vector<std::pair<int, QString>> wordsOf(QChar letter, const QLocale& locale) {
    std::vector<std::pair<int, QString>> words;
    if (letter == kAmPm) {
        words = {{0, locale.amText()}, {1, locale.pmText()}};
    } else {
        // Each month gives up to four words, the short and long names in both the format and the
        // standalone forms; repeats are harmless because every lookup goes by value.
        for (int month = 1; month <= 12; ++month) {
            for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
                words.emplace_back(month, locale.monthName(month, type));
                words.emplace_back(month, locale.standaloneMonthName(month, type));
            }
        }
    }
    // An empty word would begin every text and match at any position, so empty month or AM/PM
    // texts are dropped.
    std::erase_if(words, [](const auto& word) { return word.second.isEmpty(); });
    return words;
}

// The word `text` begins with at `at` (the longest that fits, in any letter case): its value
// and its length, or nothing.
std::optional<std::pair<int, int>> wordAt(QChar letter, const QLocale& locale, const QString& text,
                                          int at) {
    // Where one word is a prefix of another (a short month name inside its long one), the longer
    // match wins, so the rest of the text is not left over for split.
    std::optional<std::pair<int, int>> found;
    const QStringView rest = QStringView(text).mid(at);
    for (const auto& [value, word] : wordsOf(letter, locale)) {
        if (rest.startsWith(word, Qt::CaseInsensitive) && (!found || word.size() > found->second)) {
            found = std::pair{value, static_cast<int>(word.size())};
        }
    }
    return found;
}

// The value of the one word `typed` is or begins (AM and PM may be typed by their first
// letters); none when it is no word's beginning or begins words of different values.
std::optional<int> wordValue(QChar letter, const QLocale& locale, const QString& typed) {
    // An exact match returns at once. Beginnings count only for AM/PM: a prefix that begins only
    // the PM text gives 1, and one that begins both texts gives none. A month must be written
    // whole.
    std::optional<int> found;
    for (const auto& [value, word] : wordsOf(letter, locale)) {
        if (word.compare(typed, Qt::CaseInsensitive) == 0) {
            return value;
        }
        if (letter == kAmPm && word.startsWith(typed, Qt::CaseInsensitive)) {
            if (found && *found != value) {
                return std::nullopt;
            }
            found = value;
        }
    }
    return found;
}

// Used while typing: a named field keeps a letter only while its text still begins some word.
bool beginsWord(QChar letter, const QLocale& locale, const QString& typed) {
    const auto words = wordsOf(letter, locale);
    return std::any_of(words.begin(), words.end(), [&typed](const auto& word) {
        return word.second.startsWith(typed, Qt::CaseInsensitive);
    });
}

// The most digits a numeric field takes; split and type stop the field there.
int digitsOf(QChar letter) {
    return letter == QLatin1Char('y') ? 4 : 2;
}

// Reasons are given in the one language of the program's texts, whatever the locale.
QString englishDate(QDate date, const char* format) {
    return QLocale::c().toString(date, QString::fromLatin1(format));
}

// The letter a format field is written with, as the typing knows it; none for one it does not
// type.
std::optional<QChar> fieldLetter(QChar letter) {
    if (letter == QLatin1Char('A') || letter == QLatin1Char('a')) {
        return kAmPm;
    }
    // Other letters make layoutOf refuse the format; non-letters become literal text.
    if (QStringView(u"dMyHhms").contains(letter)) {
        return letter;
    }
    return std::nullopt;
}

}  // namespace

// Looks only at the first count letters; layoutOf allows either all three date letters or none.
bool TypedFields::Layout::hasDate() const {
    return std::any_of(letter.begin(), letter.begin() + count, isDateLetter);
}

bool TypedFields::Layout::hasTime() const {
    return std::any_of(letter.begin(), letter.begin() + count,
                       [](QChar l) { return !l.isNull() && !isDateLetter(l); });
}

// The loop advances i itself in each branch; literals are gathered into literal[field], the text
// before field `field`, and after the last field into literal[count].
std::optional<TypedFields::Layout> TypedFields::layoutOf(const QString& format) {
    Layout read;
    int field = 0;
    for (int i = 0; i < format.size();) {
        const QChar letter = format.at(i);
        // A quote opens literal text up to the next quote; two quotes in a row give one quote
        // character, and an unclosed quote takes the rest of the format.
        if (letter == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            const QString literal = format.mid(i + 1, end - i - 1);
            read.literal[static_cast<std::size_t>(field)] +=
                literal.isEmpty() && close >= 0 ? QStringLiteral("'") : literal;
            // For an unclosed quote end is the format size, so i passes the end and the loop
            // stops.
            i = static_cast<int>(end) + 1;
            continue;
        }
        const std::optional<QChar> typed = fieldLetter(letter);
        if (!typed) {
            // A letter it does not serve refuses the whole format; the box then gets no typing and
            // keeps the base editor's own handling.
            if (letter.isLetter()) {
                return std::nullopt;  // a field this typing does not serve
            }
            read.literal[static_cast<std::size_t>(field)] += letter;
            ++i;
            continue;
        }
        int count = 0;
        // 'a' or 'A', optionally followed by 'p' or 'P', is one AM/PM field of count 1.
        if (*typed == kAmPm) {
            count = 1;
            ++i;
            if (i < format.size() && format.at(i).toLower() == QLatin1Char('p')) {
                ++i;
            }
        } else {
            // Counts a run of the same letter: "dd" gives 2, "MMMM" gives 4.
            for (; i < format.size() && format.at(i) == letter; ++i) {
                ++count;
            }
        }
        // Refused: more than kMaxFields fields, any year but "yyyy", and more than two letters for
        // anything but the month.
        if (field == static_cast<int>(kMaxFields) || (*typed == QLatin1Char('y') && count != 4) ||
            (*typed != QLatin1Char('M') && *typed != QLatin1Char('y') && count > 2)) {
            return std::nullopt;  // a weekday name, a short year, a field too many
        }
        // Each value may be typed in one field only, so a repeated letter or both H and h refuse
        // the format.
        for (int before = 0; before < field; ++before) {
            const QChar other = read.letter[static_cast<std::size_t>(before)];
            if (other == *typed ||
                (other.toLower() == QLatin1Char('h') && typed->toLower() == QLatin1Char('h'))) {
                return std::nullopt;
            }
        }
        read.letter[static_cast<std::size_t>(field)] = *typed;
        // MMM and longer months are typed as names; M and MM as digits.
        read.named[static_cast<std::size_t>(field)] =
            *typed == kAmPm || (*typed == QLatin1Char('M') && count > 2);
        ++field;
    }
    read.count = field;
    const auto has = [&read](const char* letters) {
        return std::any_of(read.letter.begin(), read.letter.begin() + read.count,
                           [letters](QChar l) { return QLatin1String(letters).contains(l); });
    };
    // A date needs all of day, month and year. A time needs an hour with its minutes, and seconds
    // need minutes: "HH:mm" passes, "mm:ss" and "HH" alone are refused, as is a format of literals
    // only.
    const int dateFields = static_cast<int>(has("d")) + has("M") + has("y");
    if ((dateFields != 0 && dateFields != 3) || (has("ms") && !has("Hh")) ||
        (has("Hh") && !has("m")) || (has("s") && !has("m")) || read.count == 0) {
        return std::nullopt;
    }
    return read;
}

// Example with "dd.MM.yyyy" and the text "5.3.2024": the empty first literal matches, the day
// takes "5" and stops at '.', the '.' matches, the month takes "3", then '.', then "2024", and the
// empty last literal matches, giving {"5", "3", "2024"}.
std::optional<TypedFields::Parts> TypedFields::split(const Layout& layout, const QLocale& locale,
                                                     const QString& text) {
    Parts parts;
    int at = 0;
    const auto count = static_cast<std::size_t>(layout.count);
    for (std::size_t field = 0; field <= count; ++field) {
        if (!QStringView(text).mid(at).startsWith(layout.literal[field])) {
            return std::nullopt;
        }
        at += static_cast<int>(layout.literal[field].size());
        // The last literal has been checked; no part follows it.
        if (field == count) {
            break;
        }
        int length = 0;
        if (layout.named[field]) {
            const auto word = wordAt(layout.letter[field], locale, text, at);
            if (!word) {
                return std::nullopt;
            }
            length = word->second;
        } else {
            // Digits are taken greedily up to the field's limit, so "123" in a two-digit field
            // gives "12" and then needs the next literal to match "3", which refuses.
            while (length < digitsOf(layout.letter[field]) && at + length < text.size() &&
                   text.at(at + length).isDigit()) {
                ++length;
            }
            if (length == 0) {
                return std::nullopt;
            }
        }
        parts[field] = text.mid(at, length);
        at += length;
    }
    // Text left after the last literal refuses the whole split.
    if (at != text.size()) {
        return std::nullopt;
    }
    return parts;
}

// The returned Reading holds a date, a time, or only a reason; time fields the layout lacks stay
// 0.
TypedFields::Reading TypedFields::read(const Layout& layout, const QLocale& locale,
                                       const Parts& parts, QDate minimum, QDate maximum) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::optional<int> pm;
    for (std::size_t field = 0; field < static_cast<std::size_t>(layout.count); ++field) {
        const QString& part = parts[field];
        const QChar letter = layout.letter[field];
        // split never gives an empty part; one comes from a field cleared or backspaced away while
        // typing.
        if (part.isEmpty()) {
            return {{},
                    {},
                    isDateLetter(letter)
                        ? QStringLiteral("The date needs a day, a month and a year")
                        : QStringLiteral("The time needs every one of its fields")};
        }
        if (layout.named[field]) {
            const std::optional<int> value = wordValue(letter, locale, part);
            if (!value && letter == kAmPm) {
                return {{},
                        {},
                        QStringLiteral("\"%1\" is neither %2 nor %3")
                            .arg(part, locale.amText(), locale.pmText())};
            }
            if (!value) {
                return {{}, {}, QStringLiteral("There is no month \"%1\"").arg(part)};
            }
            if (letter == kAmPm) {
                pm = *value;
            } else {
                month = *value;
            }
            continue;
        }
        // Parts of numeric fields hold digits only, so the value is never negative.
        const int value = part.toInt();
        switch (letter.unicode()) {
            case 'y':
                if (part.size() != 4) {
                    return {{}, {}, QStringLiteral("The year needs four digits")};
                }
                year = value;
                break;
            case 'M':
                month = value;
                break;
            case 'd':
                day = value;
                break;
            case 'H':
            case 'h':
                hour = value;
                break;
            case 'm':
                minute = value;
                break;
            // The AM/PM and month names went through the named branch, so only seconds are left
            // here.
            default:
                second = value;
                break;
        }
    }
    Reading reading;
    // Month and day ranges are checked first so the message names the typed number.
    if (layout.hasDate()) {
        if (month < 1 || month > 12) {
            return {{}, {}, QStringLiteral("There is no month %1").arg(month)};
        }
        if (day < 1 || day > 31) {
            return {{}, {}, QStringLiteral("There is no day %1").arg(day)};
        }
        const QString range =
            QStringLiteral("The box holds dates from %1 to %2")
                .arg(englishDate(minimum, "d MMMM yyyy"), englishDate(maximum, "d MMMM yyyy"));
        // A first of the month that is not valid means the year itself is out of QDate's range,
        // e.g. "0000"; that is told as the box's range.
        const QDate first(year, month, 1);
        if (!first.isValid()) {
            return {{}, {}, range};
        }
        reading.date = QDate(year, month, day);
        // e.g. 31.04.2024: the first of April 2024 is valid but the 31st is not, giving "April
        // 2024 has only 30 days".
        if (!reading.date.isValid()) {
            return {{},
                    {},
                    QStringLiteral("%1 has only %2 days")
                        .arg(englishDate(first, "MMMM yyyy"))
                        .arg(first.daysInMonth())};
        }
        if (reading.date < minimum || reading.date > maximum) {
            return {{}, {}, range};
        }
    }
    if (layout.hasTime()) {
        // With AM/PM the hour runs 1 to 12, otherwise 0 to 23.
        if (pm ? hour < 1 || hour > 12 : hour > 23) {
            return {{}, {}, QStringLiteral("There is no hour %1").arg(hour)};
        }
        if (minute > 59) {
            return {{}, {}, QStringLiteral("There is no minute %1").arg(minute)};
        }
        if (second > 59) {
            return {{}, {}, QStringLiteral("There is no second %1").arg(second)};
        }
        if (pm) {
            // 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
            hour = hour % 12 + (*pm == 1 ? 12 : 0);
        }
        reading.time = QTime(hour, minute, second);
    }
    return reading;
}

// e.g. "There is no month 13, so the date stays 05.03.2024."; a format with both a date and a time
// says "date".
QString TypedFields::refusalSentence(const Layout& layout, const QString& reason,
                                     const QString& kept) {
    QString sentence =
        QStringLiteral("%1, so the %2 stays %3")
            .arg(reason, layout.hasDate() ? QStringLiteral("date") : QStringLiteral("time"), kept);
    // A value written with a closing full stop ends the sentence with it.
    if (!sentence.endsWith(QLatin1Char('.'))) {
        sentence += QLatin1Char('.');
    }
    return sentence;
}

// Returns true when the character changed the typing or was passed as a separator. fresh means the
// current part is typed over by the next key rather than added to.
bool TypedFields::type(Typing& t, const QLocale& locale, QChar typed) {
    const auto field = static_cast<std::size_t>(t.field);
    // The last field never moves on by itself, so a digit past its limit is refused rather than
    // lost.
    const bool last = t.field + 1 >= t.layout.count;
    QString& part = t.parts[field];
    const QChar letter = t.layout.letter[field];
    if (t.layout.named[field]) {
        // A letter that makes no word's beginning falls through to the separator checks below.
        const QString longer = (t.fresh ? QString() : part) + typed;
        if (beginsWord(letter, locale, longer)) {
            part = longer;
            t.fresh = false;
            return true;
        }
    } else if (typed.isDigit()) {
        if (t.fresh) {
            part.clear();
        } else if (part.size() >= digitsOf(letter)) {
            // Only a field that did not move on (the last one) can be full and not fresh.
            return false;
        }
        part += typed;
        t.fresh = false;
        // A field with all its digits moves on, as the box always did. One that could take no
        // further real digit stays: the digit typed next is still its own ("60" minutes is
        // refused, never 6 minutes and a second spilled into the seconds).
        if (part.size() == digitsOf(letter) && !last) {
            ++t.field;
            t.fresh = true;
        }
        return true;
    }
    // A separator ends the field typed into; typed again after the field moved on by itself,
    // it is the same separator and skips nothing.
    if (!t.fresh && !last && t.layout.literal[field + 1].contains(typed)) {
        ++t.field;
        t.fresh = true;
        return true;
    }
    // A fresh field has just been entered, so the separator in front of it is the one passed;
    // letters and digits are never passed as separators.
    const QString& passed = t.fresh ? t.layout.literal[field] : t.layout.literal[field + 1];
    return passed.contains(typed) && !typed.isLetterOrNumber();
}

// fieldStart must not be null; it receives where the current field's part begins in the returned
// text.
QString TypedFields::shown(const Typing& t, int* fieldStart) {
    QString text = t.layout.literal[0];
    for (std::size_t field = 0; field < static_cast<std::size_t>(t.layout.count); ++field) {
        if (static_cast<int>(field) == t.field) {
            *fieldStart = static_cast<int>(text.size());
        }
        text += t.parts[field] + t.layout.literal[field + 1];
    }
    return text;
}

// ---- The boxes ----

namespace {

// Keys that only change what the next key types: they neither type nor end the typing.
bool changesNextKey(int key) {
    // The range covers Qt's dead-key codes, which wait for the next key to make a letter.
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Mode_switch:
        case Qt::Key_Multi_key:
            return true;
        default:
            return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

}  // namespace

template <class Edit>
void TypedBox<Edit>::watch() {
    // The filter lets eventFilter see clicks on the line edit before they move the caret.
    this->lineEdit()->installEventFilter(this);
    // A value set again as it was (Enter does so) keeps the reason it was kept for.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& now) {
        // heldWhenTold_ is the value when the reason was told, so re-setting the same value keeps
        // the reason.
        if (now != heldWhenTold_) {
            tell({});
        }
    });
    // Said while a pasted text stands, before the box puts its value back on leaving.
    QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from user edits such as a paste; during typing showTyping writes the
        // line with its signals blocked.
        if (!typing_) {
            const QString reason = refusal(text);
            tell(reason.isEmpty() ? QString() : reason + QLatin1Char('.'));
        }
    });
}

template <class Edit>
std::optional<TypedFields::Reading> TypedBox<Edit>::readText(const QString& text) const {
    const auto layout = TypedFields::layoutOf(this->displayFormat());
    if (!layout) {
        return std::nullopt;
    }
    const auto parts = TypedFields::split(*layout, this->locale(), text);
    if (!parts) {
        return std::nullopt;
    }
    for (std::size_t field = 0; field < static_cast<std::size_t>(layout->count); ++field) {
        // A year still being typed is no year yet.
        if (layout->letter[field] == QLatin1Char('y') && (*parts)[field].size() != 4) {
            return std::nullopt;
        }
    }
    return TypedFields::read(*layout, this->locale(), *parts, this->minimumDate(),
                             this->maximumDate());
}

template <class Edit>
QString TypedBox<Edit>::refusal(const QString& text) const {
    const auto reading = readText(text);
    // Empty both when the text reads well and when it cannot be read at all.
    return reading ? reading->reason : QString();
}

template <class Edit>
QValidator::State TypedBox<Edit>::validate(QString& input, int& position) const {
    // The typing stands as typed until it ends.
    if (typing_) {
        // Intermediate keeps the base editor from rewriting the line while a value is being typed.
        return QValidator::Intermediate;
    }
    QString parsed = input;
    int at = position;
    // The base check runs on copies, so a rewrite it makes can still be set aside.
    const QValidator::State state = Edit::validate(parsed, at);
    // The box's own reading accepts a pasted text only after moving its day into the month or
    // its year into the range: the text as it stands is what counts.
    if (state == QValidator::Acceptable && parsed != input) {
        // When the base editor accepted only by changing the text, the box's own reading of the
        // text as it stands decides; Intermediate keeps the change from being made.
        if (const auto reading = readText(input)) {
            return reading->ok() ? QValidator::Acceptable : QValidator::Intermediate;
        }
    }
    input = parsed;
    position = at;
    return state;
}

template <class Edit>
void TypedBox<Edit>::fixup(QString& input) const {
    // Left as it stands, a refused value gives way to the last real one, never to a neighbour.
    if (refusal(input).isEmpty()) {
        // The base fixup would move a refused value to a near valid one; without it the box
        // returns to the value it held.
        Edit::fixup(input);
    }
}

template <class Edit>
QDateTime TypedBox<Edit>::dateTimeFromText(const QString& text) const {
    QDateTime value = Edit::dateTimeFromText(text);
    const auto reading = readText(text);
    // The box's own reading replaces the date and the time, each only when its layout has them and
    // the reading succeeded.
    if (value.isValid() && reading && reading->ok()) {
        if (reading->date.isValid()) {
            value.setDate(reading->date);
        }
        if (reading->time.isValid()) {
            value.setTime(reading->time);
        }
    }
    return value;
}

template <class Edit>
bool TypedBox<Edit>::startTyping() {
    const auto layout = TypedFields::layoutOf(this->displayFormat());
    if (!layout) {
        return false;
    }
    QLineEdit* line = this->lineEdit();
    const QString text = line->text();
    const auto parts = TypedFields::split(*layout, this->locale(), text);
    if (!parts) {
        return false;
    }
    TypedFields::Typing typing{*layout, *parts};
    // Typing over the whole text starts with every part empty.
    if (line->selectedText().size() == text.size()) {
        typing.parts = {};  // all of it typed over
    } else {
        // Picks the field under the caret or the selection start. For "05.03.2024" with the caret
        // at 3: the day ends at 2, the '.' brings end to 3, the month ends at 5, and 3 <= 5 picks
        // the month. A caret past every part picks the last field.
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        int end = static_cast<int>(layout->literal[0].size());
        for (std::size_t field = 0; field < static_cast<std::size_t>(layout->count); ++field) {
            end += static_cast<int>((*parts)[field].size());
            typing.field = static_cast<int>(field);
            if (at <= end) {
                break;
            }
            end += static_cast<int>(layout->literal[field + 1].size());
        }
    }
    typing_ = std::move(typing);
    return true;
}

template <class Edit>
void TypedBox<Edit>::moveTo(int field) {
    // The field is typed over by the next key; showTyping selects it so this shows.
    typing_->field = field;
    typing_->fresh = true;
    showTyping();
}

template <class Edit>
void TypedBox<Edit>::showTyping() {
    const TypedFields::Typing& t = *typing_;
    int start = 0;
    const QString text = TypedFields::shown(t, &start);
    const auto length = static_cast<int>(t.parts[static_cast<std::size_t>(t.field)].size());
    // The box would read every step against its value; it reads the whole at the end.
    QLineEdit* line = this->lineEdit();
    // Blocking the line's signals keeps every typed step from being read or reported as a user
    // edit.
    const QSignalBlocker quiet(line);
    line->setText(text);
    if (t.fresh) {
        // A fresh field is shown selected, as it will be replaced; otherwise the caret follows its
        // last character.
        line->setSelection(start, length);
    } else {
        line->setCursorPosition(start + length);
    }
    this->update();
}

template <class Edit>
void TypedBox<Edit>::showHeld() {
    // Rewrites the line with the held value in the box's display format.
    this->lineEdit()->setText(this->textFromDateTime(this->dateTime()));
}

template <class Edit>
bool TypedBox<Edit>::endTyping() {
    if (!typing_) {
        return true;
    }
    const TypedFields::Typing t = std::move(*typing_);
    // Cleared before any value is set, so validate and the line text no longer treat the box as
    // typing.
    typing_.reset();
    const TypedFields::Reading reading = TypedFields::read(
        t.layout, this->locale(), t.parts, this->minimumDate(), this->maximumDate());
    if (!reading.ok()) {
        refuse(t.layout, reading.reason);
        return false;
    }
    take(reading);
    showHeld();
    // The base editor's current section follows the field typed last.
    this->setCurrentSectionIndex(t.field);
    tell({});
    return true;
}

template <class Edit>
void TypedBox<Edit>::take(const TypedFields::Reading& reading) {
    // Only the parts the layout has are replaced, so a time box keeps its date and a date box its
    // time.
    QDateTime value = this->dateTime();
    if (reading.date.isValid()) {
        value.setDate(reading.date);
    }
    if (reading.time.isValid()) {
        value.setTime(reading.time);
    }
    this->setDateTime(value);
}

template <class Edit>
void TypedBox<Edit>::refuse(const TypedFields::Layout& layout, const QString& reason) {
    this->setDateTime(this->dateTime());
    // The sentence quotes the line after showHeld, so it names the value that stays.
    showHeld();
    tell(TypedFields::refusalSentence(layout, reason, this->lineEdit()->text()));
}

template <class Edit>
bool TypedBox<Edit>::focusNextPrevChild(bool next) {
    // While typing, Tab and Shift+Tab move between fields; past the first or last field the typing
    // is read and focus leaves through QAbstractSpinBox, whose version moves focus away rather
    // than to another section as QDateTimeEdit's does.
    if (typing_ && this->hasFocus()) {
        const int target = typing_->field + (next ? 1 : -1);
        if (target >= 0 && target < typing_->layout.count) {
            moveTo(target);
            return true;
        }
        endTyping();
        return this->QAbstractSpinBox::focusNextPrevChild(next);
    }
    return Edit::focusNextPrevChild(next);
}

template <class Edit>
void TypedBox<Edit>::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Shift is allowed, so capital letters and shifted separators still type.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    // These keys end, step or edit the typing; they are never typed as characters.
    const bool control = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                         key == Qt::Key_Enter || key == Qt::Key_Escape ||
                         key == Qt::Key_Backspace || key == Qt::Key_Delete;
    // A printable key starts typing when none is under way; every character of its text goes
    // through type, and the line is redrawn once.
    if (plain && !control && !text.isEmpty() && text.at(0).isPrint() &&
        (typing_ || startTyping())) {
        for (const QChar typed : text) {
            TypedFields::type(*typing_, this->locale(), typed);
        }
        showTyping();
        event->accept();
        return;
    }
    if (typing_ && changesNextKey(key)) {
        event->accept();  // Shift held for a capital letter, a dead key before an accent
        return;
    }
    // Without typing the base editor handles the key; the Enter refusal is read before the base
    // editor puts the value back.
    if (!typing_) {
        // A pasted text the box refuses: Enter puts its value back, and says why.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const auto layout = TypedFields::layoutOf(this->displayFormat());
        const QString reason = enter ? refusal(this->lineEdit()->text()) : QString();
        Edit::keyPressEvent(event);
        if (!reason.isEmpty() && layout) {
            showHeld();
            tell(TypedFields::refusalSentence(*layout, reason, this->lineEdit()->text()));
        }
        return;
    }
    TypedFields::Typing& t = *typing_;
    // Backtab comes with Shift+Tab, and Tab with Shift also goes back.
    if (plain && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Backspace) {
        // A fresh or empty field steps back into the one before, then loses its last character; it
        // stays not fresh so further presses keep deleting. Example: after "05" moved to the
        // month, Backspace leaves the day "0".
        if ((t.fresh || t.parts[static_cast<std::size_t>(t.field)].isEmpty()) && t.field > 0) {
            --t.field;
        }
        t.fresh = false;
        t.parts[static_cast<std::size_t>(t.field)].chop(1);
        showTyping();
        event->accept();
        return;
    }
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        // Arrows move one field, clamped to the first and last.
        moveTo(std::clamp(t.field + (key == Qt::Key_Left ? -1 : 1), 0, t.layout.count - 1));
        event->accept();
        return;
    }
    // Escape drops the typing and shows the held value again without reading it.
    if (key == Qt::Key_Escape) {
        typing_.reset();
        this->setDateTime(this->dateTime());
        showHeld();
        tell({});
    } else {
        // Any other key reads the typing first, taken or refused, then reaches the base editor, so
        // Up and Down step the value as it now stands.
        endTyping();
    }
    Edit::keyPressEvent(event);
}

template <class Edit>
void TypedBox<Edit>::focusInEvent(QFocusEvent* event) {
    // Typing never carries over from an earlier visit to the box.
    typing_.reset();
    Edit::focusInEvent(event);
}

template <class Edit>
void TypedBox<Edit>::focusOutEvent(QFocusEvent* event) {
    if (typing_) {
        endTyping();
        Edit::focusOutEvent(event);
        return;
    }
    // A pasted text the box refuses: it puts its value back as it is left.
    const QString reason = refusal(this->lineEdit()->text());
    Edit::focusOutEvent(event);
    if (const auto layout = TypedFields::layoutOf(this->displayFormat());
        layout && !reason.isEmpty()) {
        tell(TypedFields::refusalSentence(*layout, reason, this->lineEdit()->text()));
    }
}

template <class Edit>
bool TypedBox<Edit>::eventFilter(QObject* watched, QEvent* event) {
    // A click reads what was typed before it moves the caret.
    if (watched == this->lineEdit() && typing_ && event->type() == QEvent::MouseButtonPress) {
        // The typed value is read while the caret still stands in the field it was typed into.
        endTyping();
    }
    // Every event still goes on to the base editor's filter.
    return Edit::eventFilter(watched, event);
}

template <class Edit>
void TypedBox<Edit>::tell(const QString& reason) {
    // Clears only while a reason is shown, restoring the tooltip saved when the first reason was
    // told.
    if (reason.isEmpty()) {
        if (telling_) {
            telling_ = false;
            this->setToolTip(restingTip_);
            QToolTip::hideText();
        }
        return;
    }
    // The resting tooltip is saved once, so a reason told over another does not become the tip
    // that comes back.
    if (!telling_) {
        restingTip_ = this->toolTip();
        telling_ = true;
    }
    heldWhenTold_ = this->dateTime();
    // Kept as the box's tooltip (and so its description to a screen reader) until the value
    // changes or a real one is typed.
    this->setToolTip(reason);
    // Shown at the box's bottom-left corner, just below the box.
    QToolTip::showText(this->mapToGlobal(QPoint(0, this->height())), reason, this);
}

// The template's bodies live in this file, so these two are the only instantiations other files
// can use.
template class TypedBox<QDateEdit>;
template class TypedBox<QTimeEdit>;

}  // namespace mainwindow
