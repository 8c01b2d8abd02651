// Quenza Renamer: starts the main window with the program's arguments.
#include <QApplication>
#include <QStringList>

#include "filelists/listingahead.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/dialogs/filesdialog.h"
#include "mainwindow/dialogs/folderdialog.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/sources/foldersource.h"
#include "platform/process/folderdialog.h"
#include "platform/process/messages.h"
#include "platform/process/programfolder.h"
#include "platform/process/stopsignals.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/dialogs/filedialog.h"
#include "platform/widgets/dialogs/qtmessages.h"
#include "platform/widgets/dialogs/unattended.h"
#include "settings/external/commandline.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// A run over a large folder builds and drops lists of tens of thousands of texts again and
// again (three folder reads, two list rebuilds, the run's own lines). By default glibc gives
// large blocks and the heap's free top back to the system at once, so every new list touches
// fresh pages; keeping them in the process makes the next list reuse them.
void keepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 32 << 20);
}

// The whole program, windows and application torn down again; the exit status.
int runProgram(int argc, char** argv) {
    // From the start: a signal that comes while the window is still being built is answered
    // once the event loop runs.
    platform::installStopSignals();
    platform::ignoreRelativeXdgFolders();
    // Arguments are bytes like names: a folder given by a name that is not UTF-8 must reach the
    // folder read as those bytes, which Qt's own decoding of argv would lose.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(platform::fromNativePath(argv[i]));
    }
    // A start that is to end by itself (a scheduled job, a script) runs without a window where
    // there is no display, rather than failing to connect to one.
    bool endsByItself = settings::givesExitSwitch(arguments);
    if (endsByItself) {
        platform::chooseOffscreenWithoutDisplay();
    }
    platform::keepStandardErrorForOwnLines(endsByItself);
    // The start folder's listing is read from here on, beside the application's own start
    // (its display, its fonts) and the window's: it needs neither. Everything here that sets
    // the environment is done by now; the read does not look at it, and it reads the locale
    // that the application sets up meanwhile only for the text of a failure, which the read
    // ahead drops (the read that follows meets the failure again and tells it).
    std::unique_ptr<filelists::ListingAhead> startFolderAhead =
        mainwindow::readStartFolderAhead(arguments);
    // Qt takes the arguments it knows (-platform, -style, -reverse, -session ...) out of the
    // vector it is given and acts on them: a folder named "-platform" would choose a platform.
    // The command line is the program's alone; Qt gets the program's name only.
    int qtArgumentCount = 1;
    char programName[] = "QuenzaRen";
    char* qtArguments[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    // A platform that cannot start (one chosen without its display) ends the start with a line
    // and the status of a start that ran nothing, not with Qt's abort and a core dump.
    platform::applicationStarting(mainwindow::kExitNoRun);
    QApplication app(qtArgumentCount, qtArguments);
    platform::applicationStarted();
    QApplication::setApplicationName(QStringLiteral("Quenza Renamer"));

    // "/e" without "/x" leaves the window open after the run for the person who started it.
    // Where nobody can see the window (the offscreen or minimal platform), nobody could close it
    // either and the program would wait for ever: it ends after its run as with "/x", and its
    // status tells how the run went.
    if (!endsByItself && settings::givesModeSwitch(arguments) && platform::nobodyCanAnswer()) {
        platform::tellStandardError(
            QStringLiteral("no /x given, but nobody can see the window to close it: the program "
                           "ends after the run, as with /x"));
        arguments.append(QStringLiteral("/x"));
        endsByItself = true;
    }

    platform::QtMessageService messages;
    platform::setMessageService(&messages);
    mainwindow::FolderDialog folderDialog;
    platform::setFolderDialogService(&folderDialog);
    mainwindow::FilesDialog openFiles;
    platform::setOpenFilesService(&openFiles);

    int result = 0;
    {
        mainwindow::FrmMain window(arguments, std::move(startFolderAhead));
        messages.setParent(&window);
        const platform::StopSignalWatch stopSignals(
            [&window](int signal) { window.closeOnSignal(signal); });
        // A start that ends by itself where nobody can see the window (the offscreen or
        // minimal platform, no display) would draw every state of it into a picture nobody
        // looks at: building and laying out the window, its reads and its run stay as they are,
        // only the drawing is left out.
        if (endsByItself && platform::nobodyCanAnswer()) {
            window.setUpdatesEnabled(false);
        }
        window.show();
        // A platform that activates the window as it is shown (the minimal one) runs the first
        // activation, and with it a command line's run and close, before the event loop starts;
        // a request to quit made then is lost, so the loop is entered only for a window still
        // open.
        if (!window.state().closed) {
            result = QApplication::exec();
        }
        if (result == 0) {
            result = window.state().exitStatus;
        }
        if (window.state().exitSwitchGiven) {
            // A start that ends by itself has saved everything as its window closed; what is
            // left is freeing the rows, lists and journal of tens of thousands of items one by
            // one, which would only hold back the exit status a script is waiting for.
            std::fflush(nullptr);
            std::_Exit(platform::statusAtExit(result));
        }
    }
    platform::setOpenFilesService(nullptr);
    platform::setFolderDialogService(nullptr);
    platform::setMessageService(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    const int result = runProgram(argc, argv);
    // Also for a signal that came while the window was closing anyway, during the closing save
    // or while everything was torn down.
    return platform::statusAtExit(result);
}
