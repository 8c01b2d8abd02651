#include "mainwindow/dialogs/settings/settingsdialog.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <utility>

#include "mainwindow/controls/controltable.h"
#include "mainwindow/controls/numberbox.h"
#include "mainwindow/dialogs/settings/batchreplaceeditor.h"
#include "mainwindow/dialogs/settings/exceptionseditor.h"
#include "mainwindow/widgets/tabstrip.h"
#include "mainwindow/widgets/toolicons.h"
#include "mainwindow/widgets/widgetvalues.h"
#include "platform/text/numberrules.h"
#include "platform/widgets/listview/listview.h"

namespace mainwindow {

namespace {

// The client area, twips.
constexpr int kSettingsWidth = 4965;
constexpr int kSettingsHeight = 5130;
// A control that grows to fit its caption stops at the edge of its frame, this wide.
constexpr int kFrameBorderPixels = 2;

using Input = SettingsInput;

// One row of settingscontrols.def: name, kind, frame, caption, place in twips inside the frame,
// tooltip and the most characters of a text box; the row's frame and its typed pointer among
// the dialog's controls.
struct InputDef {
    const char* name;
    Input kind;
    const char* frame;
    const char* caption;
    int left, top, width, height;
    const char* tip;
    int maxLength;
    QWidget* (*container)(const SettingsControls&);
    void (*keep)(SettingsControls&, QWidget*);
};

// clang-format off
const InputDef kSettingsControls[] = {
#define QUENZA_SETTINGS_CONTROL(name, kind, frame, caption, left, top, width, height, tip, max) \
    {#name, Input::kind, #frame, caption, left, top, width, height, tip, max,                 \
     [](const SettingsControls& c) -> QWidget* { return c.frame; },                           \
     [](SettingsControls& c, QWidget* w) {                                                    \
         c.name = static_cast<SettingsWidget<Input::kind>::type*>(w);                         \
     }},
#include "mainwindow/dialogs/settings/settingscontrols.def"
};
// clang-format on

struct SettingsTab {
    const char* caption;
    const char* key;
    std::initializer_list<QGroupBox * SettingsControls::*> frames;
};

const SettingsTab kSettingsTabs[] = {
    {"General",
     "general",
     {&SettingsControls::frmShell, &SettingsControls::frmSecurity, &SettingsControls::frmStartup,
      &SettingsControls::frmGeneralMisc}},
    {"Interface",
     "interface",
     {&SettingsControls::frmMisc, &SettingsControls::frmTreeview, &SettingsControls::frmListview}},
    {"Icons && Thumbnails",
     "interface2",
     {&SettingsControls::frmThumbs, &SettingsControls::frmSysIcons}},
    {"File System", "listing", {&SettingsControls::frmPattern, &SettingsControls::frmInclude}},
    {"Exceptions", "exceptions", {&SettingsControls::frmExceptions}},
    {"Batch Replace", "batchreplace", {&SettingsControls::frmBatchReplace}},
};

// Whether Tab stops at a control of this kind.
bool takesFocus(Input kind) {
    return kind != Input::Frame && kind != Input::Label;
}

// A check box whose caption wraps onto more lines, the box centred beside it; a click anywhere
// on it toggles it.
class WrapCheckBox : public AreaCheckBox {
public:
    using AreaCheckBox::AreaCheckBox;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, width, 1000);
        const QRect text = fontMetrics().boundingRect(textArea(option), textFlags(), this->text());
        const QRect indicator =
            style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        return std::max(text.height(), indicator.height()) + 2;
    }
    QSize sizeHint() const override {
        const QSize single = QCheckBox::sizeHint();
        return {single.width(), heightForWidth(width())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton indicator = option;
        indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
        const QRect area = textArea(option);
        painter.drawItemText(area, textFlags(), option.palette, isEnabled(), text(),
                             QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect =
                fontMetrics().boundingRect(area, textFlags(), text()).adjusted(-1, 0, 1, 0);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    static int textFlags() {
        return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    }
    QRect textArea(const QStyleOptionButton& option) const {
        return style()
            ->subElementRect(QStyle::SE_CheckBoxContents, &option, this)
            .adjusted(2, 0, 0, 0);
    }
};

// A setting as a check box shows it: 0, 1 and 2 (grayed) as they are, any other non-zero
// value ticked.
int boxValue(int setting) {
    return setting >= 0 && setting <= 2 ? setting : 1;
}
int boxValue(bool setting) {
    return setting ? 1 : 0;
}

// Whether a check box's caption, drawn where the style puts it, ends within `room` pixels.
bool fitsOnOneLine(const QCheckBox* box, int room) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.rect = QRect(0, 0, room, box->sizeHint().height());
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return contents.left() + box->fontMetrics().horizontalAdvance(labelCaption(box->text())) <=
           room;
}

// Makes room for what a control shows with the fonts at hand: wider up to its frame's edge,
// and taller about its middle, so that no caption is cut.
void fitToContent(QWidget* widget) {
    QRect place = widget->geometry();
    const QWidget* container = widget->parentWidget();
    const int room = container->width() - place.left() - kFrameBorderPixels;
    int needed = widget->sizeHint().height();
    if (qobject_cast<QCheckBox*>(widget)) {
        place.setWidth(
            std::clamp(widget->sizeHint().width(), place.width(), std::max(room, place.width())));
    }
    if (widget->hasHeightForWidth()) {
        needed = widget->heightForWidth(place.width());
    }
    if (needed > place.height()) {
        const int grow = needed - place.height();
        place.adjust(0, -(grow / 2), 0, grow - grow / 2);
    }
    widget->setGeometry(place);
}

// The widget of one row of the table, of its kind, in `parent`; `enterWatcher` sees the size
// boxes' keys.
QWidget* newInput(const InputDef& def, QWidget* parent, QObject* enterWatcher) {
    const QString caption = QString::fromUtf8(def.caption);
    switch (def.kind) {
        case Input::Frame:
            return new QGroupBox(caption, parent);
        case Input::CheckBox: {
            // Captions laid out on two lines wrap, and so does one that the fonts at hand make
            // too wide for its frame; the others stay on one line.
            auto* single = new AreaCheckBox(caption, parent);
            const int room = parent->width() - twipsToPixels(def.left) - kFrameBorderPixels;
            if (def.height > 300 || !fitsOnOneLine(single, room)) {
                delete single;
                return new WrapCheckBox(caption, parent);
            }
            return single;
        }
        case Input::Label: {
            auto* label = new QLabel(labelCaption(caption), parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(def.height > 300);
            return label;
        }
        case Input::TextBox: {
            auto* box = new QLineEdit(parent);
            box->setMaxLength(def.maxLength);
            // Digits only, whether typed, pasted or dropped.
            box->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
            box->installEventFilter(enterWatcher);
            return box;
        }
        case Input::Button:
            return new QPushButton(caption, parent);
        case Input::PictureButton: {
            auto* button = new QPushButton(parent);
            button->setIcon(drawnToolIcon(QString::fromUtf8(def.name)));
            button->setIconSize(QSize(16, 16));
            button->setAccessibleName(QString::fromUtf8(def.tip));
            return button;
        }
        case Input::List: {
            auto* list = new QListWidget(parent);
            list->setSortingEnabled(false);
            return list;
        }
        case Input::ListView:
            return new platform::ListView(parent);
    }
    return nullptr;  // every kind has its case above
}

// What a screen reader calls the parts without a caption of their own: the tab strip after
// what it holds, the two lists after the tab and the frame they stand in.
void nameForAssistiveTechnology(const FrmSettings& dialog) {
    dialog.tabStrip()->setAccessibleName(QStringLiteral("Settings pages"));
    dialog.ui().lstExceptions->setAccessibleName(QStringLiteral("Exceptions"));
    dialog.ui().lwBatchReplace->setListName(QStringLiteral("Batch Replace List"));
}

}  // namespace

QString repairedThumbSize(const QString& text) {
    static const NumberBoxRule kThumbSizeRule{nullptr, "64", kThumbMinimum, false, kThumbMaximum};
    return repairedText(text, kThumbSizeRule);
}

int thumbSize(const QString& text) {
    return static_cast<int>(
        platform::boxNumber(repairedThumbSize(text), kThumbMinimum, kThumbMaximum));
}

FrmSettings::FrmSettings(SettingsDialogParts parts)
    : QDialog(&parts.owner, Qt::Dialog | Qt::CustomizeWindowHint |
                                Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint),
      parts_(std::move(parts)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Quenza Renamer Settings"));
    setFont(parts_.owner.font());
    setFixedSize(twipsToPixels(kSettingsWidth), twipsToPixels(kSettingsHeight));
    build();
    nameForAssistiveTechnology(*this);
    load();
}

FrmSettings::~FrmSettings() = default;

// The tab strip first and the inputs in the order of their table: Qt lists them to assistive
// technology in the order they were made, and Tab walks the order set after them.
void FrmSettings::build() {
    buildTabStrip();
    buildInputs();
    nameSizeBoxes();
    connectCommands();
    setFocusOrder();
    handEnterToTheDialog();
}

void FrmSettings::buildTabStrip() {
    tabStrip_ = new TabStrip(this);
    tabStrip_->setObjectName(QStringLiteral("TabStrip"));
    tabStrip_->setGeometry(twipsRect(105, 105, 4725, 4425));
    for (const SettingsTab& tab : kSettingsTabs) {
        tabStrip_->addKeyedTab(QString::fromUtf8(tab.caption), QString::fromUtf8(tab.key));
    }
    controls_.insert(tabStrip_->objectName(), tabStrip_);
}

void FrmSettings::buildInputs() {
    ui_.frmSettings = this;
    for (const InputDef& def : kSettingsControls) {
        QWidget* parent = def.container(ui_);
        Q_ASSERT_X(parent, "FrmSettings::buildInputs", def.name);
        QWidget* widget = newInput(def, parent, this);
        def.keep(ui_, widget);
        widget->setObjectName(QString::fromUtf8(def.name));
        widget->setGeometry(twipsRect(def.left, def.top, def.width, def.height));
        if (def.tip[0] != '\0') {
            widget->setToolTip(QString::fromUtf8(def.tip));
        }
        if (def.kind == Input::CheckBox || def.kind == Input::Label) {
            fitToContent(widget);
        }
        controls_.insert(widget->objectName(), widget);
    }
}

// A size box reads as the label on its line, not as the frame around both boxes; the labels
// run on underneath the boxes.
void FrmSettings::nameSizeBoxes() {
    for (const InputDef& box : kSettingsControls) {
        if (box.kind != Input::TextBox) {
            continue;
        }
        for (const InputDef& label : kSettingsControls) {
            if (label.kind == Input::Label && qstrcmp(label.frame, box.frame) == 0 &&
                label.left < box.left && label.top < box.top + box.height &&
                label.top + label.height > box.top) {
                QWidget* input = controls_.value(QString::fromUtf8(box.name));
                input->setAccessibleName(labelCaption(QString::fromUtf8(label.caption)).trimmed());
                control<QLabel>(QString::fromUtf8(label.name))->setBuddy(input);
            }
        }
    }
}

// "Ok", "Cancel" and the tabs; the two list editors connect their own buttons.
void FrmSettings::connectCommands() {
    ui_.cmdOK->setDefault(true);
    connect(ui_.cmdOK, &QPushButton::clicked, this, &FrmSettings::cmdOKClick);
    connect(ui_.cmdCancel, &QPushButton::clicked, this, &FrmSettings::reject);
    connect(tabStrip_, &QTabBar::currentChanged, this, &FrmSettings::tabStripClick);

    exceptions_ = new ExceptionsEditor(ui_.lstExceptions, ui_.cmdExceptionsAdd,
                                       ui_.cmdExceptionsEdit, ui_.cmdExceptionsDel, this);
    batchReplace_ = new BatchReplaceEditor(
        {ui_.lwBatchReplace, ui_.cmdBatchReplaceAdd, ui_.cmdBatchReplaceEdit,
         ui_.cmdBatchReplaceDelete, ui_.cmdBatchReplaceUp, ui_.cmdBatchReplaceDown},
        this);
}

// Enter presses "Ok" from every control. A key the focused control leaves alone does not
// always travel on to the dialog (a frame in between ends it when the key comes from the
// screen), so the controls hand Enter over themselves; a button presses itself.
void FrmSettings::handEnterToTheDialog() {
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!qobject_cast<QPushButton*>(child)) {
            child->installEventFilter(this);
        }
    }
}

// "Ok", "Cancel" and the tab strip, then the inputs of the frames in the order of their table;
// those of hidden frames are passed over by themselves.
void FrmSettings::setFocusOrder() {
    QWidget* previous = ui_.cmdOK;
    for (QWidget* next : {static_cast<QWidget*>(ui_.cmdCancel), static_cast<QWidget*>(tabStrip_)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (const InputDef& def : kSettingsControls) {
        if (takesFocus(def.kind) && def.container(ui_) != this) {
            QWidget* next = controls_.value(QString::fromUtf8(def.name));
            setTabOrder(previous, next);
            previous = next;
        }
    }
}

// ---- Load ----

void FrmSettings::load() {
    const settings::ProgramSettings& s = parts_.settings;

    const int index = parts_.rememberedTab;
    tabStrip_->setCurrentIndex(index >= 1 && index <= tabStrip_->count() ? index - 1 : 0);
    tabStripClick();

#define QUENZA_SETTINGS_BOX(name, frame, caption, left, top, width, height, setting, effect) \
    setVbValue(ui_.name, boxValue(s.setting));
#include "mainwindow/dialogs/settings/settingscontrols.def"
    ui_.txtThumbWidth->setText(QString::number(s.thumbsWidth));
    ui_.txtThumbHeight->setText(QString::number(s.thumbsHeight));

    exceptions_->load(parts_.lists.exceptionsList);
    chkUseSysIconsClick();
    connect(ui_.chkUseSysIcons, &QCheckBox::stateChanged, this, &FrmSettings::chkUseSysIconsClick);
    place();
    batchReplace_->load(parts_.lists.batchReplaceList);
}

void FrmSettings::place() {
    const settings::ProgramSettings& s = parts_.settings;
    if (s.frmSettings_Top != 0) {
        move(twipsToPixels(s.frmSettings_Left), twipsToPixels(s.frmSettings_Top));
        return;
    }
    // Never placed yet: the middle of the main window's screen. The frame around the dialog
    // is known once it is shown, which centres it again.
    centred_ = true;
    centre();
}

void FrmSettings::centre() {
    const QScreen* screen = parts_.owner.screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size();
    move(area.left() + area.width() / 2 - size.width() / 2,
         area.top() + area.height() / 2 - size.height() / 2);
}

void FrmSettings::selectTab(const QString& key) {
    for (int i = 0; i < tabStrip_->count(); ++i) {
        if (tabStrip_->tabKey(i) == key) {
            tabStrip_->setCurrentIndex(i);
            return;
        }
    }
}

// ---- Handlers ----

void FrmSettings::tabStripClick() {
    for (const SettingsTab& tab : kSettingsTabs) {
        for (QGroupBox* SettingsControls::*frame : tab.frames) {
            (ui_.*frame)->setVisible(false);
        }
    }
    const QString key = tabStrip_->currentKey();
    for (const SettingsTab& tab : kSettingsTabs) {
        if (key == QLatin1String(tab.key)) {
            for (QGroupBox* SettingsControls::*frame : tab.frames) {
                (ui_.*frame)->setVisible(true);
            }
        }
    }
}

void FrmSettings::chkUseSysIconsClick() {
    const bool enabled = vbValue(ui_.chkUseSysIcons) == 1;
    for (QWidget* input :
         std::initializer_list<QWidget*>{ui_.chkCache, ui_.txtThumbWidth, ui_.txtThumbHeight,
                                         ui_.chkThumbAspect, ui_.chkThumbBorder}) {
        input->setEnabled(enabled);
    }
}

SettingsInputs FrmSettings::inputs() const {
    SettingsInputs in;
#define QUENZA_SETTINGS_BOX(name, ...) in.name = vbValue(ui_.name);
#include "mainwindow/dialogs/settings/settingscontrols.def"
    // Enter presses "Ok" while a size box still has the focus, before its repair on leaving:
    // the numbers are taken as that repair would leave them.
    in.thumbWidth = thumbSize(ui_.txtThumbWidth->text());
    in.thumbHeight = thumbSize(ui_.txtThumbHeight->text());
    in.exceptions = exceptions_->items();
    in.batchReplace = batchReplace_->items();
    return in;
}

void FrmSettings::cmdOKClick() {
    if (applying_) {
        return;
    }
    applying_ = true;
    parts_.apply(inputs());
    applying_ = false;
    accept();
}

// ---- Closing ----

void FrmSettings::done(int result) {
    // The folder read of "Ok" yields to the event loop; Escape or the close box meanwhile
    // would leave half of it applied.
    if (applying_) {
        return;
    }
    // The place is kept in 16-bit twips; one beyond them is forgotten, so the next opening
    // centres the dialog instead of putting it where it cannot be stored.
    const long long top = static_cast<long long>(y()) * kTwipsPerPixel;
    const long long left = static_cast<long long>(x()) * kTwipsPerPixel;
    const auto fits = [](long long twips) { return twips >= -32768 && twips <= 32767; };
    settings::ProgramSettings& s = parts_.settings;
    const bool storable = fits(top) && fits(left);
    s.frmSettings_Top = storable ? static_cast<qint16>(top) : qint16{0};
    s.frmSettings_Left = storable ? static_cast<qint16>(left) : qint16{0};
    parts_.rememberedTab = tabStrip_->currentIndex() + 1;
    QDialog::done(result);
}

void FrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) {
        centred_ = false;
        centre();
    }
    ui_.cmdOK->setFocus(Qt::OtherFocusReason);
}

bool FrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            if (ui_.cmdOK->isEnabled()) {
                ui_.cmdOK->click();
            }
            return true;
        }
    }
    if (auto* sizeBoxWatched = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            selectAllOnFocus(sizeBoxWatched);
        } else if (leavesForGood(event)) {
            const QString repaired = repairedThumbSize(sizeBoxWatched->text());
            if (repaired != sizeBoxWatched->text()) {
                sizeBoxWatched->setText(repaired);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void showSettingsDialog(SettingsDialogParts parts, const QString& tabKey) {
    FrmSettings dialog(std::move(parts));
    if (!tabKey.isEmpty()) {
        dialog.selectTab(tabKey);
    }
    dialog.exec();
}

}  // namespace mainwindow
