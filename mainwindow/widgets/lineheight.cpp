#include "mainwindow/widgets/lineheight.h"

#include <QLabel>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace mainwindow {

namespace {

// Text that lies on one line in one script-neutral run of the face: no line breaks, tabs or
// markup, nothing a fallback face would have to draw in a usual font.
bool oneLineOfAscii(const QLabel& label, const QString& text) {
    if (text.isEmpty() || label.wordWrap() || label.textFormat() == Qt::RichText ||
        label.textFormat() == Qt::MarkdownText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

}  // namespace

OneLineHeights::SetUp OneLineHeights::setUpOf(const QLabel& label) {
    return {label.font(),       label.alignment(),       label.margin(),      label.indent(),
            label.frameWidth(), label.contentsMargins(), label.minimumSize(), label.style()};
}

bool OneLineHeights::drawnByFace(const QString& text) const {
    return face_.isValid() && std::all_of(text.begin(), text.end(),
                                          [this](QChar c) { return face_.supportsCharacter(c); });
}

int OneLineHeights::of(const QLabel& label) {
    const QString text = label.text();
    if (!oneLineOfAscii(label, text)) {
        return label.sizeHint().height();
    }
    SetUp setUp = setUpOf(label);
    if (height_ < 0 || !(setUp == setUp_)) {
        height_ = -1;
        face_ = QRawFont::fromFont(setUp.font);
        setUp_ = std::move(setUp);
        if (!drawnByFace(text)) {
            return label.sizeHint().height();
        }
        height_ = label.sizeHint().height();
        return height_;
    }
    return drawnByFace(text) ? height_ : label.sizeHint().height();
}

}  // namespace mainwindow
