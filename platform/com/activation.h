// Creating an object by class identifier: look up the registered library file, load it, ask
// its class factory. The library stays loaded for the rest of the process.
// Process-wide: the table of loaded libraries, grown under a lock by any thread, never shrunk.
#pragma once

#include <string>
#include <vector>

#include "platform/com/com.h"

namespace com {

// On success `*object` holds one reference to the interface `iid`. On failure `*object` is
// null, the result says why (REGDB_E_CLASSNOTREG when the class is not registered,
// CO_E_DLLNOTFOUND when its library cannot be loaded, CO_E_ERRORINDLL when the library lacks
// its entry point, or what the factory answered), and `reason` (when given) says it in words.
// `passedOver` (when given) gets a line for each registration file the lookup passed over
// as one it may not trust (com::registry::value), whatever the result.
HRESULT createInstance(const CLSID& clsid, const IID& iid, void** object,
                       std::string* reason = nullptr,
                       std::vector<std::string>* passedOver = nullptr);

}  // namespace com
