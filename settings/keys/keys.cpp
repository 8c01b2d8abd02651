/*
 * Builds the settings key table once from the rows of keys.def, expanding each row through a
 * family of macros into a KeyDef whose target is a ProgramSettings member, a named control, an
 * option group or a special target. Callers then reach the table through a linear name lookup or a
 * filtered, position-sorted list for one save stretch. Fallback texts come from fixed strings,
 * from screen centring or from the current day and time. Dates and times are written in ISO form,
 * and the parsers accept ISO first, then the user's locale forms, then a few common fixed forms.
 */
#include "settings/keys/keys.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include "platform/text/numberrules.h"
#include "settings/conversions.h"

namespace settings {

namespace {

using PS = ProgramSettings;
using enum KeyKind;

// Names one slot of a column-width array; per the header, key dirColWidth1 is index 0.
ColumnWidth columnWidth(std::array<qint16, 8> PS::*widths, int index) {
    return {widths, index};
}

// The buttons of a group as its row lists them: "a, b" gives "a" and "b".
QStringList buttonNames(const char* list) {
    // Trimming is needed because stringizing the button arguments leaves a space after each comma;
    // an empty list gives one empty name.
    QStringList names = QString::fromLatin1(list).split(u',');
    for (QString& name : names) {
        name = name.trimmed();
    }
    return names;
}

// The rows of keys.def as key table rows.
QList<KeyDef> buildTable() {
    // clang-format off
#define QUENZA_SAVED(stretch, position) SavePlace{SaveStretch::stretch, position}
// The target is the ProgramSettings member of the same name; __VA_OPT__ drops the comma when a row
// gives no load rule or after-key work.
#define QUENZA_VALUE(key, kind, fallback, stretch, position, ...) \
    {#key, kind, fallback, &PS::key, QUENZA_SAVED(stretch, position) __VA_OPT__(,) __VA_ARGS__},
#define QUENZA_INPUT(key, kind, fallback, stretch, position, ...) \
    {#key, kind, fallback, Control{#key}, QUENZA_SAVED(stretch, position) __VA_OPT__(,) __VA_ARGS__},
#define QUENZA_INPUT_AS(key, kind, fallback, stretch, position, control, ...) \
    {#key, kind, fallback, Control{#control}, QUENZA_SAVED(stretch, position) __VA_OPT__(,) __VA_ARGS__},
// Any trailing arguments are discarded, so these rows always keep LoadRule::Plain and
// AfterKey::Nothing.
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, ...) \
    {#key, kind, fallback, Control{#control}, QUENZA_SAVED(stretch, position)},
#define QUENZA_GROUP(key, kind, fallback, stretch, position, ...) \
    {#key, kind, fallback, OptionGroup{buttonNames(#__VA_ARGS__)}, QUENZA_SAVED(stretch, position)},
#define QUENZA_KEY(key, kind, fallback, stretch, position, target, ...) \
    {#key, kind, fallback, target, QUENZA_SAVED(stretch, position) __VA_OPT__(,) __VA_ARGS__},
    // Each row expands to one braced initializer with its own trailing comma, so the file's order
    // becomes the table's loading order.
    return {
#include "settings/keys/keys.def"
    };
#undef QUENZA_SAVED
    // clang-format on
}

}  // namespace

const QList<KeyDef>& settingsKeys() {
    // Built on the first call only; the static lives for the whole program, so the pointers handed
    // out by keysSavedIn and findKey never dangle.
    static const QList<KeyDef> table = buildTable();
    return table;
}

QList<const KeyDef*> keysSavedIn(SaveStretch stretch) {
    QList<const KeyDef*> keys;
    for (const KeyDef& key : settingsKeys()) {
        if (key.saved.stretch == stretch) {
            keys.append(&key);
        }
    }
    // A stable sort keeps table order among keys that share a position.
    std::ranges::stable_sort(keys, [](const KeyDef* a, const KeyDef* b) {
        return a->saved.position < b->saved.position;
    });
    return keys;
}

// Exact, case-sensitive match; numbered history entries are not rows and give nullptr.
const KeyDef* findKey(const QString& name) {
    for (const KeyDef& key : settingsKeys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

QString pathHistoryKey(int index) {
    return QStringLiteral("pathHistory") + QString::number(index);
}

bool isSettingsKey(const QString& name) {
    if (findKey(name) != nullptr) {
        return true;
    }
    const QString prefix = QStringLiteral("pathHistory");
    // Bare "pathHistory" is itself a row and was accepted above, so here the prefix must be
    // followed by at least one digit.
    if (!name.startsWith(prefix) || name.size() == prefix.size()) {
        return false;
    }
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        // isDigit also accepts non-ASCII digits, which the upper bound rejects: "pathHistory12"
        // passes, while "pathHistory1a" and "pathHistory-1" fail.
        if (!name.at(i).isDigit() || name.at(i).unicode() > '9') {
            return false;
        }
    }
    return true;
}

QString defaultText(const KeyDef& key, const ProgramSettings& loaded, QSize screenTwips,
                    const QDate& today, const QTime& now) {
    const KeyDefault& fallback = key.fallback;
    switch (fallback.rule) {
        case KeyDefault::Rule::Fixed:
            return fallback.text;
        case KeyDefault::Rule::CentreOnScreenHeight:
        case KeyDefault::Rule::CentreOnScreenWidth: {
            const int screen = fallback.rule == KeyDefault::Rule::CentreOnScreenHeight
                                   ? screenTwips.height()
                                   : screenTwips.width();
            // Screen height 11520 and window height 6001 give 2759.5, which rounds to the even
            // 2760.
            const double half = (double(screen) - double(loaded.*fallback.size)) / 2.0;
            return QString::number(
                clampToInt16(static_cast<long long>(platform::roundHalfEven(half))));
        }
        case KeyDefault::Rule::Today:
            return storedDateText(today);
        case KeyDefault::Rule::Now:
            return storedTimeText(now);
    }
    // Reached only for a Rule value outside the listed cases.
    return fallback.text;
}

QString storedDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedTimeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

namespace {

// A date format of the locale that writes the year with two digits ("yy" but not "yyyy").
bool hasTwoDigitYear(const QString& format) {
    return format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy"));
}

// Qt reads a two-digit year into 1900 .. 1999; a date written by the locale's short form
// years ago or today belongs to the 100 years that end 20 years from now.
QDate withinCentury(const QDate& date) {
    // Shifts by whole centuries into the range (last − 100, last]; if the shifted day does not
    // exist, such as 29 February in a non-leap century, the date read is kept.
    const int last = QDate::currentDate().year() + 20;
    int year = date.year();
    while (year <= last - 100) {
        year += 100;
    }
    while (year > last) {
        year -= 100;
    }
    const QDate moved(year, date.month(), date.day());
    return moved.isValid() ? moved : date;
}

// The locale's long time format without its time-zone field, which the time texts never show.
QString withoutZone(QString format) {
    // Removes each run of 't' as a whole word, with optional parentheses and the spaces before it.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?\bt+\b\)?)"));
    return format.remove(zone).trimmed();
}

}  // namespace

std::optional<QDate> parseStoredDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QLocale locale;
    // ISO comes first so that the saver's own output reads back the same under any locale.
    QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        return date;
    }
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateFormat(type);
        if (hasTwoDigitYear(format)) {
            // A store written by hand may carry all four digits in the locale's order.
            QString fourDigits = format;
            // A four-digit year is tried first, so a full year written by hand is kept as written
            // rather than moved by withinCentury.
            fourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
            date = locale.toDate(trimmed, fourDigits);
            if (date.isValid()) {
                return date;
            }
            date = locale.toDate(trimmed, format);
            if (date.isValid()) {
                return withinCentury(date);
            }
        } else {
            date = locale.toDate(trimmed, format);
            if (date.isValid()) {
                return date;
            }
        }
    }
    // Locale-independent fallbacks, tried only after every locale form fails.
    for (const char* format : {"yyyy/M/d", "d.M.yyyy"}) {
        date = QDate::fromString(trimmed, QString::fromLatin1(format));
        if (date.isValid()) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<QTime> parseStoredTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QLocale locale;
    // Formats are tried in this order, and the first valid result wins.
    const QStringList formats = {
        QStringLiteral("HH:mm:ss"),
        withoutZone(locale.timeFormat(QLocale::LongFormat)),
        locale.timeFormat(QLocale::ShortFormat),
        QStringLiteral("H:mm:ss"),
        QStringLiteral("H:mm"),
    };
    for (const QString& format : formats) {
        const QTime time = locale.toTime(trimmed, format);
        if (time.isValid()) {
            return time;
        }
    }
    return std::nullopt;
}

}  // namespace settings
