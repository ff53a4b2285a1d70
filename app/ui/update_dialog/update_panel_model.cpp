/*
 * Turns one stored update snapshot into the texts, icons and flags the panel displays. A snapshot
 * arrives through the service's change signal or is set directly, and each replacement emits
 * changed() so that bound properties are read again. The getters compute from the snapshot on
 * demand and cache nothing, while the primary action goes back to the service. Brightness is kept
 * apart, with its own signal.
 */
#include "ui/update_dialog/update_panel_model.h"

#include <algorithm>
#include <cmath>

#include "core/async/launch.h"
#include "utils/friendly_error.h"

namespace pellbrook {

using S = UpdateState;

UpdatePanelModel::UpdatePanelModel(QObject* parent) : QObject(parent) {}

void UpdatePanelModel::setServiceObject(QObject* service) {
  setService(qobject_cast<UpdateService*>(service));
}

void UpdatePanelModel::setService(UpdateService* service) {
  // Setting the same service again must not add a second connection, which would handle each
  // change twice.
  if (service_ == service) return;
  // Without this, the previous service would still trigger snapshot updates after being replaced.
  disconnect(serviceConnection_);
  service_ = service;
  if (service) {
    serviceConnection_ = connect(service, &UpdateService::changed, this, [this] {
      if (service_) setSnapshot(service_->snapshot());
    });
    // The signal reports later changes, so the current state is read here. With a null service the
    // last snapshot stays on display.
    snapshot_ = service->snapshot();
  }
  emit serviceChanged();
  emit changed();
}

void UpdatePanelModel::setSnapshot(UpdateSnapshot snapshot) {
  snapshot_ = std::move(snapshot);
  emit changed();
}

QString UpdatePanelModel::stateName() const {
  // The state's numeric value is the index, so this order has to match the enum's; a state added
  // there needs a name here too.
  static const char* names[] = {"idle", "checking", "downloading", "verifying", "ready", "installing", "succeeded", "failed"};
  return QString::fromLatin1(names[static_cast<int>(snapshot_.state)]);
}

QString UpdatePanelModel::title() const {
  switch (snapshot_.state) {
    case S::idle: return QStringLiteral("当前已是最新版本");
    case S::checking: return QStringLiteral("正在检查更新");
    case S::downloading: return QStringLiteral("正在下载新版本");
    case S::verifying: return QStringLiteral("正在校验安装包");
    case S::ready: return QStringLiteral("新版本已准备好");
    case S::installing: return QStringLiteral("正在准备升级");
    case S::succeeded: return QStringLiteral("升级已完成");
    case S::failed: return QStringLiteral("更新暂未完成");
  }
  return {};
}

QString UpdatePanelModel::subtitle() const {
  switch (snapshot_.state) {
    case S::idle: return QStringLiteral("你正在使用 Windows 最新版本。");
    case S::checking: return QStringLiteral("正在获取 Windows 最新版本。");
    case S::downloading: return QStringLiteral("更新在后台下载，你可以继续学习。");
    case S::verifying: return QStringLiteral("正在确认文件完整性，请稍候。");
    // Ready covers four situations. A requested restart wins over the message, and the message is
    // recognised by its opening words, so these prefixes must stay in step with the text the
    // snapshot carries.
    case S::ready:
      if (snapshot_.restartRequested) return QStringLiteral("当前操作结束后，将继续为你升级。");
      if (snapshot_.message.startsWith(QStringLiteral("升级已取消"))) return QStringLiteral("升级已取消，你可以继续使用当前版本。");
      if (snapshot_.message.startsWith(QStringLiteral("安装未开始"))) return QStringLiteral("安装未开始，当前版本仍可使用。");
      return QStringLiteral("更新已下载完成，重启后即可使用。");
    case S::installing: return QStringLiteral("请在系统窗口确认，授权后应用将重启。");
    case S::succeeded: return QStringLiteral("新版本已安装完成。");
    case S::failed: return QStringLiteral("请稍后重试，当前版本仍可正常使用。");
  }
  return {};
}

QString UpdatePanelModel::emblem() const {
  if (is(S::failed)) return QStringLiteral("warning");
  if (is(S::checking) || is(S::downloading) || is(S::verifying)) return QStringLiteral("system_update");
  return QStringLiteral("task_alt");
}

bool UpdatePanelModel::successBadge() const { return is(S::ready) || is(S::installing) || is(S::succeeded); }

QString UpdatePanelModel::versionName() const {
  return snapshot_.manifest ? snapshot_.manifest->versionName : QString();
}

QString UpdatePanelModel::versionCodeText() const {
  return snapshot_.manifest ? QStringLiteral("版本 ") + QString::number(snapshot_.manifest->versionCode) : QString();
}

QString UpdatePanelModel::cardStatusKind() const {
  if (is(S::ready) || is(S::installing)) return QStringLiteral("done");
  if (is(S::verifying)) return QStringLiteral("verifying");
  if (is(S::failed)) return QStringLiteral("failed");
  // Idle, checking and succeeded also end up here, not just downloading.
  return QStringLiteral("downloading");
}

QString UpdatePanelModel::cardStatusText() const {
  const QString kind = cardStatusKind();
  if (kind == QLatin1String("done")) return QStringLiteral("已下载并校验");
  if (kind == QLatin1String("verifying")) return QStringLiteral("校验中");
  if (kind == QLatin1String("failed")) return QStringLiteral("未完成");
  return QStringLiteral("下载中");
}

std::optional<double> UpdatePanelModel::fraction() const {
  // A size below 1 counts as unknown, which also keeps zero out of the division.
  if (!snapshot_.manifest || snapshot_.manifest->size < 1) return std::nullopt;
  // Converting to double first avoids integer division: 30 of 120 bytes gives 0.25. The clamp
  // holds the result at 1.0 if more bytes arrive than the manifest states.
  return std::clamp(double(snapshot_.downloadedBytes) / double(snapshot_.manifest->size), 0.0, 1.0);
}

QString UpdatePanelModel::sizeText() const {
  if (!snapshot_.manifest) return {};
  // Bytes are divided by 1024 * 1024, so 52428800 becomes "50.0 MB". With 13107200 of them
  // downloaded, the line below yields "25% · 50.0 MB".
  const QString size = QString::number(double(snapshot_.manifest->size) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  if (is(S::downloading)) {
    if (auto f = fraction()) return QString::number(std::lround(*f * 100)) + QStringLiteral("% · ") + size;
  }
  return size;
}

bool UpdatePanelModel::showProgress() const { return is(S::checking) || is(S::downloading) || is(S::verifying); }

// A measured bar needs both the downloading state and a known size; checking and verifying have no
// fraction to show.
bool UpdatePanelModel::progressIndeterminate() const { return !(is(S::downloading) && fraction()); }

double UpdatePanelModel::progressValue() const { return fraction().value_or(0.0); }

QStringList UpdatePanelModel::releaseNotes() const {
  QStringList lines;
  if (!snapshot_.manifest) return lines;
  for (const auto& line : snapshot_.manifest->releaseNotes.split(QLatin1Char('\n'))) {
    // Trimming also removes the carriage return left by CRLF line ends, and blank lines are
    // dropped.
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) lines << trimmed;
  }
  return lines;
}

bool UpdatePanelModel::showFailureDetails() const {
  // A ready update whose installation did not start shows details too, using the same prefix that
  // subtitle() tests.
  return is(S::failed) || (is(S::ready) && snapshot_.message.startsWith(QStringLiteral("安装未开始")));
}

QString UpdatePanelModel::failureDetails() const {
  // "更新失败：…" and "安装未开始：…": the stage, then why.
  const QString& message = snapshot_.message;
  // Cuts at the first full-width colon, which stays with the stage: "安装未开始：X" splits into "安装未开始："
  // and "X". Later colons remain in the reason, and a message without one is treated entirely as
  // the reason.
  const qsizetype colon = message.indexOf(QChar(0xFF1A));
  const QString stage = colon < 0 ? QString() : message.left(colon + 1);
  const QString reason = colon < 0 ? message : message.mid(colon + 1);
  return stage + friendlyErrorMessage(reason, QStringLiteral("请稍后重试"));
}

QString UpdatePanelModel::secondaryText() const {
  return is(S::ready) || is(S::checking) || is(S::downloading) || is(S::verifying) ? QStringLiteral("稍后")
                                                                                    : QStringLiteral("关闭");
}

QString UpdatePanelModel::primaryText() const {
  switch (snapshot_.state) {
    case S::ready: return QStringLiteral("重启升级");
    case S::failed: return QStringLiteral("重试");
    case S::idle:
    case S::succeeded: return QStringLiteral("检查更新");
    case S::installing: return QStringLiteral("等待确认");
    // Checking, downloading and verifying get an empty text, which is what makes primaryVisible()
    // false and hides the button.
    default: return {};
  }
}

QString UpdatePanelModel::primaryIcon() const {
  switch (snapshot_.state) {
    case S::ready: return QStringLiteral("restart_alt");
    case S::installing: return QStringLiteral("hourglass_top");
    default: return QStringLiteral("refresh");
  }
}

// Chooses by the displayed snapshot and does nothing without a service, as in previews. The
// default branch ignores calls during installing and the working states, whatever the button
// shows.
void UpdatePanelModel::runPrimaryAction() {
  if (!service_) return;
  switch (snapshot_.state) {
    case S::ready: launch(service_->restart(), QStringLiteral("重启升级")); break;
    case S::failed:
    case S::idle:
    case S::succeeded: launch(service_->check(), QStringLiteral("检查更新")); break;
    default: break;
  }
}

void UpdatePanelModel::setAppDark(bool dark) {
  // While an override is set, dark() keeps its value even though the signal is emitted; the new
  // app brightness shows after a reset.
  if (appDark_ == dark) return;
  appDark_ = dark;
  emit brightnessChanged();
}

QString UpdatePanelModel::brightnessTooltip() const {
  return dark() ? QStringLiteral("切换浅色") : QStringLiteral("切换深色");
}

void UpdatePanelModel::toggleBrightness() {
  // Negates the effective brightness, not the app's. In a light app the first toggle stores true
  // and the second stores false, so an override remains and the panel does not follow the app
  // again until resetBrightness().
  brightnessOverride_ = !dark();
  emit brightnessChanged();
}

void UpdatePanelModel::resetBrightness() {
  if (!brightnessOverride_) return;
  brightnessOverride_.reset();
  emit brightnessChanged();
}

}  // namespace pellbrook
