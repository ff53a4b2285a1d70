// Renders the app's SVG icon as square PNGs for the icon theme's fixed sizes:
//   pellbrook_render_icon ICON.svg OUT_FOLDER SIZE...  -> OUT_FOLDER/SIZExSIZE/apps/<name>.png
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ICON.svg OUT_FOLDER SIZE...\n", argv[0]);
    return 2;
  }
  const QString svg = QString::fromLocal8Bit(argv[1]);
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "cannot read the icon %s\n", argv[1]);
    return 1;
  }
  // completeBaseName drops just the last suffix: a.b.svg becomes a.b.png.
  const QString name = QFileInfo(svg).completeBaseName() + QStringLiteral(".png");
  for (int i = 3; i < argc; ++i) {
    // toInt gives 0 for text that is not a number, so the one test below refuses words, zero and
    // negative sizes alike. PNGs of earlier sizes stay on disk.
    const int size = QString::fromLatin1(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the icon need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter must let go of the image before it is saved.
    painter.end();
    // Both %2 marks take the size, so 48 gives 48x48/apps.
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath(name), "PNG")) {
      std::fprintf(stderr, "cannot write the %dx%d icon in %s\n", size, size, qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
