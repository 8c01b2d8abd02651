// Date and time texts in the user's locale. Every function reads QLocale() (the default locale),
// so tests pin it with QLocale::setDefault.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// The general date-time text: short date, one blank, long time without any time-zone part;
// at exactly midnight the date stands alone.
QString dateTimeText(const QDateTime& when);
QString shortDateText(const QDate& date);
QString longTimeText(const QTime& time);
// The format longTimeText writes with in `locale`.
QString longTimeFormat(const QLocale& locale);

}  // namespace platform
