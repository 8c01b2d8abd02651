// The height one-line labels need, laid out once for many. Laying out a label's text to learn
// its size hint costs as much as drawing it, and the window sizes some thirty labels before
// it is first shown (most of them on mode pages nobody opens, or in a window nobody sees).
#pragma once

#include <QFont>
#include <QMargins>
#include <QRawFont>
#include <QSize>

class QLabel;
class QStyle;

namespace mainwindow {

class OneLineHeights {
public:
    // label.sizeHint().height(), to the pixel. A line is as high as the face its glyphs come
    // from, so for a caption of printable ASCII on one line, every glyph of which the label's
    // own face draws, it depends on the label's set-up only: that is measured on the first such
    // label and taken for the next ones set up alike. Any other label is measured itself.
    int of(const QLabel& label);

private:
    // What a label's size hint depends on besides its text.
    struct SetUp {
        QFont font;
        Qt::Alignment alignment;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        QMargins contents;
        QSize minimum;
        const QStyle* style = nullptr;
        bool operator==(const SetUp&) const = default;
    };
    static SetUp setUpOf(const QLabel& label);
    bool drawnByFace(const QString& text) const;

    SetUp setUp_;
    QRawFont face_;
    int height_ = -1;
};

}  // namespace mainwindow
