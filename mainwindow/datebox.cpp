/*
 * A date edit that takes keyboard typing away from the base spin box: keys fill a per-field Typing
 * record, which showTyping puts on screen with signals blocked, and the record is read as a date
 * only when the typing ends. layout turns the display format into three fields and the literals
 * around them, split cuts a text along that layout, and read turns the field texts into a date or
 * an English reason. refusal chains those three and serves validate, fixup and the paste path, so
 * a pasted text is judged as it stands. typing_ is the shared state: startTyping creates it, the
 * key handlers change it, and endTyping, Escape and focusIn clear it.
 */
#include "mainwindow/datebox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStringView>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace mainwindow {

namespace {

// The month whose name `text` begins with at `at`, in any form the locale writes it (the
// longest name that fits); its number and the name's length, or nothing.
std::optional<std::pair<int, int>> monthNameAt(const QLocale& locale, const QString& text, int at) {
    // Keeps the longest match: where one form of a name is a prefix of another, a text holding the
    // longer form matches both and the longer length wins, so split consumes the whole name.
    std::optional<std::pair<int, int>> found;
    const QStringView rest = QStringView(text).mid(at);
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            for (const QString& name :
                 {locale.monthName(month, type), locale.standaloneMonthName(month, type)}) {
                // An empty name would match any text with length zero, so it is skipped.
                if (!name.isEmpty() && rest.startsWith(name, Qt::CaseInsensitive) &&
                    (!found || name.size() > found->second)) {
                    found = std::pair{month, static_cast<int>(name.size())};
                }
            }
        }
    }
    return found;
}

// Whether some name of a month begins with `typed`.
bool beginsMonthName(const QLocale& locale, const QString& typed) {
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            for (const QString& name :
                 {locale.monthName(month, type), locale.standaloneMonthName(month, type)}) {
                if (name.startsWith(typed, Qt::CaseInsensitive)) {
                    return true;
                }
            }
        }
    }
    return false;
}

int digitsOf(QChar letter) {
    // Width of a digit field; layout admits only a four-letter year, so four matches the format.
    return letter == QLatin1Char('y') ? 4 : 2;
}

// Reasons are given in the one language of the program's texts, whatever the locale.
QString englishDate(QDate date, const char* format) {
    // QLocale::c() writes fixed English month names whatever the user's locale.
    return QLocale::c().toString(date, QString::fromLatin1(format));
}

}  // namespace

DateBox::DateBox(QDate date, QWidget* parent) : QDateEdit(date, parent) {
    // The filter lets eventFilter see a mouse press on the text before the line edit moves the
    // caret.
    lineEdit()->installEventFilter(this);
    // Any change of the held date clears a shown reason.
    connect(this, &QDateEdit::dateChanged, this, [this] { tell({}); });
    // Said while a pasted text stands, before the box puts its date back on leaving.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Covers edits made while no typing is under way, such as a paste.
        if (!typing_) {
            const QString reason = refusal(text);
            // refusal returns a bare clause, so the full stop is added here; an empty result
            // clears the tooltip.
            tell(reason.isEmpty() ? QString() : reason + QLatin1Char('.'));
        }
    });
}

// Walks the display format letter by letter; for example "dd.MM.yyyy" gives letters d, M, y, no
// named month and literals "", ".", ".", "". Any format it cannot map yields nothing, and typing
// is left to the base box.
std::optional<DateBox::Layout> DateBox::layout() const {
    const QString format = displayFormat();
    Layout read;
    int field = 0;
    for (int i = 0; i < format.size();) {
        const QChar letter = format.at(i);
        // Quoted text is a literal; two adjacent quotes stand for one quote, and an unclosed quote
        // runs to the end of the format.
        if (letter == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            const QString literal = format.mid(i + 1, end - i - 1);
            // literal[field] collects everything before the next field, so text after the third
            // field lands in literal[3].
            read.literal[static_cast<std::size_t>(field)] +=
                literal.isEmpty() && close >= 0 ? QStringLiteral("'") : literal;
            i = static_cast<int>(end) + 1;
            continue;
        }
        if (letter != QLatin1Char('d') && letter != QLatin1Char('M') &&
            letter != QLatin1Char('y')) {
            // Any other letter (hours, AM/PM and the like) is a field this box cannot fill.
            if (letter.isLetter()) {
                return std::nullopt;  // a field this box does not type
            }
            read.literal[static_cast<std::size_t>(field)] += letter;
            ++i;
            continue;
        }
        int count = 0;
        for (; i < format.size() && format.at(i) == letter; ++i) {
            ++count;
        }
        // "d" and "dd" are allowed, "ddd" is refused; "MMM" or longer marks a named month; only
        // "yyyy" is accepted for the year.
        if (field == 3 || (letter == QLatin1Char('d') && count > 2) ||
            (letter == QLatin1Char('y') && count != 4)) {
            return std::nullopt;  // a weekday name, a short year, a field twice
        }
        for (int before = 0; before < field; ++before) {
            if (read.letter[static_cast<std::size_t>(before)] == letter) {
                return std::nullopt;
            }
        }
        read.letter[static_cast<std::size_t>(field)] = letter;
        read.named[static_cast<std::size_t>(field)] = letter == QLatin1Char('M') && count > 2;
        ++field;
    }
    // All three of day, month and year must appear.
    if (field != 3) {
        return std::nullopt;
    }
    return read;
}

std::optional<std::array<QString, 3>> DateBox::split(const Layout& layout,
                                                     const QString& text) const {
    std::array<QString, 3> parts;
    int at = 0;
    // Each pass matches a literal and then a field; the fourth pass only checks the trailing
    // literal.
    for (std::size_t field = 0; field <= 3; ++field) {
        if (!QStringView(text).mid(at).startsWith(layout.literal[field])) {
            return std::nullopt;
        }
        at += static_cast<int>(layout.literal[field].size());
        if (field == 3) {
            break;
        }
        int length = 0;
        if (layout.named[field]) {
            // Searches the whole text from `at`, so a name must start exactly where the field
            // does.
            const auto month = monthNameAt(locale(), text, at);
            if (!month) {
                return std::nullopt;
            }
            length = month->second;
        } else {
            // Takes digits greedily up to the field width: with d.M.yyyy, "1.2.2024" splits as
            // "1", "2", "2024". A three-digit year still fits here and is rejected later by read
            // or refusal.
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
    // Leftover text, such as a fifth year digit, means the text does not fit.
    if (at != text.size()) {
        return std::nullopt;
    }
    return parts;
}

DateBox::Reading DateBox::read(const Layout& layout, const std::array<QString, 3>& parts) const {
    int year = 0;
    int month = 0;
    int day = 0;
    for (std::size_t field = 0; field < 3; ++field) {
        const QString& part = parts[field];
        const QChar letter = layout.letter[field];
        // split never gives an empty part; empty parts come from typing, after a full overwrite or
        // Backspace.
        if (part.isEmpty()) {
            return {{}, QStringLiteral("The date needs a day, a month and a year")};
        }
        if (letter == QLatin1Char('y')) {
            if (part.size() != 4) {
                return {{}, QStringLiteral("The year needs four digits")};
            }
            year = part.toInt();
        } else if (layout.named[field]) {
            // The whole part must be one full name: a typed prefix such as the first two letters
            // matches no name and is refused.
            const auto named = monthNameAt(locale(), part, 0);
            if (!named || named->second != part.size()) {
                return {{}, QStringLiteral("There is no month \"%1\"").arg(part)};
            }
            month = named->first;
        } else if (letter == QLatin1Char('M')) {
            month = part.toInt();
        } else {
            day = part.toInt();
        }
    }
    // Digit months can be 0 or up to 99, and days up to 99, so both ranges are checked here.
    if (month < 1 || month > 12) {
        return {{}, QStringLiteral("There is no month %1").arg(month)};
    }
    if (day < 1 || day > 31) {
        return {{}, QStringLiteral("There is no day %1").arg(day)};
    }
    // Built once because two cases below share it.
    const QString range = QStringLiteral("The box holds dates from %1 to %2")
                              .arg(englishDate(minimumDate(), "d MMMM yyyy"),
                                   englishDate(maximumDate(), "d MMMM yyyy"));
    // The first of the month is tested first, so a year QDate cannot form (such as 0000) reads as
    // out of range, not as a short month.
    const QDate first(year, month, 1);
    if (!first.isValid()) {
        return {{}, range};
    }
    const QDate date(year, month, day);
    // For example 31.04.2024: the first of April is valid, the 31st is not, giving "April 2024 has
    // only 30 days".
    if (!date.isValid()) {
        return {{},
                QStringLiteral("%1 has only %2 days")
                    .arg(englishDate(first, "MMMM yyyy"))
                    .arg(first.daysInMonth())};
    }
    // A real date outside the box's minimum or maximum is refused with the same range text.
    if (date < minimumDate() || date > maximumDate()) {
        return {{}, range};
    }
    return {date, {}};
}

// Empty when the format cannot be typed, when the text does not fit the layout, or when the year
// is still short.
QString DateBox::refusal(const QString& text) const {
    const std::optional<Layout> fields = layout();
    if (!fields) {
        return {};
    }
    const auto parts = split(*fields, text);
    if (!parts) {
        return {};
    }
    for (std::size_t field = 0; field < 3; ++field) {
        // A year still being typed is no year yet.
        if (fields->letter[field] == QLatin1Char('y') && (*parts)[field].size() != 4) {
            return {};
        }
    }
    return read(*fields, *parts).reason;
}

QValidator::State DateBox::validate(QString& input, int& position) const {
    // The typing stands as typed until it ends.
    if (typing_) {
        return QValidator::Intermediate;
    }
    // The base validator works on copies, so its corrections reach `input` only when they are kept
    // below.
    QString parsed = input;
    int at = position;
    const QValidator::State state = QDateEdit::validate(parsed, at);
    // The box's own reading accepts a pasted text only after moving its day into the month or
    // its year into the range: the text as it stands is what counts.
    if (state == QValidator::Acceptable && parsed != input) {
        // Intermediate keeps the refused text on screen, so fixup and focusOutEvent can still see
        // and report it.
        if (!refusal(input).isEmpty()) {
            return QValidator::Intermediate;
        }
        // Acceptable is returned with `input` untouched when the box's own reading takes the text
        // exactly as typed.
        if (const std::optional<Layout> fields = layout()) {
            if (const auto parts = split(*fields, input);
                parts && read(*fields, *parts).date.isValid()) {
                return QValidator::Acceptable;
            }
        }
    }
    // Otherwise the base result stands, corrected text and caret included.
    input = parsed;
    position = at;
    return state;
}

void DateBox::fixup(QString& input) const {
    // Left as it stands, a refused date gives way to the last real one, never to a neighbour.
    if (refusal(input).isEmpty()) {
        // Only texts with no refusal are handed to the base correction.
        QDateEdit::fixup(input);
    }
}

QDateTime DateBox::dateTimeFromText(const QString& text) const {
    // The base parse supplies the time part; the date is then replaced by the box's own reading of
    // the fields.
    QDateTime value = QDateEdit::dateTimeFromText(text);
    if (const std::optional<Layout> fields = layout(); fields && value.isValid()) {
        if (const auto parts = split(*fields, text)) {
            if (const QDate date = read(*fields, *parts).date; date.isValid()) {
                value.setDate(date);
            }
        }
    }
    return value;
}

bool DateBox::startTyping() {
    const std::optional<Layout> fields = layout();
    if (!fields) {
        // Returning false makes keyPressEvent hand the key to the base box.
        return false;
    }
    const QString text = lineEdit()->text();
    const auto parts = split(*fields, text);
    if (!parts) {
        return false;
    }
    Typing typing{*fields, *parts};
    if (lineEdit()->selectedText().size() == text.size()) {
        // With everything selected, all parts are cleared and typing starts fresh in field 0.
        typing.parts = {};  // all of it typed over
    } else {
        // Finds the field under the caret by summing lengths: in "12.05.2024", caret 3 passes the
        // day's end at 2, reaches 5 after the month and lands in field 1; caret 2 stays in the
        // day.
        const int at = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart()
                                                     : lineEdit()->cursorPosition();
        int end = static_cast<int>(fields->literal[0].size());
        for (std::size_t field = 0; field < 3; ++field) {
            end += static_cast<int>((*parts)[field].size());
            typing.field = static_cast<int>(field);
            if (at <= end) {
                break;
            }
            end += static_cast<int>(fields->literal[field + 1].size());
        }
    }
    typing_ = std::move(typing);
    return true;
}

// Returns whether the character was used; keyPressEvent ignores the result, so an unused character
// is simply dropped.
bool DateBox::typeCharacter(QChar typed) {
    Typing& t = *typing_;
    const auto field = static_cast<std::size_t>(t.field);
    QString& part = t.parts[field];
    const QChar letter = t.layout.letter[field];
    if (t.layout.named[field]) {
        // A fresh field is typed over; otherwise the letter is appended.
        const QString longer = (t.fresh ? QString() : part) + typed;
        if (beginsMonthName(locale(), longer)) {
            part = longer;
            t.fresh = false;
            showTyping();
            return true;
        }
    } else if (typed.isDigit()) {
        if (t.fresh) {
            part.clear();
        } else if (part.size() >= digitsOf(letter)) {
            return false;
        }
        part += typed;
        t.fresh = false;
        // A field that cannot take another digit moves on, as the box always did.
        const int value = part.toInt();
        // For example a day of "4" gives 40 > 31 and moves on at once, while "3" waits for a
        // second digit; a month of "2" moves on, "1" waits. The year, being last, never moves on.
        const bool full = part.size() == digitsOf(letter) ||
                          (letter == QLatin1Char('d') && value * 10 > 31) ||
                          (letter == QLatin1Char('M') && value * 10 > 12);
        if (full && field < 2) {
            moveTo(t.field + 1);
        } else {
            showTyping();
        }
        return true;
    }
    // A separator ends the field typed into; typed again after the field moved on by itself,
    // it is the same separator and skips nothing.
    if (!t.fresh && field < 2 && t.layout.literal[field + 1].contains(typed)) {
        moveTo(t.field + 1);
        return true;
    }
    // Right after an automatic move the field is fresh, so the separator is checked against the
    // literal before it and swallowed instead of skipping a field.
    const QString& passed = t.fresh ? t.layout.literal[field] : t.layout.literal[field + 1];
    return passed.contains(typed) && !typed.isLetterOrNumber();
}

void DateBox::moveTo(int field) {
    // Marks the field fresh, so it is shown selected and the next key types over it.
    typing_->field = field;
    typing_->fresh = true;
    showTyping();
}

void DateBox::showTyping() {
    const Typing& t = *typing_;
    QString text = t.layout.literal[0];
    // start becomes the text offset of the current field, used for the selection or caret below.
    int start = 0;
    for (std::size_t field = 0; field < 3; ++field) {
        if (static_cast<int>(field) == t.field) {
            start = static_cast<int>(text.size());
        }
        text += t.parts[field] + t.layout.literal[field + 1];
    }
    const auto length = static_cast<int>(t.parts[static_cast<std::size_t>(t.field)].size());
    // The box would read every step against its date; it reads the whole at the end.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    if (t.fresh) {
        // A fresh field is shown selected; otherwise the caret sits at the end of what was typed.
        lineEdit()->setSelection(start, length);
    } else {
        lineEdit()->setCursorPosition(start + length);
    }
    update();
}

bool DateBox::endTyping() {
    if (!typing_) {
        return true;
    }
    // typing_ is cleared before setDate and setText, since validate returns Intermediate for as
    // long as it is set.
    const Typing t = std::move(*typing_);
    typing_.reset();
    const Reading reading = read(t.layout, t.parts);
    if (!reading.date.isValid()) {
        refuse(reading.reason);
        return false;
    }
    setDate(reading.date);
    // Rewrites the text from the held date, so typing such as "1.2.2024" is shown in the box's
    // format.
    lineEdit()->setText(textFromDateTime(dateTime()));
    setCurrentSectionIndex(t.field);
    // Clears a reason even when the date did not change and dateChanged did not fire.
    tell({});
    return true;
}

void DateBox::refuse(const QString& reason) {
    // Reverts to the held date; the reason then names the date that stays, e.g. "... has only 30
    // days, so the date stays 12.05.2024."
    setDate(date());
    lineEdit()->setText(textFromDateTime(dateTime()));
    tell(QStringLiteral("%1, so the date stays %2.").arg(reason, lineEdit()->text()));
}

bool DateBox::focusNextPrevChild(bool next) {
    if (typing_ && hasFocus()) {
        // Inside the typing, Tab and Backtab step between the three fields.
        const int target = typing_->field + (next ? 1 : -1);
        if (target >= 0 && target < 3) {
            moveTo(target);
            return true;
        }
        endTyping();
        // Past the first or last field, typing ends and focus moves by QAbstractSpinBox's rule,
        // skipping QDateEdit's section stepping; a refused date does not hold the focus back.
        return QAbstractSpinBox::focusNextPrevChild(next);
    }
    return QDateEdit::focusNextPrevChild(next);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys with Ctrl, Alt or Meta are left to the base box as shortcuts.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    // These keys are handled below even when they carry text.
    const bool control = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                         key == Qt::Key_Enter || key == Qt::Key_Escape ||
                         key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (plain && !control && !text.isEmpty() && text.at(0).isPrint() &&
        (typing_ || startTyping())) {
        // A key event can carry several characters; each one is typed in turn.
        for (const QChar typed : text) {
            typeCharacter(typed);
        }
        event->accept();
        return;
    }
    if (!typing_) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    Typing& t = *typing_;
    if (plain && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Backspace) {
        // Backspace on a fresh or emptied field steps back first: after the day "31" moves on by
        // itself, Backspace leaves the day "3".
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
        // Left and Right move between fields and stop at the first and last.
        moveTo(std::clamp(t.field + (key == Qt::Key_Left ? -1 : 1), 0, 2));
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape drops the typing and puts the held date back without reading anything.
        typing_.reset();
        setDate(date());
        lineEdit()->setText(textFromDateTime(dateTime()));
        tell({});
    } else {
        // Any other key, such as Enter or Up, first ends the typing, so the base box acts on the
        // committed date.
        endTyping();
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::focusInEvent(QFocusEvent* event) {
    // A typing left from before the focus was lost is dropped.
    typing_.reset();
    QDateEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    if (typing_) {
        endTyping();
        QDateEdit::focusOutEvent(event);
        return;
    }
    // A pasted text the box refuses: it puts its date back as it is left.
    const QString reason = refusal(lineEdit()->text());
    QDateEdit::focusOutEvent(event);
    if (!reason.isEmpty()) {
        tell(QStringLiteral("%1, so the date stays %2.").arg(reason, lineEdit()->text()));
    }
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // A click reads what was typed before it moves the caret.
    if (watched == lineEdit() && typing_ && event->type() == QEvent::MouseButtonPress) {
        endTyping();
    }
    // Every event still reaches the base filter.
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::tell(const QString& reason) {
    if (reason.isEmpty()) {
        // Only a shown reason is undone, so the empty calls made on each dateChanged leave a
        // tooltip set elsewhere alone.
        if (telling_) {
            telling_ = false;
            setToolTip(restingTip_);
            QToolTip::hideText();
        }
        return;
    }
    if (!telling_) {
        // The resting tooltip is saved only when the first reason is shown, so a later reason
        // never gets saved in its place.
        restingTip_ = toolTip();
        telling_ = true;
    }
    // Kept as the box's tooltip (and so its description to a screen reader) until the date
    // changes or a real date is typed.
    setToolTip(reason);
    // Shown just below the box's lower left corner.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this);
}

}  // namespace mainwindow
