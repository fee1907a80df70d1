#pragma once

#include <QLocale>

// Switches the program's locale, as an operator's regional settings would, until the scope ends.
class TLocaleScope {
public:
    explicit TLocaleScope(const QLocale& locale) : FOld(QLocale()) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(FOld); }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

private:
    QLocale FOld;
};
