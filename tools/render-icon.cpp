// Renders the application's SVG icon into square PNGs for the icon theme's fixed sizes.
// Usage: render-icon <icon.svg> <out-folder> <size>...
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Four arguments are the program's own name, the icon, the folder and at least one size.
    if (args.size() < 4) {
        std::fputs("usage: render-icon <icon.svg> <out-folder> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid())
        return 1;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised, so parts the icon leaves unpainted would
        // otherwise hold garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Both %2 marks take the size, so 48 under "out" gives out/48x48.
        const QString folder = QStringLiteral("%1/%2x%2").arg(args[2]).arg(size);
        QDir().mkpath(folder);
        // The first failed save ends the run, leaving PNGs already written in place.
        if (!image.save(folder + QStringLiteral("/icon.png")))
            return 1;
    }
    return 0;
}
