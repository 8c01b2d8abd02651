/*
 * Finds a caption's first run of two or more blanks between two non-blank characters and draws the
 * text after it at the gap end that setGapEnd gives. hasGap scans the caption by hand, while split
 * uses the expression to cut the caption and measure where the trailing text would naturally fall.
 * paintEvent draws the lead and the trail separately only when that natural place lies left of the
 * gap end.
 */
#include "mainwindow/widgets/gaplabel.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

namespace mainwindow {

namespace {

const QRegularExpression& blankRun() {
    static const QRegularExpression run(QStringLiteral("\\S( {2,})\\S"));
    return run;
}

// What \s stands for in blankRun().
bool isBlankOrControlSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

}  // namespace

// As blankRun() decides it, without compiling the expression: most captions of the window are
// asked before any of them is drawn, and few have a gap.
bool GapLabel::hasGap(const QString& caption) {
    for (qsizetype i = 1; i < caption.size(); ++i) {
        // A run counts only from a blank whose predecessor is not blank, as in "Pad  3", where the
        // blank at index 3 follows 'd'.
        if (caption.at(i) != QLatin1Char(' ') || isBlankOrControlSpace(caption.at(i - 1))) {
            continue;
        }
        qsizetype end = i;
        while (end < caption.size() && caption.at(end) == QLatin1Char(' ')) {
            ++end;
        }
        if (end - i >= 2 && end < caption.size() && !isBlankOrControlSpace(caption.at(end))) {
            return true;
        }
        // Jumping to the run's end skips its blanks, and the loop's increment then passes over the
        // character that ended it.
        i = end;
    }
    return false;
}

void GapLabel::setGapEnd(int x) {
    gapEnd_ = x;
    update();
}

bool GapLabel::split(QString& lead, QString& trail, int& naturalTrailX) const {
    const QString caption = text();
    const QRegularExpressionMatch match = blankRun().match(caption);
    if (!match.hasMatch()) {
        return false;
    }
    lead = caption.left(match.capturedStart(1));
    trail = caption.mid(match.capturedEnd(1));
    // The trail's natural x is the contents' left edge plus the width of the lead and its blanks,
    // drawn as stored.
    naturalTrailX =
        contentsRect().left() + fontMetrics().horizontalAdvance(caption.left(match.capturedEnd(1)));
    return true;
}

int GapLabel::trailingTextX() const {
    QString lead;
    QString trail;
    int natural = 0;
    if (!split(lead, trail, natural)) {
        return -1;
    }
    return std::max(natural, gapEnd_);
}

void GapLabel::paintEvent(QPaintEvent* event) {
    QString lead;
    QString trail;
    int natural = 0;
    // When the blanks already reach the gap end, the label draws the stored caption itself.
    if (!split(lead, trail, natural) || natural >= gapEnd_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect area = contentsRect();
    const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine;
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), lead,
                          foregroundRole());
    // Moving the rectangle's left edge to gapEnd_ starts the trail there under the same alignment
    // flags.
    style()->drawItemText(&painter, area.adjusted(gapEnd_ - area.left(), 0, 0, 0), flags,
                          option.palette, isEnabled(), trail, foregroundRole());
}

}  // namespace mainwindow
