#include "filelists/pictures/thumbnails.h"

#include <QCoreApplication>

#include "filelists/views/buildprogress.h"
#include "filelists/views/rowtext.h"
#include "platform/files/filesystem.h"
#include "platform/text/nativepath.h"
#include "platform/widgets/busy.h"
#include "platform/widgets/listview/listview.h"

namespace filelists {

namespace {

bool g_makingThumbnails = false;

// Whatever ends the run, the flag drops, the panels get their texts back ("main" first) and
// the view shows the entries the run appended.
class RunGuard {
public:
    explicit RunGuard(const ThumbnailRun& run) : run_(run) {
        if (run_.status.text) {
            oldMain_ = run_.status.text(kMainPanel);
            oldSelected_ = run_.status.text(kSelectedPanel);
        }
    }
    ~RunGuard() {
        g_makingThumbnails = false;
        setPanel(kMainPanel, oldMain_);
        setPanel(kSelectedPanel, oldSelected_);
        attachImages(run_.list, run_.images);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    void setPanel(const QString& key, const QString& text) const {
        if (run_.status.setText) {
            run_.status.setText(key, text);
        }
    }

private:
    const ThumbnailRun& run_;
    QString oldMain_;
    QString oldSelected_;
};

// A row is a file only when its path names something on disk that is not a folder; a row
// whose entry has gone is handed to the lookup as a folder.
bool isDirectoryRow(const QString& path) {
    const platform::fs::Kind kind = platform::fs::kindOf(platform::nativePath(path));
    return kind == platform::fs::Kind::Missing || kind == platform::fs::Kind::Directory;
}

// The pictures of the entry a row names (folder + name, a directory as isDirectoryRow tells),
// looked up in the list's pair: the small index is returned, the large goes to `large`.
int lookUpRow(const platform::ListRow& row, SourceImages& images, const IconOptions& options,
              bool freeSelect, int& large) {
    const QString path = row.texts.value(kColumnFolder) + row.texts.value(kColumnName);
    const bool isDirectory = isDirectoryRow(path);
    return freeSelect ? sysIconsFreeSel(path, isDirectory, images, options, large)
                      : sysIcons(path, isDirectory, images, options, large);
}

bool runThumbnails(const ThumbnailRun& run, bool freeSelect) {
    const platform::BusyScope busy(run.window);
    const RunGuard guard(run);
    const QString label = QStringLiteral("Generating Thumbnails...");
    guard.setPanel(kMainPanel, label);
    guard.setPanel(kSelectedPanel, QString::fromLatin1(kPressEscape));

    IconOptions options = run.options;
    options.makeThumbnails = true;
    g_makingThumbnails = true;

    // One yield so the texts show; the loop itself yields only when Escape is polled.
    platform::EscapeWatch::clear();
    QCoreApplication::processEvents();

    const int rowCount = run.list.rowCount();
    BuildProgress progress(label, rowCount, run.status.setText);
    // Rows get their new index directly; the view is refreshed once, by the guard.
    QList<platform::ListRow>& rows = run.list.model()->rows;
    for (int row = 0; row < rowCount; ++row) {
        if (row >= run.list.rowCount()) {
            return false;  // rows taken away while the loop yielded
        }
        // A placeholder row ("Drop files here...", left by a run or an adding that ended with
        // no rows) names no entry: its text alone would be looked up as a name in the
        // program's own working folder, and given a picture under it.
        if (!rows.at(row).placeholder) {
            int largeIndex = kDefaultFile;
            lookUpRow(rows.at(row), run.images, options, freeSelect, largeIndex);
            rows[row].largeImage = largeIndex;
        }
        if (!progress.step()) {
            return false;
        }
    }
    run.images.thumbsComplete = true;
    return true;
}

}  // namespace

bool generateThumbnails(const ThumbnailRun& run) {
    return runThumbnails(run, false);
}

bool generateThumbnailsFreeSel(const ThumbnailRun& run) {
    return runThumbnails(run, true);
}

void pictureRowsAgain(platform::ListView& list, SourceImages& images, const IconOptions& options,
                      bool freeSelect) {
    IconOptions iconOptions = options;
    iconOptions.makeThumbnails = false;
    QList<platform::ListRow>& rows = list.model()->rows;
    for (platform::ListRow& row : rows) {
        if (row.placeholder) {
            continue;
        }
        int large = kDefaultFile;
        row.smallImage = lookUpRow(row, images, iconOptions, freeSelect, large);
        row.largeImage = large;
        images.thumbsComplete = false;
    }
    attachImages(list, images);
}

bool makingThumbnails() {
    return g_makingThumbnails;
}

}  // namespace filelists
