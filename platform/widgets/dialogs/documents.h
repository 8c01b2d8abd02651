// Opening a document with the desktop's default application, as the shell's default action
// does for the help page. What that application makes of it is not looked at; whether the
// desktop had one to start at all is returned, so the caller can say so.
// Process-wide: one opener, replaced by tests only.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

using DocumentOpener = std::function<void(const QString& path)>;

// False when the desktop has no launcher for it (no xdg-open or the like); an installed
// opener always counts as started.
bool openDocument(const QString& path);
// The address the desktop is given for the file at `path`: every byte of the path as it is on
// disk, so that a name that is not UTF-8 leads to that very file.
QUrl documentUrl(const QString& path);
// A link (a web address, a "mailto:" address) with the desktop's default application; the
// same opener hook sees it.
void openLink(const QString& url);
// Replaces how documents are opened (tests record the path instead of starting a program);
// an empty opener restores the desktop's.
void setDocumentOpener(DocumentOpener opener);

}  // namespace platform
