// The option panels' own behaviour: inputs that choose the option they belong to, boxes that
// enable, disable and force each other, the attribute boxes' three states, the text boxes'
// rules (digits only, repair of empty or out-of-range numbers on leaving, select all on
// entering) and the token pickers that insert a token at the caret.
#pragma once

#include <QObject>
#include <QString>

#include <array>

#include "engine/lists.h"
#include "mainwindow/controls/numberbox.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QRadioButton;

namespace mainwindow {

struct Controls;
struct WindowState;

class OptionPanels : public QObject {
    Q_OBJECT
public:
    // `lists` takes the Replace tab's additions to the batch list.
    OptionPanels(Controls& ui, WindowState& state, engine::TextLists& lists);

    // Wires every panel input; called before the settings are loaded, so the loader's writes
    // run the couplings as a user's changes would.
    void connectHandlers();

    // The value each attribute box's handler stored last (Write Protect, Hidden, System,
    // Archive).
    const std::array<int, 4>& attributeSteps() const { return storedAttributes_; }

signals:
    // A coupling changed an option the validation reads; the window answers with
    // ModePanels::optionsChanged.
    void optionsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of connectHandlers, in the order they connect.
    void connectAttributeAndDateBoxes();
    void connectChoosingInputs();
    void connectCouplings();
    void connectTextRules();
    void connectTokenPickers();

    void choose(QRadioButton* option);
    // Appends the single replacement of the Replace tab to the batch replace list.
    void cmdReplaceAddClick();
    void attributeBoxClick(int index);
    void dateBoxClick(QCheckBox* box, QCheckBox* partner, QWidget* picker);
    void processBoxClick(QCheckBox* box, QCheckBox* partner);
    void autoZerosClick();
    void resetBetweenDirsClick();
    // "Files" on, "Directories" off and disabled, for an option that works on files only.
    void takeFilesOnly();
    void attribOptionChosen(bool dates);
    void formatOptionChosen(bool detect);
    void enumOptionChosen(bool numbering);
    void pickToken(QComboBox* picker, QLineEdit* box);
    // Focus rules of the text boxes and of the inputs that choose an option on entering.
    void focusGained(QObject* watched, Qt::FocusReason reason);
    // The Enter rule of the Mp3 pattern; true when the key is taken.
    bool mp3FormatKey(int key);
    void repairOnLeaving(QLineEdit* box);
    // Leaves a panel (the option frame of its tab) unless its tab is chosen: "Rename!" takes
    // the focus, or "About" while it is off.
    void focusAwayFromHiddenPanel(QWidget* Controls::*frame);

    Controls& ui_;
    WindowState& state_;
    engine::TextLists& lists_;
    std::array<int, 4> storedAttributes_{};
};

}  // namespace mainwindow
