/*
 * Loads one question and its answers from the local bank and turns them into the map the card
 * draws. The question comes first, because the answers are fetched by its id. Each load takes a
 * number from startLoading(), and only the latest one writes question_ and card_, which are set or
 * cleared together. practise() works from the loaded question, not from the id argument.
 */
#include "ui/pages/question_preview/single_question_preview_page_model.h"

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"
#include "ui/pages/question_preview/question_preview_navigation.h"
#include "ui/widgets/question/question_card.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

SingleQuestionPreviewPageModel::SingleQuestionPreviewPageModel(std::shared_ptr<state::Container> container,
                                                               AppRouter* router, QString questionId, QString title,
                                                               QString practiceTitle, QObject* parent)
    : QuestionPreviewPageModel(kLoadName, std::move(container), router, std::move(title), std::move(practiceTitle),
                               parent),
      questionId_(std::move(questionId)) {
  // The body runs after questionId_ is initialised, so whatever completion starts already sees the
  // id.
  componentComplete();
}

void SingleQuestionPreviewPageModel::setQuestionId(const QString& id) {
  if (setArgument(questionId_, id) && isReady()) reload();
}

void SingleQuestionPreviewPageModel::setActionLabel(const QString& label) {
  if (!label.isEmpty()) setArgument(actionLabel_, label);
}

QCoro::Task<> SingleQuestionPreviewPageModel::load() {
  if (!hasContainer()) co_return;
  // The page can be destroyed while an await is suspended, so alive is tested after each one
  // before a member is touched.
  auto alive = guardOf(this);
  const int generation = startLoading();
  std::optional<Question> question;
  std::vector<Answer> answers;
  QString failure;
  // Which step failed decides the words: the question or its options.
  QString prefix = QStringLiteral("加载题目失败：");
  try {
    auto openingQuestions = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await openingQuestions;
    if (!alive) co_return;
    auto reading = questions->getById(questionId_);
    question = co_await reading;
    if (!alive) co_return;
    // A question the local bank does not hold says so instead of loading forever.
    if (!question) throw ServiceError(QStringLiteral("题目不存在或已从本地题库移除"));
    prefix = QStringLiteral("加载选项失败：");
    auto openingAnswers = state::awaitFuture(*container(), answerServiceProvider);
    auto answerService = co_await openingAnswers;
    if (!alive) co_return;
    auto readingAnswers = answerService->getAnswersByQuestionId(question->id());
    answers = co_await readingAnswers;
    if (!alive) co_return;
  } catch (...) {
    // An await may throw after the page has gone, so only locals are used until the check below.
    LogUtils::log(QStringLiteral("加载题目预览失败: ") + pellbrook::errorText(std::current_exception()));
    failure = prefix + friendlyErrorMessage(std::current_exception());
  }
  // If load 2 starts while load 1 is waiting, load 1 leaves here without storing its result or
  // calling finishLoading().
  if (!alive || !isLatestLoad(generation)) co_return;
  if (failure.isEmpty()) {
    question_ = std::move(question);
    card_ = questionCardView(*question_, answers);
  } else {
    // Drops the question of an earlier load too, so practise() does nothing while the failure is
    // shown.
    question_.reset();
    card_.clear();
  }
  finishLoading(failure);
}

void SingleQuestionPreviewPageModel::practise() {
  if (!router() || !question_) return;
  openPracticeSession(*router(), {question_->id()}, practiceTitle(), question_->subjectid());
}

}  // namespace pellbrook
