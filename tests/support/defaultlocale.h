// Makes a locale Qt's default for one scope, for tests of texts that follow the user's language.
#pragma once

#include <QLocale>

namespace testsupport {

// Makes `locale` the default for one scope and restores the one before.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale saved_;
};

}  // namespace testsupport
