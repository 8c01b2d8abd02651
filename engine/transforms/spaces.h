// The transform of the Space tab: the blank clean-up of a name.
#pragma once

#include <QString>

#include "engine/options.h"

namespace engine {

// Removes leading blanks, trailing blanks (also those just before the last "."), and shrinks
// runs of blanks to one, as the options ask. Blanks are the space character only: tabs and
// other white space stay.
QString processSpaces(const QString& name, const SpaceOptions& options);

}  // namespace engine
