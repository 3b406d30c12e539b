#pragma once
// Application-wide set-up shared by the program, the tests and the benchmark.

class QApplication;
class QIcon;

namespace appsetup {
void configure(QApplication &app);
// The program's icon, in both its sizes.
QIcon icon();
}
