#pragma once
// How the window takes part in a scan: rows go to its grid through the
// shared steps (widening, append and count, list overrun), every item
// serves the event loop and reads the stop flag, the lamps swap, and the
// folder and file lists follow the walk through the tree.

#include "report/rowsink.h"
#include "scan/scans.h"

class Form1;

class WindowScan : public RowSink, public scan::Observer {
public:
    explicit WindowScan(Form1 &form)
        : m_form(form)
    {
    }

    void widen(int col, std::string_view text, int factor) override;
    int append(const ReportStore::Cells &cells) override;
    void overrun() override;

    void yield() override;
    bool stopRequested() override;
    void waiting() override;
    void swapLamps() override;
    void standIn(const fsread::FolderPtr &folder) override;
    void folderSize(qint64 bytes) override;

private:
    Form1 &m_form;
};
