#pragma once
// Pieces the screenshot tools share (they run under a virtual display).

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>
#include <memory>

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"

namespace pellbrook::test {

// The folder the pictures go to: the program's first argument, else
// `fallback`; made when missing.
inline QString shotOutputDir(int argc, char** argv, const QString& fallback) {
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : fallback;
  QDir().mkpath(dir);
  return dir;
}

// What a program that shoots pages outside the app's own start-up does first
// (after making its QGuiApplication): the Controls style the app sets, then
// shotOutputDir.
inline QString startPageShots(int argc, char** argv, const QString& fallback) {
  QQuickStyle::setStyle(QStringLiteral("Material"));
  return shotOutputDir(argc, argv, fallback);
}

// A scratch folder for a run's data, whose preferences file the app's storage
// reads, with secrets kept in memory: a run touches nothing of the user's.
struct ShotScratch {
  ShotScratch()
      : prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")))) {
    StorageService::setSharedPreferences(prefs);
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  }
  QString filePath(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> prefs;
};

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
