// Building the main window from the tables of controltable.h: the controls, the option groups,
// the frames whose caption line holds an option, the preview timer and the pop-up menus.
#include <QButtonGroup>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include "mainwindow/frmmain.h"
#include "mainwindow/modes/modetable.h"
#include "mainwindow/widgets/datebox.h"
#include "mainwindow/widgets/firstpaint.h"
#include "mainwindow/widgets/gaplabel.h"
#include "mainwindow/widgets/lineheight.h"
#include "mainwindow/widgets/toolicons.h"
#include "platform/widgets/accessibletree.h"
#include "platform/widgets/standardicon.h"

namespace mainwindow {

namespace {

constexpr int kPreviewIntervalMs = 100;
// Room between a control sitting on a label's gap and the text after the gap, in pixels.
constexpr int kGapMargin = 4;

// A button that shows a picture only. Enter presses it when it has the focus, as Space does and
// as it does the window's captioned buttons.
class PictureButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

// The date picker shows the locale's short date, with the whole year.
QString pickerDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return format;
}

// The inputs that no label names; what they hold says what they are.
QString unlabelledInputName(const char* input) {
    if (qstrcmp(input, "txtPath") == 0) {
        return QStringLiteral("Working directory");
    }
    if (qstrcmp(input, "txtPattern") == 0) {
        return QStringLiteral("Pattern Mask");
    }
    return {};
}

// What a screen reader calls the parts of the window that have no caption of their own: the
// group, lists and tab strips after what they hold, the lists after the tab they stand on. The
// visual assist buttons share one tooltip: each says which boxes it serves, as the eye sees
// from where it sits (the two of Single Replace by their boxes, Add's and Crop's by their
// frames).
struct PartName {
    const char* control;
    const char* name;
};
constexpr PartName kPartNames[] = {
    {"Frame8", "Include and Process"},
    {"TabStrip", "Modes"},
    {"modeFrames", "Mode options"},
    {"cmdReplaceGetString", "Open visual assist window for Look for..."},
    {"cmdReplaceGetPosition", "Open visual assist window for Start and Count..."},
    {"cmdAddGetPosition", "Open visual assist window for Add..."},
    {"cmdCropGetPosition", "Open visual assist window for Crop..."},
    {"TabStripFilemode", "File source"},
    {"lwDirectory", "Directory"},
    {"TreeView", "Directory"},
    {"lwDragDrop", "Free Select"},
    {"StatusBar", "Status"},
};

void nameWindowParts(FrmMain& window) {
    for (const PartName& part : kPartNames) {
        const QString name = QString::fromUtf8(part.name);
        if (auto* list = window.control<platform::ListView>(QString::fromUtf8(part.control))) {
            list->setListName(name);
        } else if (auto* widget = window.control<QWidget>(QString::fromUtf8(part.control))) {
            widget->setAccessibleName(name);
        }
    }
    // Pictures only decorate: the logo and the pictures beside the tips.
    for (const ControlDef& def : controlTable()) {
        if (def.kind == Kind::Picture) {
            platform::hideFromAssistiveTechnology(
                window.control<QWidget>(QString::fromUtf8(def.name)));
        }
    }
    // A caption with a gap for a box reads as the eye reads it, without the blanks.
    for (GapLabel* label : window.findChildren<GapLabel*>()) {
        label->setAccessibleName(label->text().simplified());
    }
}

// The time picker shows the locale's long time without its time-zone field.
QString pickerTimeFormat() {
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?\bt+\b\)?)"));
    return QLocale().timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

// A label of the table; one with a gap for a box draws its text around the gap.
QLabel* newLabel(const ControlDef& def, const QString& caption, QWidget* parent) {
    const QString shown = labelCaption(caption);
    QLabel* label =
        GapLabel::hasGap(shown) ? new GapLabel(shown, parent) : new QLabel(shown, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(def.height > 300);
    // A click on a label is the label's own, not the surrounding frame's.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

// A tab strip with its tabs: the mode tabs for the strip of modes, the others from the tab
// table.
TabStrip* newTabStrip(const QString& name, QWidget* parent) {
    auto* strip = new TabStrip(parent);
    if (name == QLatin1String("TabStrip")) {
        for (const ModeTab& tab : modeTabs()) {
            strip->addKeyedTab(QString::fromUtf8(tab.caption), QString::fromUtf8(tab.key));
        }
    }
    for (const TabDef& tab : tabTable()) {
        if (name == QLatin1String(tab.strip)) {
            strip->addKeyedTab(QString::fromUtf8(tab.caption), QString::fromUtf8(tab.key));
        }
    }
    return strip;
}

// A list of files with the base columns.
platform::ListView* newFileList(QWidget* parent) {
    auto* list = new platform::ListView(parent);
    // Renaming by editing a row's label is the manual rename command's alone.
    list->setLabelEdit(platform::ListView::LabelEdit::Manual);
    for (int column = 0; column < kBaseColumnCount; ++column) {
        const ColumnDef& columnDef = listColumns()[column];
        list->addColumn(QString::fromUtf8(columnDef.text), QString::fromUtf8(columnDef.key), 100);
    }
    return list;
}

// A picture for the logo above the options: the product name, drawn.
QPixmap logoPixmap(const QSize& size, const QString& name, const QPalette& palette) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, palette.color(QPalette::Highlight));
    gradient.setColorAt(1, palette.color(QPalette::Highlight).lighter(170));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
    QFont font;
    font.setPixelSize(size.height() / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::HighlightedText));
    painter.drawText(QRect(12, 0, size.width() - 24, size.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

}  // namespace

void FrmMain::registerControl(QObject* object) {
    controls_.insert(object->objectName(), object);
}

// Screen readers announce an input by its accessible name, which Qt otherwise takes from the
// frame around it: the Start, Find and Replace boxes would all be "Single Replace". Each input
// is named after the label beside it (left of it on its line, else just above it) and becomes
// that label's buddy; an icon-only button is named after its tooltip. A token picker reads as
// the label of the box it fills, its entry being its value. The parts without a caption are
// named after what they hold.
void FrmMain::nameInputsForAssistiveTechnology() {
    const std::span<const ControlDef> defs = controlTable();
    for (const ControlDef& input : defs) {
        const bool namedByLabel = input.kind == Kind::TextBox || input.kind == Kind::PathBox ||
                                  input.kind == Kind::DropDownList ||
                                  input.kind == Kind::DatePicker || input.kind == Kind::TimePicker;
        QWidget* widget = control<QWidget>(QString::fromUtf8(input.name));
        if (!widget) {
            continue;
        }
        if (input.kind == Kind::PictureButton && input.caption[0] == '\0' && input.tip[0] != '\0') {
            widget->setAccessibleName(QString::fromUtf8(input.tip));
            continue;
        }
        if (!namedByLabel) {
            continue;
        }
        const ControlDef* best = nullptr;
        int bestDistance = 0;
        for (const ControlDef& label : defs) {
            if (label.kind != Kind::Label || qstrcmp(label.container, input.container) != 0 ||
                label.caption[0] == '\0') {
                continue;
            }
            const int labelMiddle = label.top + label.height / 2;
            const bool onTheLine = labelMiddle >= input.top &&
                                   labelMiddle <= input.top + input.height &&
                                   label.left + label.width <= input.left + 60;
            const bool above = label.top + label.height <= input.top + 30 &&
                               input.top - (label.top + label.height) <= 300 &&
                               label.left < input.left + input.width &&
                               label.left + label.width > input.left;
            if (!onTheLine && !above) {
                continue;
            }
            const int distance = onTheLine ? input.left - (label.left + label.width)
                                           : input.top - (label.top + label.height) + 10000;
            if (!best || distance < bestDistance) {
                best = &label;
                bestDistance = distance;
            }
        }
        if (!best) {
            // A label whose gap holds the box ("Zero Padding: [3] Digits") reads as a whole.
            for (const ControlDef& label : defs) {
                if (label.kind == Kind::Label && qstrcmp(label.container, input.container) == 0 &&
                    label.left < input.left && label.left + label.width > input.left &&
                    label.top < input.top + input.height && label.top + label.height > input.top) {
                    best = &label;
                    break;
                }
            }
        }
        if (!best) {
            // A picker whose check box on its line says what it sets ("New Date:").
            for (const ControlDef& box : defs) {
                const int middle = box.top + box.height / 2;
                if (box.kind == Kind::CheckBox && qstrcmp(box.container, input.container) == 0 &&
                    middle >= input.top && middle <= input.top + input.height &&
                    box.left + box.width <= input.left + 60) {
                    best = &box;
                }
            }
        }
        QString name;
        if (best) {
            name = labelCaption(QString::fromUtf8(best->caption)).simplified();
            if (auto* label =
                    qobject_cast<QLabel*>(control<QWidget>(QString::fromUtf8(best->name)))) {
                label->setBuddy(widget);
            }
        } else {
            name = unlabelledInputName(input.name);
        }
        if (name.isEmpty()) {
            // The only caption near it is that of its frame.
            if (const auto* frame = control<QGroupBox>(QString::fromUtf8(input.container))) {
                name = labelCaption(frame->title()).trimmed();
            }
        }
        if (!name.isEmpty()) {
            widget->setAccessibleName(name);
            if (auto* editable = qobject_cast<QComboBox*>(widget);
                editable && editable->lineEdit()) {
                editable->lineEdit()->setAccessibleName(name);
            }
        }
    }
    nameWindowParts(*this);
}

// The window is built in the order its parts depend on: the controls in the order of their
// table (which is also the order Tab walks and assistive technology lists them), the room
// after the labels' gaps once the controls on them stand, then the names, the logo, the
// option groups and the preview timer.
void FrmMain::buildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(client_);
    client_->installEventFilter(this);

    createTableControls();
    makeRoomAfterGaps();
    nameInputsForAssistiveTechnology();
    if (auto* logo = control<QLabel>(QStringLiteral("imgLogo"))) {
        setPixmapAtFirstPaint(logo,
                              [size = logo->size(), name = state_.appName, colours = palette()] {
                                  return logoPixmap(size, name, colours);
                              });
    }
    groupOptions();
    startPreviewTimer();
}

void FrmMain::createTableControls() {
    QHash<QString, QWidget*> containers;
    containers.insert(QString(), client_);
    QHash<QString, QStyle::StandardPixmap> pictures;
    for (const PictureDef& picture : pictureTable()) {
        pictures.insert(QString::fromUtf8(picture.control), picture.pixmap);
    }
    OneLineHeights lineHeights;
    for (const ControlDef& def : controlTable()) {
        QWidget* parent = containers.value(QString::fromUtf8(def.container));
        Q_ASSERT_X(parent, "FrmMain::createTableControls", def.name);
        QWidget* widget = createControl(def, parent);
        const auto picture = pictures.constFind(QString::fromUtf8(def.name));
        setUpControl(widget, def, picture == pictures.constEnd() ? nullptr : &*picture,
                     lineHeights);
        containers.insert(widget->objectName(), widget);
        registerControl(widget);
    }
}

QWidget* FrmMain::createControl(const ControlDef& def, QWidget* parent) {
    const QString caption = QString::fromUtf8(def.caption);
    switch (def.kind) {
        case Kind::Frame:
            return new QGroupBox(caption, parent);
        case Kind::Panel: {
            auto* panel = new QWidget;
            qobject_cast<QStackedWidget*>(parent)->addWidget(panel);
            return panel;
        }
        case Kind::ModeStack:
            return new QStackedWidget(parent);
        case Kind::Label:
            return newLabel(def, caption, parent);
        case Kind::Picture: {
            auto* picture = new QLabel(parent);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return picture;
        }
        case Kind::CheckBox: {
            // The grayed boxes are the attribute boxes, whose clicks never gray them.
            auto* box = (def.state & Grayed) ? new AttributeBox(caption, parent)
                                             : new AreaCheckBox(caption, parent);
            setVbValue(box, (def.state & Grayed) ? 2 : (def.state & Ticked) ? 1 : 0);
            return box;
        }
        case Kind::Option: {
            auto* option = new QRadioButton(caption, parent);
            option->setChecked((def.state & Selected) != 0);
            return option;
        }
        case Kind::TextBox: {
            auto* box = new QLineEdit(parent);
            if (def.maxLength > 0) {
                box->setMaxLength(def.maxLength);
            }
            box->setText(caption);
            return box;
        }
        case Kind::PathBox: {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setEditText(caption);
            return box;
        }
        case Kind::DropDownList: {
            auto* list = new QComboBox(parent);
            list->setFocusPolicy(Qt::TabFocus);
            return list;
        }
        case Kind::DatePicker: {
            auto* picker = new DateBox(QDate::currentDate(), parent);
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(pickerDateFormat());
            return picker;
        }
        case Kind::TimePicker: {
            auto* picker = new TimeBox(QTime::currentTime(), parent);
            picker->setDisplayFormat(pickerTimeFormat());
            return picker;
        }
        case Kind::PictureButton: {
            auto* button = new PictureButton(parent);
            button->setIconSize(QSize(16, 16));
            return button;
        }
        case Kind::Button: {
            auto* button = new QPushButton(caption, parent);
            // Enter presses the focused button, as Space does (Qt leaves that to dialogs): the
            // Mp3 pattern's Enter moves to "Rename!" so that a second Enter starts the run.
            button->setAutoDefault(true);
            return button;
        }
        case Kind::TabStrip:
            return newTabStrip(QString::fromUtf8(def.name), parent);
        case Kind::ListView:
            return newFileList(parent);
        case Kind::TreeView: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            // A double click opens the node's folder; it does not also fold the node.
            tree->setExpandsOnDoubleClick(false);
            return tree;
        }
        case Kind::StatusBar:
            return createStatusBar();
    }
    return nullptr;  // every kind has its case above
}

QStatusBar* FrmMain::createStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);
    for (const PanelDef& panel : statusPanels()) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusBar.") + QString::fromUtf8(panel.key));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label, panel.stretch);
        panels_.insert(QString::fromUtf8(panel.key), label);
    }
    return bar;
}

void FrmMain::setUpControl(QWidget* widget, const ControlDef& def,
                           const QStyle::StandardPixmap* picture, OneLineHeights& lineHeights) {
    const QString name = QString::fromUtf8(def.name);
    widget->setObjectName(name);
    if (def.kind != Kind::Panel && def.kind != Kind::StatusBar) {
        QRect place = twipsRect(def.left, def.top, def.width, def.height);
        // A label as high as its lines need in the window's font, so the descenders of its
        // last line are not cut; it keeps its place and grows downwards.
        if (def.kind == Kind::Label) {
            const int needed = def.height <= 300 ? lineHeights.of(*static_cast<QLabel*>(widget))
                                                 : widget->heightForWidth(place.width());
            place.setHeight(std::max(place.height(), needed));
        }
        widget->setGeometry(place);
    } else if (def.kind == Kind::StatusBar) {
        // The main window docks it along the bottom edge; its height is its own.
        widget->setFixedHeight(twipsToPixels(def.height));
    }
    if (def.tip[0] != '\0') {
        widget->setToolTip(QString::fromUtf8(def.tip));
    }
    if (picture) {
        QIcon icon = drawnToolIcon(name);
        if (icon.isNull()) {
            icon = platform::standardIcon(style(), *picture);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setIcon(icon);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            setPixmapAtFirstPaint(
                label, [icon, width = twipsToPixels(def.width),
                        height = twipsToPixels(def.height)] { return icon.pixmap(width, height); });
        }
    }
    if (def.state & Disabled) {
        widget->setEnabled(false);
    }
    if (def.state & Hidden) {
        widget->setVisible(false);
    }
}

// The text after a label's gap starts right of the controls that sit on the gap.
void FrmMain::makeRoomAfterGaps() {
    for (GapLabel* label : client_->findChildren<GapLabel*>()) {
        int gapEnd = 0;
        for (const QWidget* sibling :
             label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling != label && sibling->isVisibleTo(label->parentWidget()) &&
                sibling->geometry().intersects(label->geometry())) {
                gapEnd = std::max(gapEnd, sibling->geometry().right() + 1 - label->x());
            }
        }
        if (gapEnd > 0) {
            label->setGapEnd(gapEnd + kGapMargin);
        }
    }
}

// The option buttons of a group exclude each other; an option on a frame's caption line
// stands where the caption leaves room for it and reads as that caption.
void FrmMain::groupOptions() {
    for (const OptionGroupDef& def : optionGroups()) {
        auto* group = new QButtonGroup(this);
        group->setObjectName(QString::fromUtf8(def.name));
        group->setExclusive(true);
        int index = 0;
        for (const char* option : def.options) {
            group->addButton(control<QRadioButton>(QString::fromUtf8(option)), index++);
        }
    }
    for (const FrameOptionDef& def : frameOptions()) {
        auto* frame = control<QGroupBox>(QString::fromUtf8(def.frame));
        auto* option = control<QRadioButton>(QString::fromUtf8(def.option));
        frameOptions_.insert(frame, option);
        // The button has no caption of its own: it reads as the caption it sits on.
        option->setAccessibleName(labelCaption(frame->title()).trimmed());
        frame->installEventFilter(this);
        placeOnCaptionLine(option, frame);
    }
}

void FrmMain::startPreviewTimer() {
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("tmrPreview"));
    timer->setInterval(kPreviewIntervalMs);
    registerControl(timer);
    timer->start();
}

void FrmMain::placeOnCaptionLine(QWidget* option, const QGroupBox* frame) {
    // The frame's caption begins with blanks that leave room for its option button. Fonts
    // differ in the width of a blank and in where the style puts the caption, so the button
    // is centred on the blanks as they are drawn here rather than at a fixed position.
    QStyleOptionGroupBox box;
    box.initFrom(frame);
    box.text = frame->title();
    box.lineWidth = 1;
    box.midLineWidth = 0;
    box.textAlignment = frame->alignment();
    box.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        frame->style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, frame);
    const QString title = frame->title();
    qsizetype blankCount = 0;
    while (blankCount < title.size() && title.at(blankCount) == QLatin1Char(' ')) {
        ++blankCount;
    }
    const int blanks = frame->fontMetrics().horizontalAdvance(title.left(blankCount));
    const QSize size = option->sizeHint();
    const QPoint origin = frame->mapTo(option->parentWidget(), QPoint(0, 0));
    const int x = origin.x() + label.x() + std::max(0, (blanks - size.width()) / 2);
    const int y = origin.y() + label.center().y() - size.height() / 2 + 1;
    option->setGeometry(x, y, size.width(), size.height());
    option->raise();
}

void FrmMain::buildMenus() {
    const std::span<const MenuDef> menus = menuTable();
    QMenu* open[3] = {};
    for (size_t i = 0; i < menus.size(); ++i) {
        const MenuDef& def = menus[i];
        const QString name = QString::fromUtf8(def.name);
        const QString caption = QString::fromUtf8(def.caption);
        if (def.depth == 0) {
            auto* menu = new QMenu(caption, this);
            menu->setObjectName(name);
            // A pop-up is a window of its own and takes the desktop's font, not the window's.
            menu->setFont(font());
            registerControl(menu);
            open[0] = menu;
            continue;
        }
        QMenu* parent = open[def.depth - 1];
        const bool hasChildren = i + 1 < menus.size() && menus[i + 1].depth > def.depth;
        // An entry the menu never shows is kept as the program's action but left out of the
        // menu, where a screen reader would still find it.
        if (caption == QLatin1String("-")) {
            auto* separator = new QAction(parent);
            separator->setSeparator(true);
            separator->setObjectName(name);
            separator->setVisible(def.visible);
            if (def.visible) {
                parent->addAction(separator);
            }
            registerControl(separator);
        } else if (hasChildren) {
            QMenu* submenu = parent->addMenu(caption);
            submenu->setObjectName(name);
            submenu->setFont(font());
            registerControl(submenu);
            open[def.depth] = submenu;
        } else {
            auto* action = new QAction(caption, parent);
            action->setObjectName(name);
            action->setVisible(def.visible);
            if (def.visible) {
                parent->addAction(action);
            }
            registerControl(action);
        }
    }
}

}  // namespace mainwindow
