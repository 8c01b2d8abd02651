#include "platform/text/localetext.h"

#include <QLocale>

namespace platform {

namespace {

// What ties a time-zone field to its neighbours: blanks, invisible marks (the Arabic locales put
// right-to-left marks between fields), dashes, commas, and the bracket that opens before the
// field or closes after it. A full stop is not among them: after a literal it ends an
// abbreviation ("'ch'. t").
bool isZoneSeparator(QChar ch, QChar::Category bracket) {
    const auto category = ch.category();
    return category == bracket || category == QChar::Other_Format ||
           category == QChar::Punctuation_Dash || ch.isSpace() || ch == u',' || ch == u';' ||
           ch == u'\u060C' || ch == u'\uFF0C';
}

// Qt's long time formats end (or, in some locales, begin) with a time-zone field; the general
// date-time text has none. Removes every run of 't' outside quoted literals together with the
// separators that tie it to the rest: the ones before it, and where the field begins or ends
// the format (as in "t HH:mm:ss" or "HH:mm:ss (t)") the ones after it too.
QString withoutTimeZone(const QString& format) {
    QString result = format;
    qsizetype i = 0;
    while (i < result.size()) {
        if (result[i] == u'\'') {
            // A quoted literal; '' inside it is a quote character.
            ++i;
            while (i < result.size()) {
                if (result[i] == u'\'') {
                    if (i + 1 < result.size() && result[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (result[i] != u't') {
            ++i;
            continue;
        }
        qsizetype fieldEnd = i;
        while (fieldEnd < result.size() && result[fieldEnd] == u't') {
            ++fieldEnd;
        }
        qsizetype before = i;
        while (before > 0 && isZoneSeparator(result[before - 1], QChar::Punctuation_Open)) {
            --before;
        }
        qsizetype after = fieldEnd;
        while (after < result.size() && isZoneSeparator(result[after], QChar::Punctuation_Close)) {
            ++after;
        }
        if (before == 0 || after == result.size()) {
            result.remove(before, after - before);
        } else {
            result.remove(before, fieldEnd - before);
        }
        i = before;
    }
    return result.trimmed();
}

}  // namespace

QString shortDateText(const QDate& date) {
    if (!date.isValid()) {
        return {};
    }
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString longTimeFormat(const QLocale& locale) {
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString longTimeText(const QTime& time) {
    if (!time.isValid()) {
        return {};
    }
    const QLocale locale;
    return locale.toString(time, longTimeFormat(locale));
}

QString dateTimeText(const QDateTime& when) {
    if (!when.isValid()) {
        return {};
    }
    const QTime time = when.time();
    // The texts show whole seconds, so "exactly midnight" is 00:00:00 whatever the
    // milliseconds: a time that would read 00:00:00 is never written out.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) {
        return shortDateText(when.date());
    }
    return shortDateText(when.date()) + u' ' + longTimeText(time);
}

}  // namespace platform
