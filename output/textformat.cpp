/*
 * Builds the byte texts of the outputs around one scanner, appendText. It copies cell bytes in
 * runs, replaces malformed UTF-8 and counts characters. The saved and printed lines use that count
 * for their padding, while the export uses the scanner only for cleaning.
 */
#include "output/textformat.h"

#include "report/texts.h"

#include <cstdio>
#include <cstring>

namespace outtext {
namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

inline void appendBlanks(QByteArray &out, int count)
{
    if (count > 0)
        out.append(qsizetype(count), ' ');
}

bool needsQuotes(std::string_view cell)
{
    for (const char c : cell)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// A cell a spreadsheet would read as a formula (or that starts with a
// character some spreadsheets skip before one).
bool looksLikeFormula(std::string_view cell)
{
    if (cell.empty())
        return false;
    const char c = cell.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Appends the bytes as valid UTF-8, control characters as "?" when asked;
// returns the number of characters appended.
int appendText(QByteArray &out, std::string_view bytes, bool showControls)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    // Bytes that need no change are copied in a single append when their run ends, not one at a
    // time.
    const auto *run = p; // start of the bytes not yet appended
    int chars = 0;
    while (p < end) {
        if (*p < 0x80) {
            if (showControls && texts::isControl(*p)) {
                out.append(reinterpret_cast<const char *>(run), p - run);
                out.append('?');
                run = p + 1;
            }
            ++p;
            ++chars;
            continue;
        }
        const int n = texts::utf8SequenceLength(p, end);
        if (n > 0) {
            p += n;
            ++chars;
            continue;
        }
        // A malformed byte becomes the 3-byte mark and counts as one character, and the scan
        // resumes at the next byte. For example, "a\xFFb" gives a, the mark and b, and returns 3.
        out.append(reinterpret_cast<const char *>(run), p - run);
        out.append(kReplacement, 3);
        ++p;
        ++chars;
        run = p;
    }
    out.append(reinterpret_cast<const char *>(run), p - run);
    return chars;
}
} // namespace

int appendClean(QByteArray &out, std::string_view bytes)
{
    return appendText(out, bytes, false);
}

int appendShown(QByteArray &out, std::string_view bytes)
{
    return appendText(out, bytes, true);
}

QByteArray saveHeading(const QString &now)
{
    QByteArray out("Tally's Folderlog");
    out += kLineEnd.data();
    out += "Report Created on ";
    out += now.toUtf8();
    out += kLineEnd.data();
    out += kLineEnd.data();
    return out;
}

void appendSaveRow(QByteArray &out, const Cells &cells, const Lengths &lengths)
{
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const int chars = appendShown(out, cells[j]);
        // A recorded length of 10 and a 4-character cell give 9 blanks; a cell longer than its
        // length plus 3 gets none.
        appendBlanks(out, lengths[j] - chars + 3);
    }
    out.append(kLineEnd.data(), qsizetype(kLineEnd.size()));
}

void appendExportRow(QByteArray &out, const Cells &cells)
{
    for (const std::string_view cell : cells) {
        const bool quoted = needsQuotes(cell);
        // The quote opens before the apostrophe so the apostrophe sits inside the field. The cell
        // is cleaned into its own buffer so that only its own quotes are doubled, which turns -1,5
        // into "'-1,5",.
        if (quoted)
            out += '"';
        if (looksLikeFormula(cell))
            out += '\'';
        if (quoted) {
            QByteArray clean;
            appendClean(clean, cell);
            out += clean.replace('"', QByteArrayLiteral("\"\""));
            out += '"';
        } else {
            appendClean(out, cell);
        }
        out += ',';
    }
    out.append(kLineEnd.data(), qsizetype(kLineEnd.size()));
}

QString printRowLine(const Cells &cells, const Lengths &lengths, bool headingRow)
{
    QByteArray line;
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const int chars = appendShown(line, cells[j]);
        if (j == 0)
            appendBlanks(line, headingRow && !cells[0].empty() ? 6 : 15);
        else
            appendBlanks(line, lengths[j] - chars + 4);
        line += '\t';
    }
    return QString::fromUtf8(line);
}

QString percentText(long long i, long long rows)
{
    // A count of zero rows gives 0 instead of dividing by zero.
    const double p = rows > 0 ? double(i) / double(rows) * 100.0 : 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", p);
    const char *digits = buf;
    if (std::strchr(buf, 'e'))
        digits = ".0"; // below 0.0001: only ".0" is left after the cut
    else if (digits[0] == '0' && digits[1] == '.')
        ++digits; // no zero in front of the decimal point
    QString text = QLatin1Char(' ') + QLatin1String(digits);
    // Row 1 of 16 gives 6.25, then " 6.25", cut to " 6." and finally " 6.%". Row 1 of 200 gives
    // 0.5, then ".5", and finally " .5%".
    text.truncate(3);
    text += QLatin1Char('%');
    return text;
}

} // namespace outtext
