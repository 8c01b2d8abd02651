/*
 * Fills the window's control pointers by name from the tables the .def files expand into, and
 * checks at compile time that every settings input names a data member of Controls.
 */
#include "mainwindow/controls/controls.h"

#include <type_traits>

namespace mainwindow {

namespace {

template <class T>
void take(T*& member, const char* name, const QHash<QString, QObject*>& byName,
          QStringList& missing) {
    // qobject_cast gives null both for a name that is not in the hash and for an object of another
    // class, so either case lands in the missing list.
    member = qobject_cast<T*>(byName.value(QString::fromUtf8(name)));
    if (!member) {
        missing << QString::fromUtf8(name);
    }
}

template <auto member>
constexpr bool isControl = std::is_member_object_pointer_v<decltype(member)>;

// Every input the settings keep is a control of the window: a name in settings/keys/keys.def that
// is none fails to compile here.
#define QUENZA_INPUT(key, ...) static_assert(isControl<&Controls::key>);
#define QUENZA_INPUT_AS(key, kind, fallback, stretch, position, control, ...) \
    static_assert(isControl<&Controls::control>);
#include "settings/keys/keys.def"

}  // namespace

QStringList Controls::fill(const QHash<QString, QObject*>& byName) {
    QStringList missing;
#define QUENZA_CONTROL(name, ...) take(name, #name, byName, missing);
#include "mainwindow/controls/controllist.def"
#undef QUENZA_CONTROL
#define QUENZA_OPTION(key, kind, fallback, stretch, position, control, ...) \
    take(control, #control, byName, missing);
#include "settings/keys/keys.def"
#define QUENZA_MENU_ENTRY(depth, type, name, ...) take(name, #name, byName, missing);
#include "mainwindow/controls/menulist.def"
#undef QUENZA_MENU_ENTRY
    // The preview timer is in none of the tables, so it is taken by hand.
    take(tmrPreview, "tmrPreview", byName, missing);
    return missing;
}

}  // namespace mainwindow
