/*
 * Holds the upload form's inputs, checks them and sends them as a new resource. The inputs live in
 * plain members that QML writes through the setters, while two coroutines do the slow work: one
 * prepares a picked picture off the UI thread, the other sends the form. Both may outlast the
 * page, so each tests a guard after its await before it touches a member. A run number lets the
 * newest pick win, and a flag keeps a second submit out while one is under way.
 */
#include "ui/pages/resource_market/resource_upload_page_model.h"

#include <QRegularExpression>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/run_blocking.h"
#include "core/platform/picked_image.h"
#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/resource_market/resource_rows.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// A price as a buyer reads it: decimal digits, nothing else (no sign, no 0x).
bool isDecimalDigits(const QString& text) {
  // Static, so the pattern is compiled once. The + makes empty text fail.
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
  return pattern.match(text).hasMatch();
}

bool lengthWithin(const QString& text, int least, int most) {
  // Trimmed first, so six blanks count as length 0 and not 6.
  const qsizetype n = text.trimmed().size();  // UTF-16 units: one per Chinese character
  return n >= least && n <= most;
}

}  // namespace

ResourceUploadPageModel::ResourceUploadPageModel(QObject* parent) : PageModel(parent) {}

ResourceUploadPageModel::ResourceUploadPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

ResourceUploadPageModel::~ResourceUploadPageModel() = default;

QString ResourceUploadPageModel::firstFailure(const ResourceUploadForm& form) {
  if (!lengthWithin(form.title, 6, 30)) return QStringLiteral("标题只能6-30位");
  if (form.cloudDisk.trimmed().isEmpty()) return QStringLiteral("云盘分享地址不能为空");
  const QString price = form.price.trimmed();
  if (price.isEmpty()) return QStringLiteral("金币不能为空");
  // Must come before the plain digits check, which would refuse a minus sign with the wrong
  // message: "-5" is told it is negative, while "-x" and "1.5" fall through to "digits only".
  if (price.startsWith(QLatin1Char('-')) && isDecimalDigits(price.mid(1))) return QStringLiteral("金币不能为负数");
  if (!isDecimalDigits(price)) return QStringLiteral("金币只能为数字");
  if (form.categoryId.isEmpty()) return QStringLiteral("分类不能为空");
  if (!form.hasScreenshot) return QStringLiteral("截图不能为空");
  if (!lengthWithin(form.introduction, 6, 200)) return QStringLiteral("介绍只能6-200位");
  return {};
}

void ResourceUploadPageModel::pageReady() {
  if (!hasContainer()) return;
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    // Tested again because the page may have gone while the transition ran.
    if (!guard || !guard->hasContainer()) co_return;
    guard->ready_ = true;
    guard->listen(resourceCategoriesProvider, [g = guard](const auto&) {
      if (g) g->updateCategories();
    });
    // Fills the list at once instead of waiting for the listener to be called.
    guard->updateCategories();
  });
}

void ResourceUploadPageModel::updateCategories() {
  categories_ = offeredResourceCategories(container()->read(resourceCategoriesProvider));
  emit changed();
}

QVariantList ResourceUploadPageModel::categories() const {
  return categories_ ? resourceCategoryRows(*categories_) : QVariantList();
}

void ResourceUploadPageModel::setField(QString& field, const QString& text) {
  // An unchanged text emits nothing, which keeps a two-way binding from going round in circles.
  if (field == text) return;
  field = text;
  emit fieldsChanged();
}

void ResourceUploadPageModel::setTitle(const QString& text) { setField(title_, text); }
void ResourceUploadPageModel::setCloudDisk(const QString& text) { setField(cloudDisk_, text); }
void ResourceUploadPageModel::setPrice(const QString& text) { setField(price_, text); }
void ResourceUploadPageModel::setIntroduction(const QString& text) { setField(introduction_, text); }

void ResourceUploadPageModel::chooseCategory(const QString& id, const QString& name) {
  categoryId_ = id;
  categoryName_ = name;
  emit fieldsChanged();
}

QUrl ResourceUploadPageModel::screenshotUrl() const {
  return screenshot_ ? QUrl::fromLocalFile(screenshot_->fileName()) : QUrl();
}

void ResourceUploadPageModel::screenshotPicked(const QUrl& file) {
  if (file.isEmpty()) return;  // cancelled: the earlier picture stays
  const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
  // Counted before the launch, so preparingScreenshot() is true as soon as the pick is taken. The
  // number passed on marks this pick as the newest.
  ++preparing_;
  launch(prepareScreenshot(path, ++pickRun_), QStringLiteral("准备截图"));
}

QCoro::Task<> ResourceUploadPageModel::prepareScreenshot(QString path, int run) {
  auto alive = guardOf(this);
  std::shared_ptr<QTemporaryFile> prepared;
  // Carried out of the try block so that one path below handles success and failure after the
  // guard test.
  QString failure;
  try {
    const QSize bounds(kScreenshotBound, kScreenshotBound);
    auto encoding = runOffUiThread([path, bounds] { return encodePickedImage(path, bounds, kScreenshotQuality); });
    prepared = co_await encoding;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e);
  }
  if (!alive) co_return;
  // Counted down before the stale check, because a superseded run must be counted off too. With
  // two quick picks preparing_ is 2 and pickRun_ is 2; when run 1 ends, preparing_ drops to 1 and
  // its picture is dropped since 1 is not 2.
  --preparing_;
  if (run != pickRun_) co_return;  // a later pick wins
  // A failed preparation leaves the earlier screenshot_ in place.
  if (!prepared) {
    showFailure(failure);
    co_return;
  }
  screenshot_ = std::move(prepared);
  emit fieldsChanged();
}

void ResourceUploadPageModel::submit() {
  if (submitting_ || !hasContainer()) return;
  ResourceUploadForm form{title_, cloudDisk_, price_, introduction_, categoryId_, screenshot_ != nullptr};
  const QString failure = firstFailure(form);
  if (!failure.isEmpty()) {
    showFailure(friendlyErrorMessage(failure));
    return;
  }
  // Set before the launch, so another tap returns at the first line of this method.
  submitting_ = true;
  emit changed();
  // screenshot_ can be dereferenced here because firstFailure() has refused a form without one.
  launch(submitTask(std::move(form), screenshot_->fileName()), QStringLiteral("上传资源"));
}

QCoro::Task<> ResourceUploadPageModel::submitTask(ResourceUploadForm form, QString screenshotPath) {
  auto alive = guardOf(this);
  // A reference of its own: the list is invalidated below even when the page is gone and its
  // members cannot be read.
  auto container = this->container();
  auto service = container->read(resourceServiceProvider);
  auto screenshot = screenshot_;  // the file stays while it is sent, even if the page closes
  bool sent = false;
  QString failure;
  try {
    auto sending = service->createResource(form.categoryId, screenshotPath, form.price.trimmed(),
                                           form.title.trimmed(), form.cloudDisk.trimmed(),
                                           form.introduction.trimmed());
    sent = co_await sending;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e);
  }
  // "我的上传" shows the new resource, whether or not the form is still open.
  if (sent && !container->isDisposed()) container->invalidate(uploadedResourcesProvider);
  // Everything past this point uses the page itself, so it must still exist.
  if (!alive) co_return;
  // Cleared on success and failure alike; otherwise a refused form could not be sent again.
  submitting_ = false;
  emit changed();
  if (!sent) {
    showFailure(failure);
    co_return;
  }
  showMessage(QStringLiteral("提交成功！"));
  if (router()) router()->pop();
}

}  // namespace pellbrook
