// mkicon: writes the player's painted icon as the PNGs of a hicolor icon theme.
//
//   mkicon OUTDIR NAME    writes OUTDIR/hicolor/NxN/apps/NAME.png
#include "player/main/window/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkicon OUTDIR NAME\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder =
            QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QString file =
            folder + QStringLiteral("/%1.png").arg(QString::fromLocal8Bit(argv[2]));
        if (!QDir().mkpath(folder) || !tunavo::appIconPixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "mkicon: cannot write %s\n", qPrintable(file));
            return 2;
        }
    }
    return 0;
}
