// A stand-in for the system registry's class registrations: text files that hold keys such as
// "HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32" with named string values ("" is the key's
// default value). The user's registration lies in $XDG_CONFIG_HOME/Tessaly/registry.txt (or
// ~/.config when XDG_CONFIG_HOME is unset, empty or not an absolute path); the registration for
// all users in Tessaly/registry.txt under the system's configuration folders (XDG_CONFIG_DIRS,
// /etc/xdg when it names none). Free of Qt: the tag library registers itself with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace com::registry {

// With this environment variable set to "all-users", the process writes the registration for
// all users instead of the user's own (the registration tool sets it when run as root).
inline constexpr const char* kScopeVariable = "QUENZA_REGISTRY_SCOPE";

// The file this process writes, and the only one that every call but `value` reads: the user's
// registration, or the first of allUsersFiles() in the scope for all users.
std::string registryFile();
// The registrations for all users, most important first: Tessaly/registry.txt in each absolute
// folder of XDG_CONFIG_DIRS, or in /etc/xdg when it names none.
std::vector<std::string> allUsersFiles();

// A value as a class lookup finds it: in registryFile() first, then in each of allUsersFiles().
// A registration names a library whose code will run as this user, so a file that another user
// could have written is passed over as if absent: one for all users is taken only when root owns
// it, the user's own when the user or root does, and neither when its group or others may write
// it. `passedOver` (when given) gets a line for each file passed over, naming it and why.
std::optional<std::string> value(const std::string& key, const std::string& name = "",
                                 std::vector<std::string>* passedOver = nullptr);
platform::Status setValue(const std::string& key, const std::string& name,
                          const std::string& value);
// Removes the key, its values and every key below it. Removing a missing key succeeds.
platform::Status deleteKey(const std::string& key);
// The names of the keys directly below `key`.
std::vector<std::string> subKeys(const std::string& key);

// Whether the key can be opened: it holds values, or keys lie below it (creating "A\B\C"
// creates "A\B" too). A registry that cannot be read holds no keys.
bool keyExists(const std::string& key);
// Removes the key and its values, but only when no key lies below it: with one it fails and
// changes nothing, as the system's RegDeleteKey does. Removing a missing key succeeds.
platform::Status deleteEmptyKey(const std::string& key);

}  // namespace com::registry
