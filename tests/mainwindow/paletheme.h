// An icon theme that draws arrows and reload in pale grey, as the legacy sets of desktop themes
// do, for the length of a test; and how strongly a picture stands out (its ink), so that a test
// can tell a picture that looks enabled from one that looks disabled.
#pragma once

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "tests/support/tempdir.h"

namespace testsupport {

class PaleIconTheme {
public:
    PaleIconTheme() : savedName_(QIcon::themeName()), savedPaths_(QIcon::themeSearchPaths()) {
        const QString root = QString::fromStdString(dir_.path());
        QDir().mkpath(root + QStringLiteral("/pale/16x16/actions"));
        dir_.write("pale/index.theme",
                   "[Icon Theme]\nName=pale\nDirectories=16x16/actions\n\n"
                   "[16x16/actions]\nSize=16\nType=Fixed\n");
        for (const char* name : {"go-up", "go-down", "view-refresh"}) {
            QPixmap pale(16, 16);
            pale.fill(kPale);
            pale.save(root + QStringLiteral("/pale/16x16/actions/") + QString::fromLatin1(name) +
                      QStringLiteral(".png"));
        }
        QIcon::setThemeSearchPaths({root});
        QIcon::setThemeName(QStringLiteral("pale"));
    }
    ~PaleIconTheme() {
        QIcon::setThemeName(savedName_);
        QIcon::setThemeSearchPaths(savedPaths_);
    }
    PaleIconTheme(const PaleIconTheme&) = delete;
    PaleIconTheme& operator=(const PaleIconTheme&) = delete;

    // The grey the theme draws in: its ink is 85.
    static constexpr QColor kPale{170, 170, 170};

private:
    TempDir dir_;
    QString savedName_;
    QStringList savedPaths_;
};

// The strongest mark of a picture at 16 pixels: how dark its darkest opaque pixel is, or how
// coloured its most coloured one, whichever is more (0 for nothing drawn, 255 for black or a
// pure colour).
inline int ink(const QIcon& icon, QIcon::Mode mode) {
    const QImage image = icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() >= 160) {
                strongest = std::max({strongest, 255 - pixel.value(), pixel.hsvSaturation()});
            }
        }
    }
    return strongest;
}

}  // namespace testsupport
