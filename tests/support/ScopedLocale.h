#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdlib>
#include <ctime>

namespace tessary::test {

// Sets the default locale and the process time zone for one test; restores both on exit.
class ScopedLocale {
public:
    ScopedLocale(const char* locale, const char* zone = nullptr) : locale_(QLocale()), zone_(qgetenv("TZ"))
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        if (zone)
            setZone(zone);
    }
    ~ScopedLocale()
    {
        QLocale::setDefault(locale_);
        setZone(zone_.constData());
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    static void setZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    QLocale locale_;
    QByteArray zone_;
};

// ICU puts narrow and ordinary no-break spaces into some date and money patterns; tests compare
// plain spaces.
inline QString plainSpaces(QString text)
{
    return text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
}

} // namespace tessary::test
