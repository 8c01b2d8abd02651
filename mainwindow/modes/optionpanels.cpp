#include "mainwindow/modes/optionpanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QValidator>

#include <algorithm>

#include "mainwindow/controls/controls.h"
#include "mainwindow/controls/windowstate.h"
#include "mainwindow/dialogs/batchreplaceitem.h"
#include "mainwindow/modes/modetable.h"
#include "mainwindow/widgets/rolecolour.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/process/messages.h"
#include "platform/text/localetext.h"
#include "settings/external/textlists.h"

namespace mainwindow {

namespace {

// The option a text box chooses when it gains the focus, and whether it then selects its
// whole text.
struct FocusRule {
    QLineEdit* Controls::*box;
    QRadioButton* Controls::*option;
    bool selectAll;
};
constexpr FocusRule kFocusRules[] = {
    {&Controls::txtFind, &Controls::optReplaceSingle, true},
    {&Controls::txtReplace, &Controls::optReplaceSingle, true},
    {&Controls::txtReplaceStart, &Controls::optReplaceSingle, true},
    {&Controls::txtReplaceCount, &Controls::optReplaceSingle, true},
    {&Controls::txtAdd, &Controls::optAdd, true},
    {&Controls::txtAddPos, &Controls::optAdd, true},
    {&Controls::txtCropPos, &Controls::optCrop, true},
    {&Controls::txtCropNumber, &Controls::optCrop, true},
    {&Controls::txtEnumFormat, &Controls::chkEnumTab_Enum, false},
    {&Controls::txtEnumStart, &Controls::chkEnumTab_Enum, true},
    {&Controls::txtEnumStep, &Controls::chkEnumTab_Enum, true},
    {&Controls::txtEnumZeros, &Controls::chkEnumTab_Enum, true},
    {&Controls::txtNormalize, &Controls::chkEnumTab_Normalize, true},
};

template <std::size_t N>
bool isOneOf(const std::array<QRadioButton*, N>& group, const QObject* object) {
    return std::find(group.begin(), group.end(), object) != group.end();
}

}  // namespace

OptionPanels::OptionPanels(Controls& ui, WindowState& state, engine::TextLists& lists)
    : ui_(ui), state_(state), lists_(lists) {}

void OptionPanels::choose(QRadioButton* option) {
    option->setChecked(true);
}

void OptionPanels::connectHandlers() {
    connectAttributeAndDateBoxes();
    connectChoosingInputs();
    connectCouplings();
    connectTextRules();
    connectTokenPickers();
}

void OptionPanels::connectAttributeAndDateBoxes() {
    // Attribute boxes: unticked, ticked, grayed, unticked.
    QCheckBox* const attributes[] = {ui_.chkR, ui_.chkH, ui_.chkS, ui_.chkA};
    for (int i = 0; i < 4; ++i) {
        connect(attributes[i], &QCheckBox::stateChanged, this, [this, i] { attributeBoxClick(i); });
    }
    // "New Date:" and "New Time:": each picker enabled while its box is ticked, and one of the
    // two boxes always on.
    connect(ui_.chkDateDate, &QCheckBox::stateChanged, this,
            [this] { dateBoxClick(ui_.chkDateDate, ui_.chkDateTime, ui_.dtDate); });
    connect(ui_.chkDateTime, &QCheckBox::stateChanged, this,
            [this] { dateBoxClick(ui_.chkDateTime, ui_.chkDateDate, ui_.dtTime); });
}

// Inputs that choose their frame's option when used.
void OptionPanels::connectChoosingInputs() {
    const auto choosesOn = [this](QCheckBox* box, QRadioButton* option) {
        connect(box, &QCheckBox::stateChanged, this, [this, option] { choose(option); });
    };
    for (QCheckBox* box : {ui_.chkDateCreated, ui_.chkDateAccessed, ui_.chkDateModified}) {
        choosesOn(box, ui_.optAttrib_Date);
    }
    for (QCheckBox* box :
         {ui_.chkFileDetect_KeepExt, ui_.chkFileDetect_TryText, ui_.chkFileDetect_TryMp3}) {
        choosesOn(box, ui_.chkFormatTab_Detect);
    }
    choosesOn(ui_.chkFormatAllMustBeAvailable, ui_.chkFormatTab_Format);
    // What a person types into an input, or a button of it they press, chooses its option;
    // the focus passing by does not (focusGained).
    for (const FocusRule& rule : kFocusRules) {
        connect(ui_.*rule.box, &QLineEdit::textEdited, this,
                [this, option = ui_.*rule.option] { choose(option); });
    }
    const struct {
        QAbstractButton* input;
        QRadioButton* option;
    } buttons[] = {
        {ui_.chkEnumAutoZeros, ui_.chkEnumTab_Enum},
        {ui_.optAddBeginning, ui_.optAdd},
        {ui_.optAddEnding, ui_.optAdd},
        {ui_.optCropBeginning, ui_.optCrop},
        {ui_.optCropEnding, ui_.optCrop},
        {ui_.chkCaseSensitive, ui_.optReplaceSingle},
        {ui_.chkReplaceMode, ui_.optReplaceSingle},
    };
    for (const auto& button : buttons) {
        connect(button.input, &QAbstractButton::clicked, this,
                [this, option = button.option] { choose(option); });
    }
    connect(ui_.dtDate, &QDateEdit::dateChanged, this, [this] { choose(ui_.optAttrib_Date); });
    connect(ui_.dtTime, &QTimeEdit::timeChanged, this, [this] { choose(ui_.optAttrib_Date); });
    connect(ui_.cmdGetCurrentDate, &QAbstractButton::clicked, this, [this] {
        choose(ui_.optAttrib_Date);
        ui_.dtDate->setDate(QDate::currentDate());
        if (enabledSetting(ui_.dtDate)) {
            ui_.dtDate->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(ui_.cmdGetCurrentTime, &QAbstractButton::clicked, this, [this] {
        choose(ui_.optAttrib_Date);
        ui_.dtTime->setTime(QTime::currentTime());
        if (enabledSetting(ui_.dtTime)) {
            ui_.dtTime->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Options that decide which items and which part of a name take part, and the boxes that
// force or disable each other.
void OptionPanels::connectCouplings() {
    // Each option button of a pair runs its handler when it becomes the chosen one.
    const auto onChosen = [this](QRadioButton* option, void (OptionPanels::*handler)(bool),
                                 bool value) {
        connect(option, &QRadioButton::toggled, this, [this, handler, value](bool chosen) {
            if (chosen) {
                (this->*handler)(value);
            }
        });
    };
    onChosen(ui_.optAttrib_Attributes, &OptionPanels::attribOptionChosen, false);
    onChosen(ui_.optAttrib_Date, &OptionPanels::attribOptionChosen, true);
    onChosen(ui_.chkFormatTab_Format, &OptionPanels::formatOptionChosen, false);
    onChosen(ui_.chkFormatTab_Detect, &OptionPanels::formatOptionChosen, true);
    onChosen(ui_.chkEnumTab_Enum, &OptionPanels::enumOptionChosen, true);
    onChosen(ui_.chkEnumTab_Normalize, &OptionPanels::enumOptionChosen, false);
    connect(ui_.chkProcessFilename, &QCheckBox::stateChanged, this,
            [this] { processBoxClick(ui_.chkProcessFilename, ui_.chkProcessFileExt); });
    connect(ui_.chkProcessFileExt, &QCheckBox::stateChanged, this,
            [this] { processBoxClick(ui_.chkProcessFileExt, ui_.chkProcessFilename); });
    connect(ui_.chkEnumAutoZeros, &QCheckBox::stateChanged, this, [this] { autoZerosClick(); });
    connect(ui_.chkEnumResetBetweenDirs, &QCheckBox::stateChanged, this,
            [this] { resetBetweenDirsClick(); });
}

// The text boxes' rules and the inputs that watch their focus and keys.
void OptionPanels::connectTextRules() {
    // The pattern boxes choose their option on every change, also the loader's.
    connect(ui_.txtEnumFormat, &QLineEdit::textChanged, this,
            [this] { choose(ui_.chkEnumTab_Enum); });
    for (QLineEdit* box : {ui_.txtFormat, ui_.txtFormatParts}) {
        connect(box, &QLineEdit::textChanged, this, [this] { choose(ui_.chkFormatTab_Format); });
    }
    for (const NumberBoxRule& rule : modeNumberBoxes()) {
        QLineEdit* box = ui_.*rule.box;
        keepDigitsOnly(box, box->maxLength());
    }
    for (const FocusRule& rule : kFocusRules) {
        (ui_.*rule.box)->installEventFilter(this);
    }
    for (QWidget* input : std::initializer_list<QWidget*>{
             ui_.chkEnumAutoZeros, ui_.optAddBeginning, ui_.optAddEnding, ui_.optCropBeginning,
             ui_.optCropEnding, ui_.chkCaseSensitive, ui_.chkReplaceMode, ui_.txtMp3Format}) {
        input->installEventFilter(this);
    }
    for (QRadioButton* option : ui_.Case1()) {
        option->installEventFilter(this);
    }
    for (QRadioButton* option : ui_.Case2()) {
        option->installEventFilter(this);
    }

    for (QDateTimeEdit* picker : std::initializer_list<QDateTimeEdit*>{ui_.dtDate, ui_.dtTime}) {
        picker->installEventFilter(this);
        if (auto* text = picker->findChild<QLineEdit*>()) {
            text->installEventFilter(this);
        }
    }
}

// "Add current replace settings to batch replace list" and the token pickers, whose chosen
// entry's token goes into the box at its caret.
void OptionPanels::connectTokenPickers() {
    connect(ui_.cmdReplaceAdd, &QAbstractButton::clicked, this, [this] { cmdReplaceAddClick(); });
    const auto connectPicker = [this](QComboBox* picker, QLineEdit* box) {
        connect(picker, &QComboBox::activated, this,
                [this, picker, box] { pickToken(picker, box); });
    };
#define QUENZA_TOKEN_PICKER(picker, box, entries) connectPicker(ui_.picker, ui_.box);
    QUENZA_TOKEN_PICKERS(QUENZA_TOKEN_PICKER)
#undef QUENZA_TOKEN_PICKER
}

void OptionPanels::cmdReplaceAddClick() {
    const QString find = ui_.txtFind->text();
    if (find.isEmpty()) {
        return;
    }
    const QString replace = ui_.txtReplace->text();
    // An item replace.txt cannot hold would work until the next start and then be gone.
    if (!settings::batchItemStorable(find, replace)) {
        platform::messages().showMessage(batchItemNotStorableText(), state_.appName,
                                         platform::MessageIcon::Exclamation,
                                         platform::MessageButtons::Ok);
        return;
    }
    engine::BatchReplaceItem item;
    item.find = find;
    item.replace = replace;
    // The list holds 0 or 1; a grayed box counts as ticked, as it does for the single replace.
    item.caseSensitive = vbValue(ui_.chkCaseSensitive) != 0 ? 1 : 0;
    item.swapMode = vbValue(ui_.chkReplaceMode) != 0 ? 1 : 0;
    item.start = batchItemNumber(numberBoxText(ui_, ui_.txtReplaceStart));
    item.count = batchItemNumber(numberBoxText(ui_, ui_.txtReplaceCount));
    QList<engine::BatchReplaceItem>& list = lists_.batchReplaceList;
    list.append(item);
    ui_.lblBatchReplace->setText(settings::batchReplaceCaption(static_cast<int>(list.size())));
    state_.previewPending = true;
}

void OptionPanels::attributeBoxClick(int index) {
    QCheckBox* const boxes[] = {ui_.chkR, ui_.chkH, ui_.chkS, ui_.chkA};
    QCheckBox* box = boxes[index];
    choose(ui_.optAttrib_Attributes);
    // A box that was ticked goes on to grayed; setting it runs this handler once more.
    if (storedAttributes_[static_cast<std::size_t>(index)] == 1) {
        setVbValue(box, 2);
    }
    storedAttributes_[static_cast<std::size_t>(index)] = vbValue(box);
    emit optionsChanged();
}

void OptionPanels::dateBoxClick(QCheckBox* box, QCheckBox* partner, QWidget* picker) {
    choose(ui_.optAttrib_Date);
    emit optionsChanged();
    if (vbValue(box) != 0) {
        picker->setEnabled(true);
        return;
    }
    if (vbValue(partner) == 0) {
        setVbValue(partner, 1);
    }
    picker->setEnabled(false);
}

void OptionPanels::processBoxClick(QCheckBox* box, QCheckBox* partner) {
    if (vbValue(box) == 0) {
        setVbValue(partner, 1);
    }
    emit optionsChanged();
}

void OptionPanels::autoZerosClick() {
    QLineEdit* zeros = ui_.txtEnumZeros;
    const bool automatic = vbValue(ui_.chkEnumAutoZeros) == 1;
    zeros->setEnabled(!automatic);
    // Greyed like a button's face while the width is automatic, white again when typed.
    drawRoleAs(zeros, QPalette::Base, automatic ? QPalette::Button : QPalette::Base);
    emit optionsChanged();
}

void OptionPanels::resetBetweenDirsClick() {
    if (vbValue(ui_.chkEnumResetBetweenDirs) == 1) {
        setVbValue(ui_.chkEnumAutoZeros, 0);
        ui_.chkEnumAutoZeros->setEnabled(false);
    } else {
        ui_.chkEnumAutoZeros->setEnabled(true);
    }
    emit optionsChanged();
}

void OptionPanels::takeFilesOnly() {
    // The loader restores the options of every tab, whatever tab is shown: forcing the boxes
    // then (or disabling "Directories", which makes "Files" keep itself ticked) would override
    // the include choice saved with the tab that is shown, and a run of that tab would rename
    // what the user left out. The first activation applies the tab shown, and with it this
    // forcing where it belongs.
    if (!state_.windowReady) {
        return;
    }
    ui_.chkDirs->setEnabled(false);
    setVbValue(ui_.chkFiles, 1);
    setVbValue(ui_.chkDirs, 0);
}

void OptionPanels::attribOptionChosen(bool dates) {
    WindowState& state = state_;
    if (dates) {
        state.dirsAllowed = false;
        takeFilesOnly();
    } else {
        state.dirsAllowed = true;
        if (state.fileMode == Source::Directory) {
            ui_.chkDirs->setEnabled(true);
        }
    }
    emit optionsChanged();
}

void OptionPanels::formatOptionChosen(bool detect) {
    WindowState& state = state_;
    if (detect) {
        state.dirsAllowed = false;
        takeFilesOnly();
    } else {
        if (state.fileMode == Source::Directory) {
            ui_.chkDirs->setEnabled(true);
        }
        state.dirsAllowed = true;
    }
    ui_.chkProcessFilename->setEnabled(!detect);
    ui_.chkProcessFileExt->setEnabled(!detect);
    emit optionsChanged();
}

void OptionPanels::enumOptionChosen(bool numbering) {
    ui_.chkProcessFilename->setEnabled(!numbering);
    ui_.chkProcessFileExt->setEnabled(!numbering);
    emit optionsChanged();
}

void OptionPanels::pickToken(QComboBox* picker, QLineEdit* box) {
    const QString entry = picker->currentText();
    const qsizetype start = entry.lastIndexOf(u'<');
    const QString token = start < 0 ? QString() : entry.mid(start);
    // The token also goes to the clipboard, as users of the pickers know it; it is put into
    // the box directly, so it cannot land in whatever control holds the focus by then.
    QApplication::clipboard()->setText(token);
    box->setFocus(Qt::OtherFocusReason);
    // A box at its length limit would take only the first characters of the token, and a
    // broken token ("<NA") is literal text in every new name: the token goes in whole or not.
    const qsizetype room = box->maxLength() - box->text().size() + box->selectedText().size();
    if (token.size() > room) {
        QApplication::beep();
        return;
    }
    box->insert(token);
}

void OptionPanels::focusAwayFromHiddenPanel(QWidget* Controls::*frame) {
    const ModeTab* tab = modeTab(ui_.TabStrip->currentKey());
    if (tab && tab->frame == frame) {
        return;
    }
    if (enabledSetting(ui_.cmdExecute)) {
        ui_.cmdExecute->setFocus(Qt::OtherFocusReason);
    } else {
        ui_.cmdAbout->setFocus(Qt::OtherFocusReason);
    }
}

void OptionPanels::focusGained(QObject* watched, Qt::FocusReason reason) {
    // Focus that passes by on the way through a panel (Tab, Shift+Tab) or comes back with the
    // window chooses nothing; a click, a mnemonic or the program's own move to an input is a
    // choice, and so is typing into it or choosing its option button (connectChoosingInputs).
    const bool chooses = reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
                         reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    const auto chooseIf = [this, chooses](QRadioButton* option) {
        if (chooses) {
            choose(option);
        }
    };
    for (const FocusRule& rule : kFocusRules) {
        QLineEdit* box = ui_.*rule.box;
        if (box != watched) {
            continue;
        }
        chooseIf(ui_.*rule.option);
        if (box == ui_.txtFind) {
            focusAwayFromHiddenPanel(&Controls::frmFindReplace);
        }
        if (!rule.selectAll) {
            // The pattern box keeps its caret, also when the focus comes by the Tab key,
            // where the box would select its whole text.
            const int caret = box->cursorPosition();
            QMetaObject::invokeMethod(
                box,
                [box, caret] {
                    if (box->hasFocus() && box->hasSelectedText()) {
                        box->setCursorPosition(caret);
                    }
                },
                Qt::QueuedConnection);
        } else {
            selectAllOnFocus(box);
        }
        return;
    }
    if (watched == ui_.chkEnumAutoZeros) {
        chooseIf(ui_.chkEnumTab_Enum);
    } else if (watched == ui_.optAddBeginning || watched == ui_.optAddEnding) {
        chooseIf(ui_.optAdd);
    } else if (watched == ui_.optCropBeginning || watched == ui_.optCropEnding) {
        chooseIf(ui_.optCrop);
    } else if (watched == ui_.chkCaseSensitive || watched == ui_.chkReplaceMode) {
        chooseIf(ui_.optReplaceSingle);
    } else if (isOneOf(ui_.Case1(), watched) || isOneOf(ui_.Case2(), watched)) {
        focusAwayFromHiddenPanel(&Controls::frmConvertCase);
    }
}

bool OptionPanels::mp3FormatKey(int key) {
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !enabledSetting(ui_.cmdExecute)) {
        return false;
    }
    // The first Enter moves to "Rename!"; a second one presses it.
    ui_.cmdExecute->setFocus(Qt::OtherFocusReason);
    return true;
}

void OptionPanels::repairOnLeaving(QLineEdit* box) {
    for (const NumberBoxRule& rule : modeNumberBoxes()) {
        if (ui_.*rule.box != box) {
            continue;
        }
        const QString repaired = repairedText(box->text(), rule);
        if (repaired != box->text()) {
            box->setText(repaired);
            emit optionsChanged();
        }
        return;
    }
}

bool OptionPanels::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            focusGained(watched, static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (auto* box = qobject_cast<QLineEdit*>(watched); box && leavesForGood(event)) {
                leaveKeepingTheClick(event, [this, box] { repairOnLeaving(box); });
            }
            break;
        case QEvent::KeyPress:
            if (watched == ui_.txtMp3Format &&
                mp3FormatKey(static_cast<QKeyEvent*>(event)->key())) {
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mainwindow
