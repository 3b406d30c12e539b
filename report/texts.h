#pragma once
// The texts the report is made of: size text, date text, character counts.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <string_view>

namespace texts {

// The bytes of a QByteArray as a view (cells and names are handed around as
// views of raw bytes).
inline std::string_view bytesView(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// A byte count as a blank followed by its decimal digits (" 1234").
QByteArray sizeText(qint64 bytes);

// A date-time (seconds since the epoch, shown in local time) as the
// locale's short date, a blank, and the time of day with seconds (never a
// time-zone name).
QByteArray dateText(qint64 secondsSinceEpoch);
// The same form for the current date and time.
QString nowText();

// The same texts written into a caller's buffer, for the scans' inner
// loops: no allocation per file. The view stays valid while the buffer
// lives and is not reused.
struct SizeBuffer {
    char data[24];
};
struct DateBuffer {
    char data[160];
};
std::string_view sizeText(qint64 bytes, SizeBuffer &buffer);
std::string_view dateText(qint64 secondsSinceEpoch, DateBuffer &buffer);

// A control character (bytes 0 to 31 and 127). Wherever a cell or a name is
// shown, or written as one line, each control character shows as one "?", so
// a name cannot break the line or change its width.
inline bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}
// The bytes with every control character as "?".
QByteArray controlsShown(QByteArray bytes);
// A cell decoded from UTF-8 for display, its control characters as "?".
QString shownText(std::string_view utf8);

// Length of the well-formed UTF-8 sequence starting at p (a byte >= 0x80),
// or 0 when the byte does not start one (it then shows as one replacement
// mark).
int utf8SequenceLength(const unsigned char *p, const unsigned char *end);

// Characters in a UTF-8 text as shown and written: each well-formed sequence
// is one, and so is each byte that is not part of one.
int charCount(std::string_view utf8);
inline int charCount(const QByteArray &utf8)
{
    return charCount(bytesView(utf8));
}

} // namespace texts
