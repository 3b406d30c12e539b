#pragma once
// Helpers shared by the tests: a main window on a fixture folder, fixture
// trees in a temporary folder, and the dialog seam answering for a person.

#include "app/form1.h"
#include "ui/dialogs.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testutil {

// Makes the application-wide set-up once (style, fonts) for a test binary.
void configureApp();

// A fixture tree under a temporary folder.
class Tree {
public:
    Tree();
    QByteArray root() const { return m_root; }
    QByteArray path(const QByteArray &rel) const;
    // Makes a folder (and its parents) below the root.
    QByteArray mkdir(const QByteArray &rel);
    // Makes a file of size bytes (sparse) with an optional mtime.
    QByteArray file(const QByteArray &rel, qint64 size = 0, qint64 mtime = -1);

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
};

// A main window with a scripted dialog seam, opened on a folder.
struct Window {
    explicit Window(const QByteArray &startFolder = {}, qint64 capacity = ReportStore::kDefaultCapacity);
    ~Window();
    dialogs::ScriptedSeam seam;
    std::unique_ptr<Form1> form;
    Form1 *operator->() const { return form.get(); }
};

// A file's bytes ("<missing>" when it cannot be read), and a file made with
// the given bytes.
QByteArray readAll(const QString &path);
void writeFile(const QString &path, const QByteArray &data);

// Grid cell bytes, shorthand.
QByteArray cell(Form1 &form, qint64 row, int col);

// A command shaped like every scan: hourglass, stopflag cleared, scan
// processing mode, then per item one yield, the stop test, a lamp swap and a
// file row; back to idle at the end. atItem(i) runs inside the yield before
// item i (the yield hook). Returns the number of rows appended.
int runScanLike(Form1 &form, int items, const std::function<void(int)> &atItem = {});

} // namespace testutil
