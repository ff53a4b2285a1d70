#include "ui/pages/webview/web_view_page_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/one_shot.h"
#include "utils/log_utils.h"

namespace pellbrook {

WebViewPageModel::~WebViewPageModel() {
  // A learning-scoped page would hand the screen back to portrait on phones;
  // a desktop window has no orientation to restore.
  disposeView();
}

void WebViewPageModel::setLearningUserScope(const QString& scope) {
  if (learningUserScope_ == scope) return;
  learningUserScope_ = scope;
  emit argumentsChanged();
}

QString WebViewPageModel::loadingText() const {
  return title().isEmpty() ? QStringLiteral("正在加载…") : QStringLiteral("正在加载") + title() + QStringLiteral("…");
}

void WebViewPageModel::start() {
  if (started_) return;
  started_ = true;
  QPointer<WebViewPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    // Logged here: the page's arguments arrive after it is made.
    LogUtils::log(QStringLiteral("🌐 打开 WebViewPage: url=%1, title=%2, platform=%3")
                      .arg(self->url(), self->title(), QSysInfo::productType()));
    if (!self->headers().isEmpty()) {
      LogUtils::log(QStringLiteral("🌐 WebView 请求头: ") +
                    QString::fromUtf8(
                        QJsonDocument(QJsonObject::fromVariantMap(self->headers())).toJson(QJsonDocument::Compact)));
    }
    auto load = self->loadContent();
    co_await std::move(load);
  });
}

void WebViewPageModel::handleBack() {
  if (handlingBack_) return;
  launch(runBack(), QStringLiteral("网页返回"));
}

QCoro::Task<> WebViewPageModel::runBack() {
  handlingBack_ = true;
  canPop_ = true;
  emit changed();
  auto alive = guardOf(this);
  // Leave once the frame that marks the page poppable has been drawn.
  OneShot<bool> frame;
  QTimer::singleShot(0, QCoreApplication::instance(), [frame]() mutable { frame.complete(true); });
  auto wait = frame.wait(std::chrono::milliseconds(-1));
  co_await wait;
  if (!alive) co_return;
  handlingBack_ = false;
  emit leave();
}

}  // namespace pellbrook
