#include "app/windowscan.h"

#include "app/form1.h"
#include "app/yield.h"
#include "navigation/folderlist.h"
#include "ui/reportgrid.h"

void WindowScan::widen(int col, std::string_view text, int factor)
{
    m_form.widen(col, text, factor);
}

int WindowScan::append(const ReportStore::Cells &cells)
{
    return m_form.appendAndCount(cells);
}

void WindowScan::overrun()
{
    m_form.listOverrun();
}

void WindowScan::yield()
{
    eventyield::yieldToEvents();
}

void WindowScan::waiting()
{
    eventyield::keepAlive();
}

bool WindowScan::stopRequested()
{
    return m_form.stopflag == 1;
}

void WindowScan::swapLamps()
{
    m_form.swapLamps();
}

void WindowScan::standIn(const fsread::FolderPtr &folder)
{
    // The file list follows the folder list; the grid is redrawn at the
    // next pass of the event loop.
    m_form.Dir1->setFolder(folder);
    m_form.Grid->viewport()->update();
}

void WindowScan::folderSize(qint64 bytes)
{
    m_form.foldersize = bytes;
}
