#include "platform/widgets/standardicon.h"

#include <QHash>
#include <QString>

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
        found = made->insert(key, style->standardIcon(which));
    }
    return *found;
}

}  // namespace platform
