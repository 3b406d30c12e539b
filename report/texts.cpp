#include "report/texts.h"

#include <QDateTime>
#include <QLocale>

namespace texts {
namespace {
struct Formats {
    bool ready = false;
    QString date;
    QString time;
};

Formats &formats()
{
    static Formats f;
    if (!f.ready) {
        const QLocale loc = QLocale::system();
        f.date = loc.dateFormat(QLocale::ShortFormat);
        // The long time format has the seconds; drop any time-zone field.
        QString t = loc.timeFormat(QLocale::LongFormat);
        t.remove(QLatin1Char('t'));
        f.time = t.trimmed();
        f.ready = true;
    }
    return f;
}

QString format(const QDateTime &dt)
{
    const Formats &f = formats();
    const QLocale loc = QLocale::system();
    return loc.toString(dt.date(), f.date) + QLatin1Char(' ') + loc.toString(dt.time(), f.time);
}
} // namespace

QByteArray sizeText(qint64 bytes)
{
    return ' ' + QByteArray::number(bytes);
}

QByteArray dateText(qint64 secondsSinceEpoch)
{
    return format(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch)).toUtf8();
}

QString nowText()
{
    return format(QDateTime::currentDateTime());
}

int charCount(std::string_view utf8)
{
    int n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void resetFormats()
{
    formats().ready = false;
}

} // namespace texts
