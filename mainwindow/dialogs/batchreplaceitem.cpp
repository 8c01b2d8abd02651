/*
 * Builds the fixed-size modal dialog that adds a batch replace row or edits one, and holds the
 * shared rules for such rows. The constructor builds every control at design positions in twips,
 * wires both text boxes to txtFindChange, fills the inputs when editing, and centres the dialog.
 * OK is enabled only while "Look for..." has text and settings::batchItemStorable accepts both
 * texts. The Start and Count boxes take only digits and are repaired by kNumberRule when focus
 * leaves them for good and again when OK is clicked. cells() then reads the row back in Cell
 * order.
 */
#include "mainwindow/dialogs/batchreplaceitem.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "mainwindow/controls/controltable.h"
#include "mainwindow/controls/numberbox.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/text/numberrules.h"
#include "settings/external/textlists.h"

namespace mainwindow {

namespace {

// Client area in twips, the unit of every design rectangle below; twipsToPixels converts it when
// the size is fixed.
constexpr int kClientWidth = 4455;
constexpr int kClientHeight = 2205;
// Three digits are enough for kLargestNumber, 999, the largest value an item keeps.
constexpr int kMaxNumberLength = 3;
constexpr int kLargestNumber = 999;
// Pixels kept between a label and the box it names.
constexpr int kLabelGap = 2;

// Start and Count: an empty box is 0; the digits filter keeps them from going below it.
constexpr NumberBoxRule kNumberRule{nullptr, "0", 0, false, 0};

// A caption at its place, widened (and a label deepened) when the font needs more room than
// the design gave, so no caption is cut. `rightLimit` (>= 0) is where the next control
// starts: a widened caption then moves left instead of running under it.
void placeCaption(QWidget* caption, const QRect& twips, int rightLimit = -1) {
    // Converts the design rectangle to pixels. Its size only grows from here: the caption's
    // sizeHint can enlarge it but never shrink it.
    QRect place = twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    const QSize hint = caption->sizeHint();
    place.setWidth(std::max(place.width(), hint.width()));
    place.setHeight(std::max(place.height(), hint.height()));
    // Example: with rightLimit 200 and a widened caption whose right edge is 210, moveRight(199)
    // shifts it 11 pixels left and keeps its width.
    if (rightLimit >= 0 && place.right() >= rightLimit) {
        place.moveRight(rightLimit - 1);
    }
    caption->setGeometry(place);
}

}  // namespace

QString batchItemNotStorableText() {
    return QStringLiteral(
        "The batch replace list cannot keep this replacement: its texts may not hold \"/\" or "
        "a line break, and its find text may not start with \"#\".");
}

QString batchItemNeedsFindText() {
    return QStringLiteral("Type the text to look for in \"Look for...\" first.");
}

// repairedText turns an empty text into "0", and boxNumber keeps the result within
// 0..kLargestNumber, so the cast to qint16 cannot overflow.
qint16 batchItemNumber(const QString& text) {
    return static_cast<qint16>(
        platform::boxNumber(repairedText(text, kNumberRule), 0, kLargestNumber));
}

BatchReplaceItemDialog::BatchReplaceItemDialog(int editMode, const QStringList& cells,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmBatchReplaceAdd"));
    setModal(true);
    // A dialog does not take its owner's font by itself; it shows in the program's.
    if (parent) {
        setFont(parent->window()->font());
    }
    buildControls();

    connect(txtFind_, &QLineEdit::textChanged, this, &BatchReplaceItemDialog::txtFindChange);
    // The replace text is checked by the same rule: a "/" there breaks the list file too.
    connect(txtReplace_, &QLineEdit::textChanged, this, &BatchReplaceItemDialog::txtFindChange);
    connect(cmdOK_, &QPushButton::clicked, this, &BatchReplaceItemDialog::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // -1 means edit; any other value leaves the inputs as buildControls made them. cells.value
    // gives an empty string for a missing index, so a short list leaves its boxes empty and
    // unchecked.
    if (editMode == -1) {
        setWindowTitle(QStringLiteral("Edit Batch Replace Item"));
        const auto cell = [&cells](int index) { return cells.value(index); };
        txtFind_->setText(cell(Find));
        txtReplace_->setText(cell(Replace));
        // A check box is checked only when its cell is exactly "x", the mark cells() writes back.
        chkCaseSensitive_->setChecked(cell(Case) == QLatin1String("x"));
        chkReplaceMode_->setChecked(cell(Swap) == QLatin1String("x"));
        txtReplaceStart_->setText(cell(Start));
        txtReplaceCount_->setText(cell(Count));
    } else {
        setWindowTitle(QStringLiteral("Add Batch Replace Item"));
    }
    // In add mode no setText runs and no textChanged fires, so this call is what first disables OK
    // and sets its tooltip.
    txtFindChange();

    // rect() already has the fixed size here, so the dialog's centre lands on the centre of the
    // available screen area. With no screen the position is left as it is.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The window gives the focus to this box when it is shown.
    txtFind_->setFocus(Qt::OtherFocusReason);
}

void BatchReplaceItemDialog::buildControls() {
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));

    const auto textBox = [this](const char* name, const QString& text, const QRect& twips) {
        auto* box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        // Every text box reports to this dialog, so eventFilter sees focus changes for all four
        // boxes.
        box->installEventFilter(this);
        return box;
    };
    const auto label = [this](const char* name, const QString& text) {
        auto* shown = new QLabel(text, this);
        shown->setObjectName(QString::fromLatin1(name));
        return shown;
    };
    const auto checkBox = [this](const char* name, const QString& text, const QRect& twips) {
        auto* box = new AreaCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        placeCaption(box, twips);
        return box;
    };
    const auto button = [this](const char* name, const QString& text, const QRect& twips) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        return pushButton;
    };

    QLabel* findLabel = label("Label1", QStringLiteral("Look for..."));
    placeCaption(findLabel, {90, 75, 1335, 255});
    txtFind_ = textBox("txtFind", QString(), {90, 315, 3015, 285});
    QLabel* replaceLabel = label("Label2", QStringLiteral("... and replace with:"));
    placeCaption(replaceLabel, {90, 675, 1695, 255});
    txtReplace_ = textBox("txtReplace", QString(), {90, 915, 3015, 285});
    chkCaseSensitive_ =
        checkBox("chkCaseSensitive", QStringLiteral("Case Sensitive"), {210, 1395, 1455, 255});
    chkReplaceMode_ =
        checkBox("chkReplaceMode", QStringLiteral("Swap Mode"), {210, 1755, 1215, 255});
    txtReplaceStart_ = textBox("txtReplaceStart", QStringLiteral("0"), {2610, 1395, 495, 285});
    txtReplaceCount_ = textBox("txtReplaceCount", QStringLiteral("0"), {2610, 1755, 495, 285});
    QLabel* startLabel = label("Label30", QStringLiteral("Start:"));
    // The limit is the number box's left edge less the gap, so a widened Start or Count label
    // moves left and never covers its box.
    placeCaption(startLabel, {2070, 1425, 555, 255}, txtReplaceStart_->x() - kLabelGap);
    QLabel* countLabel = label("Label29", QStringLiteral("Count:"));
    placeCaption(countLabel, {2070, 1785, 585, 255}, txtReplaceCount_->x() - kLabelGap);
    // Assistive technology names each box after the label that reads for it.
    findLabel->setBuddy(txtFind_);
    replaceLabel->setBuddy(txtReplace_);
    startLabel->setBuddy(txtReplaceStart_);
    countLabel->setBuddy(txtReplaceCount_);
    for (QLineEdit* box : {txtReplaceStart_, txtReplaceCount_}) {
        keepDigitsOnly(box, kMaxNumberLength);
    }
    cmdOK_ = button("cmdOK", QStringLiteral("OK"), {3360, 120, 975, 375});
    // Makes Enter click OK, which runs cmdOKClick.
    cmdOK_->setDefault(true);
    cmdCancel_ = button("cmdCancel", QStringLiteral("Cancel"), {3360, 585, 975, 375});

    // Chains Tab through the pairs in this order: Cancel, OK, Start, Count, Swap Mode, then Look
    // for..., replace, Case Sensitive.
    QWidget* const focusOrder[] = {cmdCancel_,      cmdOK_,   txtReplaceStart_, txtReplaceCount_,
                                   chkReplaceMode_, txtFind_, txtReplace_,      chkCaseSensitive_};
    for (std::size_t i = 1; i < std::size(focusOrder); ++i) {
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    }
}

QStringList BatchReplaceItemDialog::cells() const {
    const auto mark = [](const QCheckBox* box) {
        return box->isChecked() ? QStringLiteral("x") : QString();
    };
    // The order must match the Cell enum, since the constructor reads the row back by those
    // indexes.
    return {txtFind_->text(),
            txtReplace_->text(),
            mark(chkCaseSensitive_),
            mark(chkReplaceMode_),
            repairedText(txtReplaceStart_->text(), kNumberRule),
            repairedText(txtReplaceCount_->text(), kNumberRule)};
}

void BatchReplaceItemDialog::txtFindChange() {
    const QString find = txtFind_->text();
    const bool storable = settings::batchItemStorable(find, txtReplace_->text());
    cmdOK_->setEnabled(!find.isEmpty() && storable);
    // A disabled "OK" says why: what is missing, or why the list cannot keep the item.
    if (find.isEmpty()) {
        cmdOK_->setToolTip(batchItemNeedsFindText());
    } else {
        cmdOK_->setToolTip(storable ? QString() : batchItemNotStorableText());
    }
}

void BatchReplaceItemDialog::cmdOKClick() {
    // Enter presses "OK" while a number box still has the focus, before its repair on leaving.
    repair(txtReplaceStart_);
    repair(txtReplaceCount_);
    // When OK is refused, the repaired numbers stay in their boxes and the dialog stays open.
    if (!cmdOK_->isEnabled()) {
        return;
    }
    accept();
}

void BatchReplaceItemDialog::repair(QLineEdit* box) {
    const QString repaired = repairedText(box->text(), kNumberRule);
    // Only a changed text is set, so a box that needs no repair keeps its cursor and selection.
    if (repaired != box->text()) {
        box->setText(repaired);
    }
}

bool BatchReplaceItemDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only line edits are handled here; any other watched object goes straight to the base filter.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        selectAllOnFocus(box);
    } else if ((box == txtReplaceStart_ || box == txtReplaceCount_) && leavesForGood(event)) {
        repair(box);
    }
    // The base result is returned in every case, so the boxes still receive every event they are
    // sent.
    return QDialog::eventFilter(watched, event);
}

}  // namespace mainwindow
