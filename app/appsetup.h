#pragma once
// Application-wide set-up shared by the program, the tests and the benchmark.

class QApplication;

namespace appsetup {
void configure(QApplication &app);
}
