#include "platform/widgets/standardicon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QString>

#include "platform/widgets/lazyicon.h"

namespace platform {

QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which) {
    if (!style) {
        return {};
    }
    // Never destroyed: icons may still be asked for while the application object goes.
    static auto* made = new QHash<QString, QIcon>;
    const QString key = style->name() + QLatin1Char('/') + QString::number(which);
    auto found = made->constFind(key);
    if (found == made->constEnd()) {
        // Decoded at the first picture asked of it: most buttons are never drawn in a session.
        found = made->insert(key, lazyIcon([style = QPointer<const QStyle>(style), which] {
                                 const QStyle* now = style ? style.data() : QApplication::style();
                                 return now ? now->standardIcon(which) : QIcon();
                             }));
    }
    return *found;
}

}  // namespace platform
