// How the Format tab's preview answers a key over many JPEG files, once with name and size
// tokens ("<NAME>_<SIZE>.<EXT>") and once with picture tokens ("<WIDTH>x<HEIGHT>_<NAME>.<EXT>").
//
//     cmake --build build --target bench_format
//     build/bench/bench_format [files] [rounds]   (runs offscreen; medians in ms)
//
// Each file is a small JPEG header: an APP1 segment of 2 KB (as cameras write) before the
// frame header, so the picture reader has a segment to skip. Each round types one key at the
// end of the pattern with the list scrolled to its middle, then lets the preview timer tick:
//   key      from the typed key until the event loop takes the next key, the next key coming
//            the moment the preview starts (the timer's own wait before it is left out: keys
//            are taken at once meanwhile);
//   view     from the typed key until the rows in view show their new names;
//   preview  from the typed key until the whole pass is over and its count is shown.
// Settings, logs and files live in a temporary folder.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/benchsettings.h"
#include "bench/sandbox.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/modes/modepanels.h"
#include "mainwindow/sources/foldersource.h"
#include "platform/widgets/listview/listview.h"
#include "settings/store/store.h"

namespace {

QByteArray jpegBytes(int width, int height) {
    QByteArray bytes("\xFF\xD8", 2);
    // APP1 of 2,048 bytes with its length field.
    const int app1 = 2048;
    bytes += "\xFF\xE1";
    bytes += static_cast<char>((app1 >> 8) & 0xFF);
    bytes += static_cast<char>(app1 & 0xFF);
    bytes += QByteArray(app1 - 2, 'e');
    // SOF0: length 17, precision 8, height, width, 3 components.
    bytes += QByteArray("\xFF\xC0\x00\x11\x08", 5);
    bytes += static_cast<char>((height >> 8) & 0xFF);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>((width >> 8) & 0xFF);
    bytes += static_cast<char>(width & 0xFF);
    bytes += QByteArray(10, '\x01');
    bytes += "\xFF\xD9";
    return bytes;
}

QString makeFolder(const QString& root, int files) {
    const QString folder = QStringLiteral("%1/%2 jpegs").arg(root).arg(files);
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(jpegBytes(640 + i % 100, 480));
        }
    }
    return folder + QLatin1Char('/');
}

// Stands for the next key: notes when the event loop delivers it.
class NextKey : public QObject {
public:
    explicit NextKey(const QElapsedTimer& clock) : clock_(clock) {}
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            takenAt = clock_.nsecsElapsed();
            return true;
        }
        return QObject::event(event);
    }
    qint64 takenAt = -1;

private:
    const QElapsedTimer& clock_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir work;
    if (!prepareBenchSandbox(work)) {
        return 1;
    }
    QApplication app(argc, argv);
    storeBenchSettings({{"tabStrip", "8"},
                        {"chkFormatTab", "0"},
                        {"chkFormatAllMustBeAvailable", "0"},
                        {"chkOnlyRenameSelected", "0"},
                        {"chkRealtimePreview", "1"},
                        {"hideSystemFolders", "0"}});
    mainwindow::FrmMain window(QStringList{});
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();

    const QString folder = makeFolder(work.path() + QStringLiteral("/data"), files);
    auto* path = window.control<QComboBox>(QStringLiteral("txtPath"));
    window.state().previousPath.clear();
    path->setEditText(folder);
    window.folderSource().txtPathLostFocus();

    auto* list = window.control<platform::ListView>(QStringLiteral("lwDirectory"));
    auto* format = window.control<QLineEdit>(QStringLiteral("txtFormat"));
    mainwindow::ModePanels& panels = window.modePanels();
    const auto previewRunning = [&window] {
        return window.panelText(QStringLiteral("preview")).startsWith(QLatin1String("Generating"));
    };
    const auto settle = [&] {
        panels.optionsChanged();
        panels.tmrPreviewTimer();
        while (previewRunning()) {
            QApplication::processEvents();
        }
    };

    std::printf("%-34s %7s %9s %9s %9s\n", "pattern", "rows", "key", "view", "preview");
    for (const char* pattern : {"<NAME>_<SIZE>.<EXT>", "<WIDTH>x<HEIGHT>_<NAME>.<EXT>"}) {
        std::vector<double> keys, views, wholes;
        int rows = 0;
        for (int round = 0; round < rounds; ++round) {
            format->setText(QString::fromLatin1(pattern));
            settle();
            // The rows in view: a screenful from the middle of the list.
            QTreeView* view = list->reportView();
            view->scrollTo(list->model()->index(list->rowCount() / 2, 0),
                           QAbstractItemView::PositionAtTop);
            QApplication::processEvents();
            const int first = view->indexAt(QPoint(1, 1)).row();
            int last = view->indexAt(QPoint(1, view->viewport()->height() - 2)).row();
            last = last < 0 ? list->rowCount() - 1 : last;

            QElapsedTimer clock;
            qint64 viewAt = -1;
            const QMetaObject::Connection watch =
                QObject::connect(list->model(), &QAbstractItemModel::dataChanged,
                                 [&](const QModelIndex& top, const QModelIndex& bottom) {
                                     if (top.row() <= last && bottom.row() >= first) {
                                         viewAt = clock.nsecsElapsed();
                                     }
                                 });
            NextKey next(clock);
            clock.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(format, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(format, &release);
            const qint64 handled = clock.nsecsElapsed();
            // The preview timer's tick, with the next key already waiting.
            QCoreApplication::postEvent(&next, new QEvent(QEvent::User));
            const qint64 tickAt = clock.nsecsElapsed();
            panels.tmrPreviewTimer();
            while (previewRunning() || next.takenAt < 0) {
                QApplication::processEvents();
            }
            const qint64 whole = clock.nsecsElapsed();
            QObject::disconnect(watch);
            keys.push_back(ms(handled + (next.takenAt - tickAt)));
            views.push_back(ms(viewAt));
            wholes.push_back(ms(whole));
            rows = window.state().previewChangeCount;
        }
        std::printf("%-34s %7d %9.1f %9.1f %9.1f\n", pattern, rows, median(keys), median(views),
                    median(wholes));
        std::fflush(stdout);
    }
    std::printf("(ms, medians of %d rounds; %d JPEG files)\n", rounds, files);
    return 0;
}
