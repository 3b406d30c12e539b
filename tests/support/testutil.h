#pragma once
// Helpers shared by the tests: a main window on a fixture folder, fixture
// trees in a temporary folder, and the dialog seam answering for a person.

#include "app/form1.h"
#include "ui/dialogs.h"

#include <QByteArray>
#include <QTemporaryDir>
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

// Grid cell bytes, shorthand.
QByteArray cell(Form1 &form, qint64 row, int col);

} // namespace testutil
