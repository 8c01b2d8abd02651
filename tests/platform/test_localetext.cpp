/*
 * Checks the texts the program gives for dates and times: `shortDateText`, `longTimeText` without
 * any time zone, and `dateTimeText`, which joins the two with one blank or gives the date alone at
 * midnight. The unpinned checks expect US English forms such as "3/7/24", so they rely on the
 * process's default locale writing dates that way. Checks after a `DefaultLocale` line expect that
 * locale's forms instead.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "platform/text/localetext.h"
#include "tests/support/defaultlocale.h"

namespace {

using platform::dateTimeText;
using platform::longTimeText;
using platform::shortDateText;

using testsupport::DefaultLocale;

// Writes short dates as "07.03.24" and times on the 24-hour clock, so its checks differ from the
// US ones in both order and separators.
const QLocale kGerman(QLocale::German, QLocale::Germany);

const QDate kDate(2024, 3, 7);

TEST(DateTimeText, ShortDateBlankLongTimeWithoutZone) {
    const QDateTime afternoon(kDate, QTime(17, 4, 9));
    EXPECT_EQ(dateTimeText(afternoon), "3/7/24 5:04:09 PM");
    // A UTC timestamp gives the same text as a local one, because the zone is never written.
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(17, 4, 9), Qt::UTC)), "3/7/24 5:04:09 PM");
    EXPECT_EQ(shortDateText(kDate), "3/7/24");
    EXPECT_EQ(longTimeText(QTime(17, 4, 9)), "5:04:09 PM");
    // 999 ms must not round 9:05:00 up to 9:05:01.
    EXPECT_EQ(longTimeText(QTime(9, 5, 0, 999)), "9:05:00 AM") << "milliseconds are not shown";

    const DefaultLocale german(kGerman);
    EXPECT_EQ(dateTimeText(afternoon), "07.03.24 17:04:09");
    EXPECT_EQ(shortDateText(kDate), "07.03.24");
    EXPECT_EQ(longTimeText(QTime(17, 4, 9)), "17:04:09");
}

TEST(DateTimeText, DateStandsAloneAtMidnight) {
    // Exactly midnight shows the date alone, with no "12:00:00 AM".
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(0, 0))), "3/7/24");
    // The texts show whole seconds: a time that would read 00:00:00 counts as midnight.
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(0, 0, 0, 500))), "3/7/24");
    // One second past midnight already needs the time, and noon shows "12:00:00 PM".
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(0, 0, 1))), "3/7/24 12:00:01 AM");
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(12, 0))), "3/7/24 12:00:00 PM");

    const DefaultLocale german(kGerman);
    EXPECT_EQ(dateTimeText(QDateTime(kDate, QTime(0, 0))), "07.03.24");
}

// Each invalid input gives empty text rather than a placeholder.
TEST(DateTimeText, InvalidValuesGiveEmptyText) {
    EXPECT_EQ(dateTimeText(QDateTime()), "");
    EXPECT_EQ(shortDateText(QDate()), "");
    EXPECT_EQ(longTimeText(QTime()), "");
}

TEST(DateTimeText, ZoneIsDroppedWhereverTheLocalePutsIt) {
    // Zone at the end, at the start, after a comma, in round and square brackets, after a
    // quoted literal (whose full stop stays).
    const struct {
        const char* locale;
        const char16_t* expected;
    } cases[] = {
        {"en_GB", u"17:04:09"},   {"zh_CN", u"17:04:09"},           {"nus_SS", u"5:04:09 TŊ"},
        {"be_BY", u"17:04:09"},   {"sq_AL", u"5:04:09 E PASDITES"}, {"eu_ES", u"17:04:09"},
        {"fa_IR", u"۱۷:۰۴:۰۹"},   {"zh_HK", u"下午5:04:09"},        {"bg_BG", u"17:04:09 ч."},
        {"fr_CH", u"17.04:09 h"}, {"ja_JP", u"17時04分09秒"},       {"ko_KR", u"오후 5시 4분 9초"},
    };
    // Each locale is pinned in turn, and its longTimeText must equal the table's text exactly,
    // with no leftover blank or separator where the zone stood.
    for (const auto& c : cases) {
        const DefaultLocale pinned{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(longTimeText(QTime(17, 4, 9)), QString::fromUtf16(c.expected)) << c.locale;
    }
}

// Runs over every locale Qt knows, so a zone layout missing from the table above is still caught.
TEST(DateTimeText, NoLocaleShowsAZone) {
    const QTime time(17, 4, 9);
    const auto all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(all.size(), 100);
    for (const QLocale& locale : all) {
        const DefaultLocale pinned(locale);
        // What the zone field gives on this machine, e.g. "UTC" or "CET".
        const QString zone = locale.toString(time, QStringLiteral("t"));
        const QString text = longTimeText(time);
        // An empty zone text would make `contains` always true and the check below meaningless, so
        // it must not be empty.
        ASSERT_FALSE(zone.isEmpty());
        EXPECT_FALSE(text.isEmpty()) << locale.name().toStdString();
        EXPECT_FALSE(text.contains(zone))
            << locale.name().toStdString() << ": " << text.toStdString();
        // Dropping the zone must leave no blanks at either end and no bracket that opened or
        // closed around it.
        EXPECT_EQ(text, text.trimmed()) << locale.name().toStdString();
        EXPECT_FALSE(text.endsWith(u'(') || text.endsWith(u'[') || text.startsWith(u')'))
            << locale.name().toStdString() << ": " << text.toStdString();
    }
}

}  // namespace
