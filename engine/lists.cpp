#include "engine/lists.h"

#include "platform/text/nativepath.h"
#include "platform/text/win1252.h"

namespace engine {

bool holdsRawBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // a character beyond the first plane: its low half is no stand-in
            continue;
        }
        if (unit.unicode() >= 0xDC80 && unit.unicode() <= 0xDCFF) {
            return true;
        }
    }
    return false;
}

QString listEntryText(const QString& entry) {
    if (!holdsRawBytes(entry)) {
        return entry;
    }
    // Every byte is reread, including those that were valid UTF-8.
    return QString::fromStdU16String(platform::win1252::decode(platform::nativePath(entry)));
}

}  // namespace engine
