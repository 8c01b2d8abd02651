/*
 * Applies the Space tab's clean-ups in a fixed order, each on the previous result: leading blanks,
 * then trailing blanks of the whole name and of the part before its extension, then runs of spaces
 * shrunk to one.
 */
#include "engine/transforms/spaces.h"

#include "engine/blanks.h"
#include "engine/namescope.h"

namespace engine {

QString processSpaces(const QString& name, const SpaceOptions& options) {
    QString text = name;
    if (options.removeLeading) {
        text = trimLeadingBlanks(text);
    }
    if (options.removeTrailing) {
        text = trimTrailingBlanks(text);
        // Blanks before the extension trail the name part; those after the dot stay.
        if (const NameParts parts = splitExtension(text); parts.hasExtension) {
            text = trimTrailingBlanks(parts.name) + QLatin1Char('.') + parts.extension;
        }
    }
    if (options.shrink) {
        QString shrunk;
        shrunk.reserve(text.size());
        for (qsizetype pos = 0; pos < text.size(); ++pos) {
            // A space is dropped when the one before it in the input is a space too, so "a   b"
            // becomes "a b".
            if (text.at(pos) == u' ' && pos > 0 && text.at(pos - 1) == u' ') {
                continue;
            }
            shrunk += text.at(pos);
        }
        text = shrunk;
    }
    return text;
}

}  // namespace engine
