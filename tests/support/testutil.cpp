/*
 * Test helpers: a one-time application set-up, file reading and writing, fixture trees in a
 * temporary folder, a main window wired to a scripted dialog seam, and a loop that drives a form
 * through the steps of a scan. runScanLike installs an event-yield hook so a test can act inside
 * each item's yield, and removes it before returning.
 */
#include "support/testutil.h"

#include "app/appsetup.h"
#include "app/yield.h"
#include "ui/reportgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

void configureApp()
{
    // Repeated calls from several tests in one binary configure the application only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    appsetup::configure(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a comparison shows a visible value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // QVERIFY records a failure and returns from this helper without writing; the calling test
    // keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

Tree::Tree()
{
    m_root = QFile::encodeName(m_dir.path());
}

QByteArray Tree::path(const QByteArray &rel) const
{
    // An empty rel names the root itself; otherwise rel follows one slash, e.g. root + "/a/x.txt".
    return rel.isEmpty() ? m_root : m_root + '/' + rel;
}

QByteArray Tree::mkdir(const QByteArray &rel)
{
    const QByteArray p = path(rel);
    QDir().mkpath(QFile::decodeName(p));
    return p;
}

QByteArray Tree::file(const QByteArray &rel, qint64 size, qint64 mtime)
{
    const QByteArray p = path(rel);
    // The root always holds a slash, so p.left(slash) is the parent to make, e.g. root/a/sub for
    // root/a/sub/x.txt.
    const int slash = p.lastIndexOf('/');
    QDir().mkpath(QFile::decodeName(p.left(slash)));
    const int fd = ::open(p.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0) {
        // ftruncate extends the empty file to size bytes without writing data, giving the sparse
        // file.
        if (size > 0 && ::ftruncate(fd, size) != 0) {
        }
        ::close(fd);
    }
    if (mtime >= 0) {
        // Access and modification times both become mtime seconds, nanoseconds zero; -1 leaves the
        // times as created.
        struct timespec ts[2];
        ts[0].tv_sec = ts[1].tv_sec = mtime;
        ts[0].tv_nsec = ts[1].tv_nsec = 0;
        ::utimensat(AT_FDCWD, p.constData(), ts, 0);
    }
    return p;
}

Window::Window(const QByteArray &startFolder, qint64 capacity)
{
    configureApp();
    // The seam is set before the form exists and removed only after it is destroyed, so the form
    // never runs without it.
    dialogs::setSeam(&seam);
    Form1Options options;
    options.capacity = capacity;
    options.startFolder = startFolder;
    form = std::make_unique<Form1>(options);
}

Window::~Window()
{
    eventyield::clearHook();
    form.reset();
    dialogs::setSeam(nullptr);
}

QByteArray cell(Form1 &form, qint64 row, int col)
{
    return form.Grid->store().cellBytes(row, col);
}

int runScanLike(Form1 &form, int items, const std::function<void(int)> &atItem)
{
    form.setMousePointer(Form1::Hourglass);
    form.stopflag = 0;
    form.startprocessing();
    int i = 0;
    int appended = 0;
    if (atItem)
        eventyield::setHook([&] { atItem(i); });
    for (; i < items; ++i) {
        eventyield::yieldToEvents();
        // A stop seen in the yield ends the loop before this item's lamp swap and row, so it is
        // not counted.
        if (form.stopflag == 1)
            break;
        form.swapLamps();
        const QByteArray name = "file" + QByteArray::number(i) + ".txt";
        if (form.appendAndCount({"", std::string_view(name.constData(), std::size_t(name.size())), " 1",
                                 "1/1/2024 00:00:00"})
            == ReportStore::kCapacityError) {
            form.listOverrun();
            break;
        }
        ++appended;
    }
    // The hook captures this frame's locals, so it is removed before returning.
    eventyield::clearHook();
    form.stopprocessing();
    form.setMousePointer(Form1::Default);
    return appended;
}

} // namespace testutil
