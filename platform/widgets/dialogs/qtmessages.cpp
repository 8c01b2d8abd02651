/*
 * Shows the message service's boxes and text prompts as modal Qt dialogs. Where
 * boxesGoUnanswered() holds, it hands them to answerUnattended instead, so nothing waits for a
 * person. showMessage builds a QMessageBox over owner() and lets fillMessageBox set its title,
 * plain text, icon, buttons and default button and widen it for the title. It then maps the button
 * that closed the box back to a MessageResult. inputBox does the same with QInputDialog::getText
 * and returns no value when the prompt is cancelled or goes unanswered.
 */
#include "platform/widgets/dialogs/qtmessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

#include "platform/widgets/dialogs/unattended.h"

namespace platform {

// The last fallback is parent_, which QPointer turns to null once that widget is deleted; a null
// owner gives a box with no parent.
QWidget* QtMessageService::owner() const {
    // Over the window the person is looking at, so that a click on another of the program's
    // windows cannot bury the box.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return parent_.data();
}

// Each button set maps to its first, positive button; the return after the switch only serves a
// value outside the enumeration.
QMessageBox::StandardButton defaultButtonOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return QMessageBox::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry;
    }
    return QMessageBox::NoButton;
}

// The spacer takes a new row under everything in the grid and spans all its columns, so it only
// sets a minimum width and adds no height. Example: a title 200 pixels wide with a title bar
// height of 20 asks for 200 + 60 + 48 = 308 pixels. A layout that is not a grid is left as it is.
void fitTitle(QMessageBox& box) {
    // A short question in a long-titled box would otherwise have its title cut by the frame.
    // Room for the title bar's own buttons beside the text.
    const int titleBarButtons =
        3 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + titleBarButtons + 48;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void fillMessageBox(QMessageBox& box, const QString& text, const QString& title, MessageIcon icon,
                    MessageButtons buttons) {
    box.setWindowTitle(title);
    // Names stand in the texts as they are: one that looks like markup ("<b>", "&amp;") is
    // never taken for it.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::None:
            break;
    }
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MessageButtons::RetryCancel:
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
    }
    box.setDefaultButton(defaultButtonOf(buttons));
    // Runs last, once the buttons are set, as fitTitle needs.
    fitTitle(box);
}

MessageResult QtMessageService::showMessage(const QString& text, const QString& title,
                                            MessageIcon icon, MessageButtons buttons) {
    // Checked before any widget is built, so an unattended run never creates a box.
    if (boxesGoUnanswered()) {
        return answerUnattended(text, title, buttons);
    }
    QMessageBox box(owner());
    fillMessageBox(box, text, title, icon, buttons);
    // exec blocks in a local event loop until the box closes.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageResult::Ok;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        case QMessageBox::Retry:
            return MessageResult::Retry;
        // Cancel, Escape or the title bar's close button land here: Cancel, except in a box whose
        // only button is Ok, where Ok is the one answer it offers.
        default:
            return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
}

std::optional<QString> QtMessageService::inputBox(const QString& prompt, const QString& title,
                                                  const QString& initial) {
    if (boxesGoUnanswered()) {
        // The prompt is still written to standard error as an Ok/Cancel box would be, but the
        // answer is dropped: an unanswered prompt always gives no text.
        answerUnattended(prompt, title, MessageButtons::OkCancel);
        return std::nullopt;
    }
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, initial, &accepted);
    // accepted stays false when the dialog is cancelled or closed; an accepted empty entry returns
    // an empty string, not an empty optional.
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

}  // namespace platform
