// Saves a PNG of the update panel in each state of the update service, for the
// README and visual checks. Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb \
//     build/tests/update_dialog_shots docs/screenshots/update_dialog
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include "core/platform/qml_engine_setup.h"
#include "ui/update_dialog/update_panel_model.h"
#include "support/shot_tools.h"

// A statically linked QML plugin has to be imported by name; otherwise "import Pellbrook" below
// may not find its types.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

namespace {

// One picture: name becomes the PNG's file name, so it must be unique or a later shot overwrites
// an earlier one.
struct Shot {
  const char* name;
  UpdateSnapshot snapshot;
  bool dark = false;
  bool expandDetails = false;
};

UpdateManifest sampleManifest() {
  UpdateManifest m;
  m.versionName = QStringLiteral("2025.03.07");
  m.versionCode = 12;
  // Shown as 89.2 MB, as the panel divides by 1048576.
  m.size = 93'533'184;
  m.sha256 = QString(64, QLatin1Char('a'));
  m.releaseNotes = QStringLiteral("新增每日一练排行榜\n\n优化题库更新速度\n修复若干已知问题");
  return m;
}


}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("update_dialog_shots"));

  const auto manifest = sampleManifest();
  using S = UpdateState;
  // The inner braces fill the snapshot in order: state, message, manifest, bytes received, and
  // whether the upgrade waits for the current activity to end. The two optional flags after them
  // are dark and expandDetails. "downloading" has 40,000,000 of 93,533,184 bytes, just under 43
  // percent.
  const std::vector<Shot> shots = {
      {"idle", {S::idle, QStringLiteral("当前已是最新版本"), std::nullopt, 0, false}},
      {"checking", {S::checking, QStringLiteral("正在检查更新"), std::nullopt, 0, false}},
      {"downloading", {S::downloading, QStringLiteral("正在后台下载更新"), manifest, 40'000'000, false}},
      {"verifying", {S::verifying, QStringLiteral("正在校验安装包"), manifest, manifest.size, false}},
      {"ready", {S::ready, QStringLiteral("新版已下载，重启后完成升级"), manifest, manifest.size, false}},
      {"ready_waiting", {S::ready, QStringLiteral("请先完成学习或机考并退出当前页面，随后自动升级"), manifest, manifest.size, true}},
      {"ready_cancelled", {S::ready, QStringLiteral("升级已取消，应用继续运行"), manifest, manifest.size, false}},
      {"ready_not_started", {S::ready, QStringLiteral("安装未开始：等待管理员确认超时"), manifest, manifest.size, false}, false, true},
      {"installing", {S::installing, QStringLiteral("请确认管理员授权，确认后重启升级"), manifest, manifest.size, false}},
      {"succeeded", {S::succeeded, QStringLiteral("上次升级安装成功"), std::nullopt, 0, false}},
      {"failed", {S::failed, QStringLiteral("更新失败：安装包大小或 SHA256 校验失败"), manifest, 0, false}, false, true},
      {"ready_dark", {S::ready, QStringLiteral("新版已下载，重启后完成升级"), manifest, manifest.size, false}, true},
  };

  // Declared before the engine so that it outlives the QML bound to it.
  UpdatePanelModel model;
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  // Has to precede loadData, because the panel's model binding looks up shotModel while loading.
  engine.rootContext()->setContextProperty(QStringLiteral("shotModel"), &model);
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Window
    import Pellbrook
    Window {
      width: 760; height: 860; visible: true; color: "#7F8088"
      property alias panel: panel
      UpdatePanel {
        id: panel
        anchors.centerIn: parent
        width: 640
        maxHeight: parent.height - 48
        model: shotModel
      }
    })");
  // A QML error leaves the list of root objects empty, which ends the run with exit code 1.
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;

  int failures = 0;
  for (const auto& shot : shots) {
    // One model serves all shots, so the previous toggle is dropped first. Since toggleBrightness
    // flips the current value, two dark shots in a row would otherwise come out dark and then
    // light.
    model.resetBrightness();
    model.setSnapshot(shot.snapshot);
    if (shot.dark) model.toggleBrightness();
    if (auto* details = window->findChild<QObject*>(QStringLiteral("update-surface"))) {
      // Sets the flag for every shot, false included, so that details opened for one picture do
      // not stay open in the next. It runs after setSnapshot so that it works on the items of the
      // new state.
      for (auto* item : details->findChildren<QObject*>()) {
        if (item->property("expanded").isValid()) item->setProperty("expanded", shot.expandDetails);
      }
    }
    // Lets bindings, layout and animations settle before the window is captured.
    test::runEventsFor(400);
    const QString file = QDir(outDir).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    // A failed save is counted and the loop goes on, so the remaining pictures are still written.
    failures += test::saveWindowShot(window, file) ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
