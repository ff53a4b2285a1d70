/*
 * Shows a given list of question ids as rows, using the questions the local bank holds. load()
 * reads them into found_, from which rows(), openRow() and canPractise() work, while the practice
 * button and its label use the full id list. As in the other previews, a load that is no longer
 * the latest leaves no trace.
 */
#include "ui/pages/question_preview/question_group_review_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"
#include "ui/pages/question_preview/question_preview_navigation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

QuestionGroupReviewPageModel::QuestionGroupReviewPageModel(std::shared_ptr<state::Container> container,
                                                           AppRouter* router, QString title, QStringList questionIds,
                                                           QString practiceTitle, QObject* parent)
    : QuestionPreviewPageModel(kLoadName, std::move(container), router, std::move(title), std::move(practiceTitle),
                               parent),
      questionIds_(std::move(questionIds)) {
  componentComplete();
}

void QuestionGroupReviewPageModel::setQuestionIds(const QStringList& ids) {
  // Only a list that differs from the present one can cause a reload; it is stored even when
  // isReady() is false.
  if (setArgument(questionIds_, ids) && isReady()) reload();
}

QCoro::Task<> QuestionGroupReviewPageModel::load() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  // found_ is left alone here, so the previous rows remain available until this load ends.
  const int generation = startLoading();
  std::vector<Question> found;
  QString failure;
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await opening;
    // Needed before the next line, which reads questionIds_ from the page after a wait.
    if (!alive) co_return;
    auto reading = questions->getByIdsInOrder(questionIds_);
    found = co_await reading;
  } catch (...) {
    LogUtils::log(QStringLiteral("加载题目分组失败: ") + pellbrook::errorText(std::current_exception()));
    failure = QStringLiteral("加载题目失败：") + friendlyErrorMessage(std::current_exception());
  }
  if (!alive || !isLatestLoad(generation)) co_return;
  // After a failure the local list is empty, so the old rows go away together with the error's
  // arrival.
  found_ = std::move(found);
  finishLoading(failure);
}

QString QuestionGroupReviewPageModel::practiceLabel() const {
  // With ten ids of which eight are found, the label says 10 while rows() has eight entries.
  return QStringLiteral("练本组题（%1）").arg(questionIds_.size());
}

QVariantList QuestionGroupReviewPageModel::rows() const {
  QVariantList out;
  int number = 0;
  for (const Question& q : found_) {
    out << QVariantMap{{QStringLiteral("number"), ++number},
                       {QStringLiteral("questionId"), q.id()},
                       {QStringLiteral("text"), questionContentToPlainText(decodeQuestionContent(q.title()))}};
  }
  return out;
}

void QuestionGroupReviewPageModel::practise() {
  if (!router() || !canPractise()) return;
  // The subject is taken from the first question found, which exists because canPractise() was
  // tested; the ids include those that were not found.
  openPracticeSession(*router(), questionIds_, title(), found_.front().subjectid());
}

void QuestionGroupReviewPageModel::openRow(int index) {
  // The index refers to found_, not to questionIds_: when ids are missing, the same position may
  // mean different questions in the two lists.
  if (!router() || index < 0 || index >= int(found_.size())) return;
  openSingleQuestionPreview(*router(), found_[size_t(index)].id(), title() + QStringLiteral(" · 第%1题").arg(index + 1),
                            practiceTitle());
}

}  // namespace pellbrook
