// Tab stops in a group of option buttons as on the desktop: while one button of the group is
// chosen, Tab and Shift+Tab stop at that button alone, so the first Tab into the group lands
// on the choice and the next one leaves the group; the arrow keys move the choice inside it.
// With no button chosen (or the chosen one out of reach), every button is a stop.
#pragma once

class QButtonGroup;

namespace platform {

// Keeps the tab stops of `group`'s buttons so for as long as the group lives.
void stopTabAtChosenOption(QButtonGroup* group);

}  // namespace platform
