// Where a run reports what it does: the run window implements this; tests record it.
#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <string_view>

namespace runs {

class RunReport {
public:
    virtual ~RunReport() = default;
    // One line of the run window's log list.
    virtual void addLine(const QString& line) = 0;
    // One line made of the parts joined. A report that keeps its lines in a form of its own
    // takes them without the joined text made: a run hands one over for every item.
    virtual void addLineJoined(std::initializer_list<QStringView> parts) {
        QString line;
        for (const QStringView part : parts) {
            line += part;
        }
        addLine(line);
    }
    // One line given as its Latin-1 bytes, which the run log made of it already.
    virtual void addLineLatin1(std::string_view bytes) {
        addLine(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    // The count labels: count followed by the suffix (" Files Renamed.", " Files Changed.",
    // " Directories Renamed.", " Directories Changed.", and " Warnings.").
    virtual void setFilesCount(int count, const QString& suffix) = 0;
    virtual void setDirsCount(int count, const QString& suffix) = 0;
    virtual void setWarningCount(int count) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Lets the event loop run, so that Cancel and repaints get through.
    virtual void processEvents() = 0;
};

}  // namespace runs
