// The Linux window's heap across repeated saves: through the save dialog as a user saves,
// or straight through WritePicture, to a new name each time or over the same file.
//
//   carpet_qt_save_memory dialog|write new|same [SAVES]
//
// Prints the heap in use (malloc's count of bytes handed out, after a trim) and the
// resident set every 50 saves. Run it on a virtual display (xvfb-run -a) or with
// QT_QPA_PLATFORM=offscreen.
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "form1.hpp"
#include "heap_arena.hpp"

namespace {

std::size_t HeapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// The process's resident set, in bytes, as top and ps show it.
std::size_t Resident() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    std::size_t kilobytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %zu kB", &kilobytes) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kilobytes * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s dialog|write new|same [SAVES]\n", argv[0]);
        return 2;
    }
    const bool through_dialog = std::strcmp(argv[1], "dialog") == 0;
    const bool same_name = std::strcmp(argv[2], "same") == 0;
    const int saves = argc > 3 ? std::atoi(argv[3]) : 300;
    // A home of its own: the dialog lists and remembers nothing of the user's.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    UseOneHeapArena();  // as the program does
    QApplication application(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const QTemporaryDir folder;

    // The user: types the name in the dialog, and answers Yes to replacing a file.
    QString name;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && box->isVisible()) {
            box->button(QMessageBox::Yes)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                   dialog != nullptr && dialog->isVisible()) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            // The question, if any, comes within accept: answered by a timer of its own.
            QTimer::singleShot(20, [] {
                if (auto* question =
                        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question->button(QMessageBox::Yes)->click();
                }
            });
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    user.start(5);

    std::printf("%s %s: saves, heap in use, resident (bytes)\n", argv[1], argv[2]);
    for (int save = 0; save <= saves; ++save) {
        name = folder.filePath(same_name ? QStringLiteral("same.png")
                                         : QStringLiteral("picture-%1.png").arg(save));
        if (through_dialog) {
            form.activateWindow();
            QTest::keyClick(form.Button1, Qt::Key_S, Qt::ControlModifier);
        } else {
            QString error;
            if (!form.WritePicture(name, carpet::picture::FileType::kPng, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        QApplication::processEvents();
        if (save % 50 == 0) {
            const std::size_t heap = HeapInUse();
            std::printf("%d %zu %zu\n", save, heap, Resident());
            std::fflush(stdout);
        }
    }
    // Ends with everything still held, so that a heap profiler's "leaked" is what the
    // saves left behind (heaptrack_print -d compares two runs).
    std::_Exit(0);
}
