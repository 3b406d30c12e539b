#pragma once
// The texts the outputs are made of, free of widgets: the fixed-column
// saved report, the comma-delimited export, the printed row line and the
// percent text of the progress display.
//
// Cells come as raw bytes (file names exactly as the file system gave
// them). They are put out as UTF-8: a byte that is not part of a well-formed
// UTF-8 sequence becomes one replacement mark (U+FFFD), so every output is
// valid text and the padding counts what is shown, one per character.

#include <QByteArray>
#include <QString>
#include <array>
#include <string_view>

namespace outtext {

using Cells = std::array<std::string_view, 4>;
using Lengths = std::array<int, 4>;

inline constexpr std::string_view kLineEnd = "\r\n";

// Appends the bytes as valid UTF-8 and returns the number of characters
// appended.
int appendClean(QByteArray &out, std::string_view bytes);
// The same, with each control character (bytes 0 to 31 and 127) shown as
// one "?": a saved or printed cell stays on its line and keeps its width.
int appendShown(QByteArray &out, std::string_view bytes);

// Lines 1 to 3 of a saved report: the title, "Report Created on " with the
// given date-time text, an empty line.
QByteArray saveHeading(const QString &now);

// Appends the saved line of one grid row and its line end: each cell (its
// control characters shown as "?") followed by (recorded length - characters
// + 3) blanks, none when that is below 0.
void appendSaveRow(QByteArray &out, const Cells &cells, const Lengths &lengths);

// Appends the exported line of one grid row and its line end: each cell and
// a comma. A cell holding a comma, a double quote, CR or LF is put inside
// double quotes with its quotes doubled, so the line keeps its four fields.
// A cell that begins with "=", "+", "-", "@", a tab or CR gets a "'" in front
// of its text (inside the quotes, when quoted), so a spreadsheet does not
// take it for a formula. Every other cell is written as it is.
void appendExportRow(QByteArray &out, const Cells &cells);

// The printed line of one grid row: each cell (its control characters shown
// as "?"), its blanks and a tab. The
// Folder cell gets 6 blanks on the heading row when not empty, 15 otherwise;
// the other cells (recorded length - characters + 4) blanks, never fewer
// than 0.
QString printRowLine(const Cells &cells, const Lengths &lengths, bool headingRow);

// The percent text of row i of rows: i / rows * 100 in general number form
// (a blank for the sign, no zero before the decimal point, never an
// exponent), cut to three characters, then "%". " 0%", " 33%", " 6.%", " .5%".
QString percentText(long long i, long long rows);

} // namespace outtext
