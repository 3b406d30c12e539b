#pragma once
// A report kept without a window: the store, the column widths and the
// recorded lengths, with the heading row and the blank row of a new report.

#include "report/reportstore.h"
#include "report/rowsink.h"
#include "report/widening.h"

class ReportBuilder : public RowSink {
public:
    explicit ReportBuilder(qint64 capacity = ReportStore::kDefaultCapacity);

    const ReportStore &store() const { return m_store; }
    const widening::Columns &columns() const { return m_columns; }
    // The report hit its capacity (a row could not be appended).
    bool overran() const { return m_overran; }

    void widen(int col, std::string_view text, int factor) override { m_columns.widen(col, text, factor); }
    int append(const ReportStore::Cells &cells) override { return m_store.appendRow(cells); }
    void overrun() override { m_overran = true; }

private:
    ReportStore m_store;
    widening::Columns m_columns;
    bool m_overran = false;
};
