// Times "New Report" and "Remove Rows" on a report of N rows in the real
// main window (offscreen), each with half of the rows selected, from the
// click until the window has processed the resulting events.
//
//   newreport-bench [ROWS]      (default 100000)
//
// Prints: rows=N new_report_ms=T remove_half_ms=T

#include "app/form1.h"
#include "ui/dialogs.h"
#include "ui/reportgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

void fill(Form1 &form, qint64 rows)
{
    for (qint64 i = 0; i < rows; ++i) {
        const QByteArray name = "file_" + QByteArray::number(i) + ".txt";
        form.appendAndCount({"", std::string_view(name.constData(), std::size_t(name.size())), " 123456",
                             "12/13/2026 13:45:10"});
    }
    form.refreshCounter();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dialogs::ScriptedSeam seam;
    dialogs::setSeam(&seam);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 100000;

    Form1 form;
    form.show();
    QCoreApplication::processEvents();

    // A person may have a stretch of rows selected when starting anew.
    fill(form, rows);
    form.Grid->selectRows(2, 1 + rows / 2);
    QElapsedTimer t;
    t.start();
    form.Newbttn->click();
    QCoreApplication::processEvents(); // the window shows the result
    const double newMs = double(t.nsecsElapsed()) / 1e6;
    if (form.Grid->rows() != 2) {
        std::fprintf(stderr, "newreport-bench: %lld rows left\n", static_cast<long long>(form.Grid->rows()));
        return 1;
    }

    // Remove Rows on the second half of a fresh report of the same length.
    fill(form, rows);
    form.Grid->selectRows(2 + rows / 2, rows + 1);
    t.restart();
    form.remove->click();
    QCoreApplication::processEvents();
    const double removeMs = double(t.nsecsElapsed()) / 1e6;

    std::printf("rows=%lld new_report_ms=%.1f remove_half_ms=%.1f\n", static_cast<long long>(rows), newMs,
                removeMs);
    dialogs::setSeam(nullptr);
    return 0;
}
