/*
 * Builds a report without a window, its heading row filled from widening::kHeadings.
 */
#include "report/reportbuilder.h"

ReportBuilder::ReportBuilder(qint64 capacity)
    : m_store(capacity)
{
    for (int c = 0; c < widening::kColumns; ++c)
        m_store.setCell(0, c, widening::kHeadings[std::size_t(c)]);
}
