#include "mainwindow/datebox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStringView>
#include <QToolTip>

#include <tuple>
#include <utility>

namespace mainwindow {

namespace {

// The month whose name `text` begins with at `at`, in any form the locale writes it (the
// longest name that fits); its number and the name's length, or nothing.
std::optional<std::pair<int, int>> monthNameAt(const QLocale& locale, const QString& text, int at) {
    std::optional<std::pair<int, int>> found;
    const QStringView rest = QStringView(text).mid(at);
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            for (const QString& name :
                 {locale.monthName(month, type), locale.standaloneMonthName(month, type)}) {
                if (!name.isEmpty() && rest.startsWith(name, Qt::CaseInsensitive) &&
                    (!found || name.size() > found->second)) {
                    found = std::pair{month, static_cast<int>(name.size())};
                }
            }
        }
    }
    return found;
}

}  // namespace

DateBox::DateBox(QDate date, QWidget* parent) : QDateEdit(date, parent), settled_(this->date()) {
    lineEdit()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this](QDate changed) {
        tell({});
        // Set by the program, or picked in the calendar.
        if (!hasFocus()) {
            settled_ = changed;
        }
    });
    // Said while typing, before the box puts its last date back on leaving.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString reason = refusal(text);
        tell(reason.isEmpty() ? QString() : reason + QLatin1Char('.'));
    });
}

std::optional<DateBox::Fields> DateBox::fields(const QString& text) const {
    // Read by the box's own format, field by field and separator by separator, so that the
    // fields are found whatever their order and however the month is written.
    const QString format = displayFormat();
    Fields read;
    int field = 0;
    int at = 0;
    for (int i = 0; i < format.size();) {
        const QChar letter = format.at(i);
        if (letter == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            QString literal = format.mid(i + 1, end - i - 1);
            if (literal.isEmpty() && close >= 0) {
                literal = QStringLiteral("'");
            }
            if (!QStringView(text).mid(at).startsWith(literal)) {
                return std::nullopt;
            }
            at += static_cast<int>(literal.size());
            i = static_cast<int>(end) + 1;
            continue;
        }
        if (letter != QLatin1Char('d') && letter != QLatin1Char('M') &&
            letter != QLatin1Char('y')) {
            if (letter.isLetter() || at >= text.size() || text.at(at) != letter) {
                return std::nullopt;
            }
            ++at;
            ++i;
            continue;
        }
        int count = 0;
        for (; i < format.size() && format.at(i) == letter; ++i) {
            ++count;
        }
        if (field == 3 || (letter == QLatin1Char('d') && count > 2) ||
            (letter == QLatin1Char('y') && count != 4)) {
            return std::nullopt;  // a weekday name, a short year, a field twice
        }
        int value = 0;
        int length = 0;
        if (letter == QLatin1Char('M') && count > 2) {
            const auto month = monthNameAt(locale(), text, at);
            if (!month) {
                return std::nullopt;
            }
            std::tie(value, length) = *month;
        } else {
            const int most = letter == QLatin1Char('y') ? 4 : 2;
            for (; length < most && at + length < text.size() && text.at(at + length).isDigit();
                 ++length) {
                value = value * 10 + text.at(at + length).digitValue();
            }
            // A year still being typed is no year yet.
            if (length == 0 || (letter == QLatin1Char('y') && length < 4)) {
                return std::nullopt;
            }
        }
        if (letter == QLatin1Char('d')) {
            read.day = value;
        } else if (letter == QLatin1Char('M')) {
            read.month = value;
        } else {
            read.year = value;
        }
        read.start[static_cast<std::size_t>(field)] = at;
        read.length[static_cast<std::size_t>(field)] = length;
        ++field;
        at += length;
    }
    if (field != 3 || at != text.size() || read.day == 0 || read.month == 0) {
        return std::nullopt;
    }
    return read;
}

QString DateBox::refusal(const QString& text) const {
    const std::optional<Fields> read = fields(text);
    if (!read || read->day < 1 || read->day > 31 ||
        QDate(read->year, read->month, read->day).isValid()) {
        return {};
    }
    const QDate month(read->year, read->month, 1);
    if (!month.isValid()) {
        return {};
    }
    return QStringLiteral("%1 has only %2 days")
        .arg(locale().toString(month, QStringLiteral("MMMM yyyy")))
        .arg(month.daysInMonth());
}

QValidator::State DateBox::validate(QString& input, int& position) const {
    QString parsed = input;
    int at = position;
    const QValidator::State state = QDateEdit::validate(parsed, at);
    // The box's own reading accepts a text only after moving its day into the month: the text
    // as typed is what stands.
    if (state == QValidator::Acceptable && parsed != input) {
        if (!refusal(input).isEmpty()) {
            return QValidator::Intermediate;
        }
        const std::optional<Fields> typed = fields(input);
        const std::optional<Fields> moved = fields(parsed);
        if (typed && moved && QDate(typed->year, typed->month, typed->day).isValid() &&
            typed->day != moved->day) {
            return QValidator::Acceptable;
        }
    }
    input = parsed;
    position = at;
    return state;
}

void DateBox::fixup(QString& input) const {
    // Left as typed, the refused date gives way to the last real one instead of the month's
    // last day.
    if (refusal(input).isEmpty()) {
        QDateEdit::fixup(input);
    }
}

QDateTime DateBox::dateTimeFromText(const QString& text) const {
    QDateTime value = QDateEdit::dateTimeFromText(text);
    if (const std::optional<Fields> typed = fields(text); typed && value.isValid()) {
        const QDate date(typed->year, typed->month, typed->day);
        if (date.isValid() && date != value.date()) {
            value.setDate(date);
        }
    }
    return value;
}

bool DateBox::focusNextPrevChild(bool next) {
    const int target = currentSectionIndex() + (next ? 1 : -1);
    if (!hasFocus() || refusal(lineEdit()->text()).isEmpty() || target < 0 ||
        target >= sectionCount()) {
        return QDateEdit::focusNextPrevChild(next);
    }
    // Moving the caret to another field would read the text and put the last real date back;
    // a field selected in place leaves the text for the person to finish (the year after the
    // day).
    const std::optional<Fields> read = fields(lineEdit()->text());
    if (!read) {
        return QDateEdit::focusNextPrevChild(next);
    }
    const auto index = static_cast<std::size_t>(target);
    lineEdit()->setSelection(read->start[index], read->length[index]);
    return false;
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString before = lineEdit()->text();
    const QDate dateBefore = date();
    const bool finishes = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QDateEdit::keyPressEvent(event);
    afterReading(before, dateBefore, finishes);
}

void DateBox::focusInEvent(QFocusEvent* event) {
    settled_ = date();
    QDateEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    const QString before = lineEdit()->text();
    const QDate dateBefore = date();
    QDateEdit::focusOutEvent(event);
    afterReading(before, dateBefore, true);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // A click into another field reads the text as well; what it did shows once it is handled.
    if (watched == lineEdit() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonRelease) &&
        !refusal(lineEdit()->text()).isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, before = lineEdit()->text(), dateBefore = date()] {
                afterReading(before, dateBefore, false);
            },
            Qt::QueuedConnection);
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::afterReading(const QString& before, QDate dateBefore, bool finished) {
    const QString reason = refusal(before);
    if (reason.isEmpty()) {
        if (finished) {
            settled_ = date();
        }
        return;
    }
    // Still typing (the text stands), or a step from the date the box holds: nothing refused.
    const QString now = lineEdit()->text();
    if (now == before || now != textFromDateTime(dateTime()) || date() != dateBefore) {
        return;
    }
    setDate(settled_);
    tell(QStringLiteral("%1, so the date stays %2.").arg(reason, lineEdit()->text()));
}

void DateBox::tell(const QString& reason) {
    if (reason.isEmpty()) {
        if (telling_) {
            telling_ = false;
            setToolTip(restingTip_);
            QToolTip::hideText();
        }
        return;
    }
    if (!telling_) {
        restingTip_ = toolTip();
        telling_ = true;
    }
    // Kept as the box's tooltip (and so its description to a screen reader) until the date
    // changes or a real date is typed.
    setToolTip(reason);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this);
}

}  // namespace mainwindow
