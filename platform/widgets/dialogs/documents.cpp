#include "platform/widgets/dialogs/documents.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

#include "platform/text/nativepath.h"

namespace platform {

namespace {

DocumentOpener& opener() {
    static DocumentOpener installed;
    return installed;
}

}  // namespace

bool openDocument(const QString& path) {
    if (opener()) {
        opener()(path);
        return true;
    }
    return QDesktopServices::openUrl(documentUrl(path));
}

QUrl documentUrl(const QString& path) {
    // From the text, a byte that is not UTF-8 would go as the bytes of another character.
    const QByteArray bytes = QByteArray::fromStdString(nativePath(path));
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + bytes.toPercentEncoding("/"),
                             QUrl::StrictMode);
}

void openLink(const QString& url) {
    if (opener()) {
        opener()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

void setDocumentOpener(DocumentOpener replacement) {
    opener() = std::move(replacement);
}

}  // namespace platform
