#include "ui/pages/question_preview/question_group_review_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/providers/data_service_providers.h"
#include "ui/pages/question_preview/question_preview_navigation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

QuestionGroupReviewPageModel::QuestionGroupReviewPageModel(std::shared_ptr<state::Container> container,
                                                           AppRouter* router, QString title, QStringList questionIds,
                                                           QString practiceTitle, QObject* parent)
    : PageModel(std::move(container), router, parent),
      title_(std::move(title)),
      questionIds_(std::move(questionIds)),
      practiceTitle_(std::move(practiceTitle)) {
  componentComplete();
}

void QuestionGroupReviewPageModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit argumentsChanged();
}

void QuestionGroupReviewPageModel::setQuestionIds(const QStringList& ids) {
  if (ids == questionIds_) return;
  questionIds_ = ids;
  emit argumentsChanged();
  if (isReady()) reload();
}

void QuestionGroupReviewPageModel::setDescription(const QString& text) {
  if (text == description_) return;
  description_ = text;
  emit argumentsChanged();
}

void QuestionGroupReviewPageModel::setPracticeTitle(const QString& title) {
  if (title == practiceTitle_) return;
  practiceTitle_ = title;
  emit argumentsChanged();
}

void QuestionGroupReviewPageModel::reload() { launch(load(), QStringLiteral("加载题目分组")); }

QCoro::Task<> QuestionGroupReviewPageModel::load() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  const int generation = ++generation_;
  status_ = QStringLiteral("loading");
  errorText_.clear();
  emit changed();
  std::vector<Question> found;
  QString failure;
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await opening;
    if (!alive) co_return;
    auto reading = questions->getByIdsInOrder(questionIds_);
    found = co_await reading;
  } catch (...) {
    LogUtils::log(QStringLiteral("加载题目分组失败: ") + pellbrook::errorText(std::current_exception()));
    failure = QStringLiteral("加载题目失败：") + friendlyErrorMessage(std::current_exception());
  }
  if (!alive || generation != generation_) co_return;
  found_ = std::move(found);
  errorText_ = failure;
  status_ = failure.isEmpty() ? QStringLiteral("ready") : QStringLiteral("error");
  emit changed();
}

QString QuestionGroupReviewPageModel::practiceLabel() const {
  return QStringLiteral("练本组题（%1）").arg(questionIds_.size());
}

QVariantList QuestionGroupReviewPageModel::rows() const {
  QVariantList out;
  int number = 0;
  for (const Question& q : found_) {
    out << QVariantMap{{QStringLiteral("number"), ++number},
                       {QStringLiteral("questionId"), q.id},
                       {QStringLiteral("text"), questionContentToPlainText(decodeQuestionContent(q.title))}};
  }
  return out;
}

void QuestionGroupReviewPageModel::practise() {
  if (!router() || !canPractise()) return;
  openPracticeSession(*router(), questionIds_, title_, found_.front().subjectid);
}

void QuestionGroupReviewPageModel::openRow(int index) {
  if (!router() || index < 0 || index >= int(found_.size())) return;
  openSingleQuestionPreview(*router(), found_[size_t(index)].id, title_ + QStringLiteral(" · 第%1题").arg(index + 1),
                            practiceTitle_);
}

}  // namespace pellbrook
