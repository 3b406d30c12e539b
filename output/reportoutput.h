#pragma once
// The three outputs of a report, built from its store and recorded lengths
// row by row, the same way for the window and the command line: the saved
// text, the exported text and the printed pages.

#include "output/printlayout.h"
#include "output/textformat.h"
#include "output/writefile.h"
#include "report/reportstore.h"

#include <functional>

namespace output {

// The cells of one grid row.
outtext::Cells rowCells(const ReportStore &store, qint64 row);

// Runs before grid row i is put out (the window's progress step and stop
// check); false stops the output there.
using BeforeRow = std::function<bool(qint64 row)>;

enum class TextForm { Saved, Exported };
enum class Outcome { Done, Stopped, Failed };

// The saved text (the heading lines with the given creation date-time text,
// a line per grid row, the closing empty line) or the exported text (a
// line per grid row and the closing line end), appended to text.
Outcome buildText(TextForm form, const ReportStore &store, const outtext::Lengths &lengths, const QString &now,
                  ChunkedText &text, const BeforeRow &beforeRow);

// Prints every grid row through the page layout (begun here) and ends the
// document; a stop abandons it. Failed: the printer failed (the document is
// abandoned; the printer tells why).
Outcome printRows(PageLayout &layout, ReportPrinter &printer, const ReportStore &store, const BeforeRow &beforeRow);

} // namespace output
