#include "mainwindow/dialogs/settings/exceptionseditor.h"

#include <QListWidget>
#include <QPushButton>

#include "engine/lists.h"
#include "platform/process/messages.h"

namespace mainwindow {

namespace {

const QString kTitle = QStringLiteral("Quenza Renamer");
// The list entry a loaded item shows.
constexpr int kEntryRole = Qt::UserRole;

// Only blanks: a tab or another white space around the word stays.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ') {
        ++first;
    }
    while (last > first && text.at(last - 1) == u' ') {
        --last;
    }
    return text.mid(first, last - first);
}

// The characters a file name cannot hold: a word spelled with one could never match. A line
// break (pasted into the prompt) goes too, and so do the blanks that a removed character
// leaves at an end: exceptions.txt holds one word a line and gives it back trimmed, so the
// word would come back from it as two, or as another word.
QString withoutForbidden(QString word) {
    for (const QChar forbidden :
         {u'/', u'*', u'"', u'\\', u'?', u':', u'<', u'>', u'|', u'\r', u'\n'}) {
        word.remove(forbidden);
    }
    return trimBlanks(word);
}

}  // namespace

ExceptionsEditor::ExceptionsEditor(QListWidget* list, QPushButton* add, QPushButton* edit,
                                   QPushButton* remove, QObject* parent)
    : QObject(parent), list_(list) {
    connect(add, &QPushButton::clicked, this, &ExceptionsEditor::cmdExceptionsAddClick);
    connect(edit, &QPushButton::clicked, this, &ExceptionsEditor::cmdExceptionsEditClick);
    connect(remove, &QPushButton::clicked, this, &ExceptionsEditor::cmdExceptionsDelClick);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            &ExceptionsEditor::cmdExceptionsEditClick);
}

void ExceptionsEditor::load(const QStringList& exceptionsList) {
    for (const QString& word : exceptionsList) {
        if (!word.isEmpty()) {
            // A word in Windows-1252 bytes shows as its text; the item keeps the entry, so
            // that the word goes back to the file with its own bytes unless it is edited.
            auto* item = new QListWidgetItem(engine::listEntryText(word));
            item->setData(kEntryRole, word);
            list_->addItem(item);
        }
    }
}

QStringList ExceptionsEditor::items() const {
    QStringList words;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        const QVariant entry = item->data(kEntryRole);
        const bool asLoaded =
            entry.isValid() && engine::listEntryText(entry.toString()) == item->text();
        words << (asLoaded ? entry.toString() : item->text());
    }
    return words;
}

QListWidgetItem* ExceptionsEditor::selectedItem() const {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) {
            return list_->item(i);
        }
    }
    return nullptr;
}

void ExceptionsEditor::cmdExceptionsAddClick() {
    const QString word = trimBlanks(
        platform::messages()
            .inputBox(QStringLiteral("Enter a word that should always be spelled with the "
                                     "casing you type here:"),
                      kTitle, QString())
            .value_or(QString()));
    if (word.isEmpty()) {
        return;
    }
    list_->addItem(withoutForbidden(word));
}

void ExceptionsEditor::cmdExceptionsEditClick() {
    QListWidgetItem* item = selectedItem();
    if (item == nullptr) {
        return;
    }
    const QString word =
        trimBlanks(platform::messages()
                       .inputBox(QStringLiteral("Edit Exception:"), kTitle, item->text())
                       .value_or(QString()));
    if (word.isEmpty()) {
        return;
    }
    item->setText(withoutForbidden(word));
}

void ExceptionsEditor::cmdExceptionsDelClick() {
    QListWidgetItem* item = selectedItem();
    if (item == nullptr) {
        return;
    }
    const platform::MessageResult answer = platform::messages().showMessage(
        QStringLiteral("Are you sure you want to delete the exception '") + item->text() +
            QStringLiteral("'?"),
        kTitle, platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    if (answer == platform::MessageResult::Yes) {
        delete item;
    }
}

}  // namespace mainwindow
