// The Linux window's heap across repeated saves: through the save dialog as a user saves,
// or straight through WritePicture, to a new name each time or over the same file.
//
//   carpet_qt_save_memory keys|dialog|write new|same [SAVES]
//
// keys is the user at the keyboard: Ctrl+S, the name and Enter, and Y to replace a file,
// typed on the X server through XTEST, so that they come to the real dialogs by the
// server's own path, as under a window manager:
//
//   xvfb-run -a sh -c 'openbox & sleep 1; carpet_qt_save_memory keys same 200'
//
// dialog fills the dialog's name and accepts it from the program; write saves without a
// dialog. Prints the heap in use (malloc's count of bytes handed out, after a trim) and
// the resident set every 50 saves. Run dialog and write on a virtual display (xvfb-run
// -a) or with QT_QPA_PLATFORM=offscreen.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "form1.hpp"
#include "heap_arena.hpp"
#include "kept_icons.hpp"
#include "x11_keys.hpp"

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

// The X keysym names that type text made of lowercase letters, digits, '/', '.', '-'.
std::vector<std::vector<std::string>> KeysOf(const QString& text) {
    std::vector<std::vector<std::string>> keys;
    for (const QChar c : text) {
        if (c == QLatin1Char('/')) {
            keys.push_back({"slash"});
        } else if (c == QLatin1Char('.')) {
            keys.push_back({"period"});
        } else if (c == QLatin1Char('-')) {
            keys.push_back({"minus"});
        } else {
            keys.push_back({std::string(1, c.toLatin1())});
        }
    }
    return keys;
}

void Type(const std::vector<std::vector<std::string>>& keys) {
    for (const std::vector<std::string>& chord : keys) {
        std::string error;
        if (!x11_keys::Chord(chord, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s dialog|write new|same [SAVES]\n", argv[0]);
        return 2;
    }
    const bool through_keys = std::strcmp(argv[1], "keys") == 0;
    const bool through_dialog = through_keys || std::strcmp(argv[1], "dialog") == 0;
    const bool same_name = std::strcmp(argv[2], "same") == 0;
    const int saves = argc > 3 ? std::atoi(argv[3]) : 300;
    // A home of its own: the dialog lists and remembers nothing of the user's.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    UseOneHeapArena();  // as the program does
    QApplication application(argc, argv);
    KeepStandardIcons();  // as the program does
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // A folder whose name is typed without Shift.
    const QString folder_path =
        QDir::temp().filePath(QStringLiteral("carpet-save-memory-%1").arg(getpid()));
    QDir().mkpath(folder_path);
    struct Folder {
        QDir dir;
        ~Folder() { dir.removeRecursively(); }
        QString filePath(const QString& name) const { return dir.filePath(name); }
    } folder{QDir(folder_path)};

    // The user: types the name in the dialog, and answers Yes to replacing a file.
    QString name;
    QTimer user;
    // The keyboard's user answers each dialog once in a save.
    QWidget* answered = nullptr;
    QObject::connect(&user, &QTimer::timeout, [&name, &answered, through_keys] {
        QWidget* modal = QApplication::activeModalWidget();
        if (through_keys) {
            if (modal == nullptr || !modal->isVisible() || modal == answered ||
                QApplication::activeWindow() != modal) {
                return;
            }
            answered = modal;
            if (qobject_cast<QMessageBox*>(modal) != nullptr) {
                Type({{"y"}});
            } else if (qobject_cast<QFileDialog*>(modal) != nullptr) {
                Type({{"Control_L", "a"}});
                Type(KeysOf(name));
                Type({{"Return"}});
            }
            return;
        }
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
        if (through_keys) {
            // Once the window has the focus again, as after the last save.
            while (QApplication::activeModalWidget() != nullptr ||
                   QApplication::activeWindow() != &form) {
                QTest::qWait(5);
            }
            // The file written is a new one, put in place of the old.
            const auto identity = [&name] {
                struct stat status {};
                return ::stat(name.toLocal8Bit().constData(), &status) == 0 ? status.st_ino
                                                                            : ino_t{0};
            };
            const ino_t before = identity();
            answered = nullptr;  // the next dialogs may stand where the last ones stood
            Type({{"Control_L", "s"}});
            // Until the dialogs have gone and the file has been written.
            while (QApplication::activeModalWidget() != nullptr || identity() == before ||
                   identity() == 0) {
                QTest::qWait(5);
            }
        } else if (through_dialog) {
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
