/*
 * Paints the tool button pictures in code. drawnToolIcon maps a control name to one of the drawing
 * functions below and wraps it so the picture is only rendered when asked for; drawn then runs
 * that function at three pixel sizes on a 16-unit grid and collects the results in one QIcon. The
 * drawing functions share a few fixed colours and build on two helpers: page for the sheet behind
 * Add and Remove, and verticalArrow for every up or down arrow.
 */
#include "mainwindow/widgets/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

#include "platform/widgets/lazyicon.h"

namespace mainwindow {

namespace {

const QColor kOutline(40, 40, 40);
const QColor kBlue(30, 100, 200);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 40, 40);
const QColor kFolder(235, 185, 60);

using Drawing = std::function<void(QPainter&)>;

// Drawn on a 16 by 16 grid at each size the buttons ask for; Qt derives the disabled look.
QIcon drawn(const Drawing& draw) {
    QIcon icon;
    // QIcon picks among these pixmaps by the size a button asks for; scaling by size/16 turns 16,
    // 24 and 32 pixels into the same 16-unit drawing.
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void page(QPainter& painter) {
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::white);
    // Half-unit edges put the 1-unit pen on whole pixels at 16 pixels, so the outline stays sharp;
    // the sheet covers x 2 to 12 and y 1 to 14.
    painter.drawRect(QRectF(2.5, 1.5, 9, 12));
}

void refresh(QPainter& painter) {
    painter.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc runs from
    // 100 degrees round to 20, leaving a gap at the top right where the head drawn below sits.
    painter.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(8, 0.5);
    head.lineTo(12, 3);
    head.lineTo(8, 5.5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    painter.drawPath(head);
}

void parentFolder(QPainter& painter) {
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kFolder);
    painter.drawRect(QRectF(1.5, 6.5, 13, 8));
    // The folder's tab, resting on the body's upper edge at y 6.5.
    painter.drawRect(QRectF(1.5, 5, 5, 1.5));
    QPainterPath arrow;
    // An upward arrow from its tip at y 1 to the foot of its shaft at y 12, over the folder.
    arrow.moveTo(8, 1);
    arrow.lineTo(12.5, 6);
    arrow.lineTo(9.5, 6);
    arrow.lineTo(9.5, 12);
    arrow.lineTo(6.5, 12);
    arrow.lineTo(6.5, 6);
    arrow.lineTo(3.5, 6);
    arrow.closeSubpath();
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kBlue);
    painter.drawPath(arrow);
}

void addFiles(QPainter& painter) {
    page(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    // A plus over the sheet's lower right corner: both bars are 2.5 units thick and centred on
    // (11.25, 11).
    painter.drawRect(QRectF(10, 7, 2.5, 8));
    painter.drawRect(QRectF(7.25, 9.75, 8, 2.5));
}

void removeSelected(QPainter& painter) {
    page(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRed);
    // The minus has the same centre and thickness as the plus's cross bar, so the two pictures
    // line up.
    painter.drawRect(QRectF(7, 9.75, 8.5, 2.5));
}

// A blue arrow with a dark edge, as the parent folder's, pointing up or down the grid.
void verticalArrow(QPainter& painter, bool up, qreal top, qreal bottom) {
    const qreal tip = up ? top : bottom;
    const qreal tail = up ? bottom : top;
    // The head is 5 units long: for moveUp, tip 1.5, neck 6.5 and tail 14.5; the head spans x 3 to
    // 13 and the shaft x 6.25 to 9.75, both centred on x 8.
    const qreal neck = up ? top + 5 : bottom - 5;
    QPainterPath arrow;
    arrow.moveTo(8, tip);
    arrow.lineTo(13, neck);
    arrow.lineTo(9.75, neck);
    arrow.lineTo(9.75, tail);
    arrow.lineTo(6.25, tail);
    arrow.lineTo(6.25, neck);
    arrow.lineTo(3, neck);
    arrow.closeSubpath();
    painter.setPen(QPen(kOutline, 0.8));
    painter.setBrush(kBlue);
    painter.drawPath(arrow);
}

void moveUp(QPainter& painter) {
    verticalArrow(painter, true, 1.5, 14.5);
}

void moveDown(QPainter& painter) {
    verticalArrow(painter, false, 1.5, 14.5);
}

// An arrow going down into a list: the current settings become one of its items.
void addToList(QPainter& painter) {
    // The arrow ends at y 10, above the two lines drawn below it.
    verticalArrow(painter, false, 0.5, 10);
    // Flat caps keep the lines' ends at x 2 and 14 instead of half the pen width past them.
    painter.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(2, 12.5), QPointF(14, 12.5));
    painter.drawLine(QPointF(2, 15), QPointF(14, 15));
}

void removeAll(QPainter& painter) {
    painter.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

}  // namespace

QIcon drawnToolIcon(const QString& control) {
    const struct {
        const char* control;
        void (*draw)(QPainter&);
    } icons[] = {
        {"cmdRefresh", refresh},
        {"cmdParentDir", parentFolder},
        {"cmdDragDropAdd", addFiles},
        {"cmdDragDropDel", removeSelected},
        {"cmdDragDropClear", removeAll},
        {"cmdReplaceAdd", addToList},
        // Today's date and the time now: fetched afresh, as Refresh reads the folder afresh.
        {"cmdGetCurrentDate", refresh},
        {"cmdGetCurrentTime", refresh},
        {"cmdBatchReplaceUp", moveUp},
        {"cmdBatchReplaceDown", moveDown},
    };
    for (const auto& entry : icons) {
        // Compares the whole name exactly, case included.
        if (control == QLatin1String(entry.control)) {
            // Drawn when first shown: most of these buttons stay on pages nobody opens.
            return platform::lazyIcon([draw = entry.draw] { return drawn(draw); });
        }
    }
    // A null icon, which the caller can tell apart with isNull.
    return {};
}

}  // namespace mainwindow
