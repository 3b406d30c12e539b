#pragma once
// Where the scans put the report's rows. The window appends to its grid
// (widening its columns, counting, swapping its lamps); the command line
// appends to a report of its own (report/reportbuilder.h).

#include "report/reportstore.h"

#include <string_view>

class RowSink {
public:
    virtual ~RowSink() = default;
    // The widening rule for one text of the row about to be appended.
    virtual void widen(int col, std::string_view text, int factor) = 0;
    // Appends a row: 0, or ReportStore::kCapacityError when the report is
    // full (nothing was added).
    virtual int append(const ReportStore::Cells &cells) = 0;
    // The report is full. Called once; the scan then ends.
    virtual void overrun() = 0;
};
