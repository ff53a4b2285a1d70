/*
 * Holds the texts of a request form, cuts each to its limit as it is set, and sends trimmed copies
 * to the service. submit() makes the checks and raises the submitting flag; the coroutine it
 * launches lowers the flag again and either reports the failure or closes the page.
 */
#include "ui/pages/feature_requests/create_feature_request_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/feature_requests/feature_request_service.h"
#include "data/session/current_user_provider.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// Counts UTF-16 units, as left() does in setField(), so an emoji outside the basic plane counts as
// 2.
QString counter(const QString& text, int limit) { return QStringLiteral("%1/%2").arg(text.size()).arg(limit); }

}  // namespace

CreateFeatureRequestPageModel::CreateFeatureRequestPageModel(QObject* parent) : PageModel(parent) {}

CreateFeatureRequestPageModel::CreateFeatureRequestPageModel(std::shared_ptr<state::Container> container,
                                                             AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void CreateFeatureRequestPageModel::setField(QString& field, const QString& text, int limit) {
  const QString kept = text.left(limit);
  // Compared after the cut: a 101st character typed at the end of a full title leaves the same
  // 100, so nothing is emitted.
  if (kept == field) return;
  field = kept;
  emit fieldsChanged();
}

void CreateFeatureRequestPageModel::setTitle(const QString& text) { setField(title_, text, kTitleLimit); }
void CreateFeatureRequestPageModel::setDescription(const QString& text) {
  setField(description_, text, kDescriptionLimit);
}
void CreateFeatureRequestPageModel::setTags(const QString& text) { setField(tags_, text, kTagsLimit); }

QString CreateFeatureRequestPageModel::titleCounter() const { return counter(title_, kTitleLimit); }
QString CreateFeatureRequestPageModel::descriptionCounter() const { return counter(description_, kDescriptionLimit); }
QString CreateFeatureRequestPageModel::tagsCounter() const { return counter(tags_, kTagsLimit); }

void CreateFeatureRequestPageModel::setSubmitting(bool on) {
  if (on == submitting_) return;
  submitting_ = on;
  emit submittingChanged();
}

void CreateFeatureRequestPageModel::submit() {
  if (!hasContainer()) return;
  if (!container()->read(currentUserProvider)->formalAccount()) {
    showMessage(QStringLiteral("请先登录"));
    // Pushed on top of the form, whose fields stay as typed.
    if (router()) router()->push(QStringLiteral("/login"));
    return;
  }
  if (title_.trimmed().isEmpty()) {
    showMessage(QStringLiteral("请输入需求标题"));
    return;
  }
  if (description_.trimmed().isEmpty()) {
    showMessage(QStringLiteral("请输入需求描述"));
    return;
  }
  if (submitting_) return;
  // Raised before the launch, so a second press during the request stops at the check above.
  setSubmitting(true);
  // The task gets its own copies, so edits made while it runs do not change what is sent.
  launch(submitTask(title_.trimmed(), description_.trimmed(), tags_.trimmed()), QStringLiteral("提交需求"));
}

QCoro::Task<> CreateFeatureRequestPageModel::submitTask(QString title, QString description, QString tags) {
  auto guard = guardOf(this);
  auto service = container()->read(featureRequestServiceProvider);
  std::optional<QString> failure;
  try {
    auto sending = service->create(title, description, tags);
    co_await sending;
  } catch (...) {
    // Only kept here; showing it needs the model, which may be gone until the guard is checked.
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!guard) co_return;
  // Lowered on both outcomes, so a refused request can be sent again.
  setSubmitting(false);
  if (failure) {
    showFailure(QStringLiteral("提交失败: ") + *failure);
    co_return;
  }
  showMessage(QStringLiteral("提交成功，审核通过后将显示在需求墙"));
  if (router()) router()->pop();
}

}  // namespace pellbrook
