#pragma once
// Pieces the screenshot tools share (they run under a virtual display).

#include <QBuffer>
#include <QColor>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QString>
#include <QTimer>

#include <iostream>

namespace pellbrook::test {

// Lets the window lay out, load and paint for `ms`.
inline void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Saves what `window` shows as `file` and prints the path.
inline bool saveWindowShot(QQuickWindow* window, const QString& file) {
  if (!window->grabWindow().save(file)) {
    std::cerr << "could not write " << file.toStdString() << "\n";
    return false;
  }
  std::cout << file.toStdString() << "\n";
  return true;
}

// A PNG data URI of a small diagram: "CPU" linked to `right`.
inline QString diagramDataUri(const QString& right) {
  QImage image(480, 240, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 4));
  p.drawRect(40, 60, 120, 80);
  p.drawRect(320, 60, 120, 80);
  p.drawLine(160, 100, 320, 100);
  p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 22));
  p.drawText(QRect(40, 60, 120, 80), Qt::AlignCenter, QStringLiteral("CPU"));
  p.drawText(QRect(320, 60, 120, 80), Qt::AlignCenter, right);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace pellbrook::test
