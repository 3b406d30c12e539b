/*
 * Turns sizes and file times into cell texts and prepares UTF-8 text for display. On first use,
 * formats() reads the system locale's short date and long time patterns, parses each once into
 * tokens and stores month, day and AM/PM names; later calls reuse them, so a locale changed
 * afterwards is not seen. formatDateTime runs the tokens through a Writer into a caller's buffer,
 * taking the date part from a cache of recent days. The UTF-8 helpers count characters and replace
 * ASCII control characters with '?'.
 */
#include "report/texts.h"

#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cstring>
#include <ctime>
#include <vector>

namespace texts {
namespace {

// One element of a date or time pattern, parsed once from the locale.
struct Token {
    // Kinds ending in a digit pad numbers with zeros to that width; the name kinds take their text
    // from Formats.
    enum Kind {
        Literal,
        Day, Day2, DayShortName, DayLongName,
        Month, Month2, MonthShortName, MonthLongName,
        Year2, Year4,
        Hour24, Hour24Two, Hour12, Hour12Two,
        Minute, Minute2, Second, Second2, Millis, Millis3,
        AmPmUpper, AmPmLower,
    } kind = Literal;
    QByteArray text; // literal text
};

struct Formats {
    bool ready = false;
    std::vector<Token> date;
    std::vector<Token> time;
    QByteArray monthShort[12], monthLong[12], dayShort[7], dayLong[7];
    QByteArray amUpper, pmUpper, amLower, pmLower;

    // Date part cache: the date text of recently seen days.
    struct Day {
        int key = -1;
        int length = 0;
        // Date texts longer than 96 bytes are cut there by the Writer.
        char text[96];
    };
    // Days share slots by key modulo 64, a newer day replacing the older one in its slot.
    Day days[64];
};

// Parses a pattern of the locale's date/time format language.
std::vector<Token> parse(const QString &pattern, bool dropZone)
{
    std::vector<Token> out;
    auto literal = [&out](const QString &s) {
        if (s.isEmpty())
            return;
        if (out.empty() || out.back().kind != Token::Literal)
            out.push_back({Token::Literal, {}});
        out.back().text += s.toUtf8();
    };
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; '' stands for one quote.
            if (i + 1 < n && pattern[i + 1] == QLatin1Char('\'')) {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            ++i;
            while (i < n) {
                if (pattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && pattern[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += pattern[i++];
            }
            literal(text);
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern[i + run] == c)
            ++run;
        // Characters beyond Latin-1 give 0 here and so fall to the literal case.
        const char ch = c.toLatin1();
        auto add = [&out](Token::Kind k) { out.push_back({k, {}}); };
        switch (ch) {
        case 'd':
            add(run == 1 ? Token::Day : run == 2 ? Token::Day2 : run == 3 ? Token::DayShortName : Token::DayLongName);
            break;
        case 'M':
            add(run == 1 ? Token::Month : run == 2 ? Token::Month2 : run == 3 ? Token::MonthShortName : Token::MonthLongName);
            break;
        case 'y':
            // y and yy give two digits, three or more give four.
            add(run >= 3 ? Token::Year4 : Token::Year2);
            break;
        case 'H':
            add(run == 1 ? Token::Hour24 : Token::Hour24Two);
            break;
        case 'h':
            // 12-hour only when the pattern shows AM/PM (settled below).
            add(run == 1 ? Token::Hour12 : Token::Hour12Two);
            break;
        case 'm':
            add(run == 1 ? Token::Minute : Token::Minute2);
            break;
        case 's':
            add(run == 1 ? Token::Second : Token::Second2);
            break;
        case 'z':
            add(run == 1 ? Token::Millis : Token::Millis3);
            break;
        case 'A':
        case 'a': {
            // "AP"/"ap" or a lone "A"/"a".
            const bool pair = i + 1 < n && (pattern[i + 1] == QLatin1Char('P') || pattern[i + 1] == QLatin1Char('p'));
            add(ch == 'A' ? Token::AmPmUpper : Token::AmPmLower);
            i += pair ? 2 : 1;
            continue;
        }
        case 't':
            // t is the time zone: with dropZone it is left out, otherwise its letters stay only as
            // literal text.
            if (!dropZone)
                literal(QString(run, c));
            break;
        default:
            literal(QString(run, c));
            break;
        }
        i += run;
    }
    bool amPm = false;
    for (const Token &t : out)
        amPm = amPm || t.kind == Token::AmPmUpper || t.kind == Token::AmPmLower;
    // Without an AM/PM token, h and hh become H and HH, so 3 PM shows as 15 rather than an
    // unmarked 3.
    if (!amPm)
        for (Token &t : out)
            if (t.kind == Token::Hour12 || t.kind == Token::Hour12Two)
                t.kind = t.kind == Token::Hour12 ? Token::Hour24 : Token::Hour24Two;
    return out;
}

// Trims blanks left at either end after dropping the time zone.
void trimLiterals(std::vector<Token> &tokens)
{
    // Dropping the zone can leave a blank at an end: "HH:mm:ss t" leaves a literal " " after the
    // seconds, which is trimmed to nothing and removed.
    while (!tokens.empty() && tokens.back().kind == Token::Literal) {
        tokens.back().text = tokens.back().text.trimmed();
        if (!tokens.back().text.isEmpty())
            break;
        tokens.pop_back();
    }
    while (!tokens.empty() && tokens.front().kind == Token::Literal) {
        tokens.front().text = tokens.front().text.trimmed();
        if (!tokens.front().text.isEmpty())
            break;
        tokens.erase(tokens.begin());
    }
}

Formats &formats()
{
    static Formats f;
    if (!f.ready) {
        ::tzset();
        const QLocale loc = QLocale::system();
        f.date = parse(loc.dateFormat(QLocale::ShortFormat), true);
        trimLiterals(f.date);
        // The long time format carries the seconds.
        f.time = parse(loc.timeFormat(QLocale::LongFormat), true);
        trimLiterals(f.time);
        bool seconds = false;
        for (const Token &t : f.time)
            seconds = seconds || t.kind == Token::Second || t.kind == Token::Second2;
        if (!seconds) {
            // A locale whose long time has no seconds: add them after the minutes.
            for (std::size_t k = 0; k < f.time.size(); ++k) {
                if (f.time[k].kind == Token::Minute || f.time[k].kind == Token::Minute2) {
                    // The seconds and then the separator are inserted at the same place, which
                    // puts the separator between minutes and seconds; it is a dot when the short
                    // time pattern has one, so HH.mm becomes HH.mm.ss.
                    f.time.insert(f.time.begin() + std::ptrdiff_t(k) + 1, {Token::Second2, {}});
                    f.time.insert(f.time.begin() + std::ptrdiff_t(k) + 1, {Token::Literal, loc.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.')) ? "." : ":"});
                    break;
                }
            }
        }
        for (int m = 0; m < 12; ++m) {
            f.monthShort[m] = loc.monthName(m + 1, QLocale::ShortFormat).toUtf8();
            f.monthLong[m] = loc.monthName(m + 1, QLocale::LongFormat).toUtf8();
        }
        for (int d = 0; d < 7; ++d) {
            // struct tm counts from Sunday, QLocale from Monday.
            const int qtDay = d == 0 ? 7 : d;
            f.dayShort[d] = loc.dayName(qtDay, QLocale::ShortFormat).toUtf8();
            f.dayLong[d] = loc.dayName(qtDay, QLocale::LongFormat).toUtf8();
        }
        f.amUpper = loc.amText().toUpper().toUtf8();
        f.pmUpper = loc.pmText().toUpper().toUtf8();
        f.amLower = loc.amText().toLower().toUtf8();
        f.pmLower = loc.pmText().toLower().toUtf8();
        for (auto &d : f.days)
            d.key = -1;
        f.ready = true;
    }
    return f;
}

class Writer {
public:
    // Writes into a buffer of cap bytes and drops whatever would pass its end, so long text comes
    // out cut short.
    Writer(char *out, std::size_t cap)
        : m_p(out)
        , m_end(out + cap)
    {
    }
    void bytes(const char *s, std::size_t n)
    {
        n = std::min(n, std::size_t(m_end - m_p));
        std::memcpy(m_p, s, n);
        m_p += n;
    }
    void bytes(const QByteArray &s) { bytes(s.constData(), std::size_t(s.size())); }
    // Zeros go after the sign: number(7, 2) gives 07, number(-5, 3) gives -005.
    void number(long v, int width)
    {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v < 0 ? -v : v);
        int len = int(r.ptr - tmp);
        if (v < 0)
            bytes("-", 1);
        for (; len < width; ++len)
            bytes("0", 1);
        bytes(tmp, std::size_t(r.ptr - tmp));
    }
    char *pos() const { return m_p; }

private:
    char *m_p;
    char *m_end;
};

void writeTokens(Writer &w, const std::vector<Token> &tokens, const struct tm &tm, int millis, const Formats &f)
{
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Token::Literal: w.bytes(t.text); break;
        case Token::Day: w.number(tm.tm_mday, 1); break;
        case Token::Day2: w.number(tm.tm_mday, 2); break;
        case Token::DayShortName: w.bytes(f.dayShort[tm.tm_wday]); break;
        case Token::DayLongName: w.bytes(f.dayLong[tm.tm_wday]); break;
        case Token::Month: w.number(tm.tm_mon + 1, 1); break;
        case Token::Month2: w.number(tm.tm_mon + 1, 2); break;
        case Token::MonthShortName: w.bytes(f.monthShort[tm.tm_mon]); break;
        case Token::MonthLongName: w.bytes(f.monthLong[tm.tm_mon]); break;
        // The double remainder stays in 0 to 99 for negative years as well; tm_year 124 (year
        // 2024) gives 24.
        case Token::Year2: w.number(((tm.tm_year + 1900) % 100 + 100) % 100, 2); break;
        case Token::Year4: w.number(long(tm.tm_year) + 1900, 4); break;
        case Token::Hour24: w.number(tm.tm_hour, 1); break;
        case Token::Hour24Two: w.number(tm.tm_hour, 2); break;
        // Hour 0 and 12 show as 12, 13 as 1; hours 0 to 11 take the AM text.
        case Token::Hour12: w.number(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, 1); break;
        case Token::Hour12Two: w.number(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, 2); break;
        case Token::Minute: w.number(tm.tm_min, 1); break;
        case Token::Minute2: w.number(tm.tm_min, 2); break;
        case Token::Second: w.number(tm.tm_sec, 1); break;
        case Token::Second2: w.number(tm.tm_sec, 2); break;
        case Token::Millis: w.number(millis, 1); break;
        case Token::Millis3: w.number(millis, 3); break;
        case Token::AmPmUpper: w.bytes(tm.tm_hour < 12 ? f.amUpper : f.pmUpper); break;
        case Token::AmPmLower: w.bytes(tm.tm_hour < 12 ? f.amLower : f.pmLower); break;
        }
    }
}

// Returns the bytes written to out, 0 when the time cannot be converted to local time.
std::size_t formatDateTime(qint64 secs, int millis, char *out, std::size_t cap)
{
    Formats &f = formats();
    const time_t t = time_t(secs);
    struct tm tm {};
    if (!::localtime_r(&t, &tm))
        return 0;
    Writer w(out, cap);
    // The date part, from the cache of recent days.
    const int key = (tm.tm_year & 0xFFFFF) * 512 + tm.tm_yday;
    Formats::Day &day = f.days[std::size_t(key) % std::size(f.days)];
    if (day.key != key) {
        // A missed day is formatted into its slot first, so every later time on that day only
        // copies it.
        Writer dw(day.text, sizeof day.text);
        writeTokens(dw, f.date, tm, millis, f);
        day.length = int(dw.pos() - day.text);
        day.key = key;
    }
    w.bytes(day.text, std::size_t(day.length));
    w.bytes(" ", 1);
    writeTokens(w, f.time, tm, millis, f);
    return std::size_t(w.pos() - out);
}
} // namespace

std::string_view sizeText(qint64 bytes, SizeBuffer &buffer)
{
    // A space then the decimal byte count: 1536 gives " 1536".
    buffer.data[0] = ' ';
    auto r = std::to_chars(buffer.data + 1, buffer.data + sizeof buffer.data, bytes);
    return std::string_view(buffer.data, std::size_t(r.ptr - buffer.data));
}

std::string_view dateText(qint64 secondsSinceEpoch, DateBuffer &buffer)
{
    // File times carry whole seconds, so the z tokens show 0.
    return std::string_view(buffer.data, formatDateTime(secondsSinceEpoch, 0, buffer.data, sizeof buffer.data));
}

QByteArray sizeText(qint64 bytes)
{
    SizeBuffer b;
    const std::string_view v = sizeText(bytes, b);
    return QByteArray(v.data(), qsizetype(v.size()));
}

QByteArray dateText(qint64 secondsSinceEpoch)
{
    DateBuffer b;
    const std::string_view v = dateText(secondsSinceEpoch, b);
    return QByteArray(v.data(), qsizetype(v.size()));
}

QString nowText()
{
    // Milliseconds are split off for the z tokens: 5123 ms gives 5 seconds and 123 milliseconds.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    DateBuffer b;
    const std::size_t n = formatDateTime(ms / 1000, int(ms % 1000), b.data, sizeof b.data);
    return QString::fromUtf8(b.data, qsizetype(n));
}

namespace {
inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
} // namespace

// Length of a valid multibyte sequence at p, else 0: for an ASCII byte, a continuation byte, C0,
// C1 or F5 and above, a sequence cut by end, and overlong, surrogate or above-U+10FFFF forms. C3
// A9 gives 2; E0 80 80 gives 0.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
    const std::ptrdiff_t left = end - p;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && p[1] > 0x9F)
            return 0; // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (c == 0xF4 && p[1] > 0x8F)
            return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Counts code points; a byte that starts no valid sequence counts as one character, so C3 A9
// counts 1, a lone FF counts 1, and the count never exceeds the byte count.
int charCount(std::string_view utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    int n = 0;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
        } else {
            const int len = utf8SequenceLength(p, end);
            p += len > 0 ? len : 1;
        }
        ++n;
    }
    return n;
}

// Replaces each byte isControl accepts with '?' one for one, so the length does not change.
QByteArray controlsShown(QByteArray bytes)
{
    for (char &c : bytes)
        if (isControl(static_cast<unsigned char>(c)))
            c = '?';
    return bytes;
}

// Replaces only decoded characters below 0x80, so bytes inside multibyte characters are never
// taken for controls.
QString shownText(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    for (QChar &c : text)
        if (c.unicode() < 0x80 && isControl(static_cast<unsigned char>(c.unicode())))
            c = QLatin1Char('?');
    return text;
}

} // namespace texts
