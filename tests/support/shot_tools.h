#pragma once
// Pieces the screenshot tools share (they run under a virtual display).

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <iostream>
#include <memory>

#include "core/platform/preferences_store.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/secure_store.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "ui/page_model/page_scope.h"
#include "ui/theme/app_theme.h"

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

// A theme the pages are shot in, and the word for it in the files' names.
struct ShotLook {
  QString themeName;
  const char* label;
};

// Runs `shoot` in the "Default" and "夜间" themes (the app's theme is set
// first), each at 900 × 600 and 1920 × 1080.
inline void forEachLookAndSize(const std::function<void(const ShotLook&, const QSize&)>& shoot) {
  const ShotLook looks[] = {{kDefaultThemeName, "default"}, {kNightThemeName, "night"}};
  for (const ShotLook& look : looks) {
    AppTheme::instance().setData(createAppTheme(look.themeName));
    for (const QSize& size : {QSize(900, 600), QSize(1920, 1080)}) shoot(look, size);
  }
}

// One page alone in a shown window of `size` whose Controls follow the app's
// theme, its model finding its container and router in `scope`: the QML type
// `pageType` filling the window, with `bindings` (QML) bound to the names in
// `context`. Closed when it goes.
class ShotPageWindow {
 public:
  ShotPageWindow(PageScope& scope, const QSize& size, const QString& pageType, const QString& bindings,
                 const QVariantMap& context = {})
      : size_(size) {
    configureQmlEngine(engine_);
    PageScope::install(engine_.rootContext(), &scope);
    for (auto it = context.cbegin(); it != context.cend(); ++it) {
      engine_.rootContext()->setContextProperty(it.key(), it.value());
    }
    engine_.loadData(QStringLiteral(R"(
      import QtQuick
      import QtQuick.Window
      import QtQuick.Controls.Material
      import Pellbrook
      Window {
        width: %1; height: %2; visible: true
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.accent
        %3 { objectName: "shotPage"; anchors.fill: parent; %4 }
      })")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(pageType, bindings)
                         .toUtf8());
    if (!engine_.rootObjects().isEmpty()) window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
    if (window_) page_ = window_->findChild<QQuickItem*>(QStringLiteral("shotPage"));
  }
  ~ShotPageWindow() {
    if (window_) window_->close();
  }
  ShotPageWindow(const ShotPageWindow&) = delete;
  ShotPageWindow& operator=(const ShotPageWindow&) = delete;

  QQuickWindow* window() const { return window_; }
  // Null when the window did not load.
  QQuickItem* page() const { return page_; }
  template <typename Model>
  Model* model() const {
    return page_ ? page_->property("model").value<Model*>() : nullptr;
  }

  // Lets the page paint, then saves it in `dir` as NAME_LOOK_WxH.png.
  bool save(const QString& dir, const QString& name, const ShotLook& look) const {
    runEventsFor(1500);
    return saveWindowShot(window_, QDir(dir).filePath(QStringLiteral("%1_%2_%3x%4.png")
                                                          .arg(name, QLatin1String(look.label))
                                                          .arg(size_.width())
                                                          .arg(size_.height())));
  }

 private:
  QSize size_;
  QQmlApplicationEngine engine_;
  QQuickWindow* window_ = nullptr;
  QQuickItem* page_ = nullptr;
};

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
