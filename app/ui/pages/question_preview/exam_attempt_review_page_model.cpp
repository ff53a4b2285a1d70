/*
 * Loads one attempt and shows it as a summary and a list of cards. load() fetches the attempt's
 * detail, reads the questions its answers name from the local question service, and joins both
 * into review_. The getters derive everything from review_ and give empty or zero values while it
 * is unset. Each load carries a generation number, and only the latest one may store its result
 * and end the loading state.
 */
#include "ui/pages/question_preview/exam_attempt_review_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/storage/data_service_providers.h"
#include "ui/pages/question_preview/question_preview_navigation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

ExamAttemptReviewPageModel::ExamAttemptReviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                       QString examId, QString title, QString practiceTitle,
                                                       QObject* parent)
    : QuestionPreviewPageModel(kLoadName, std::move(container), router, std::move(title), std::move(practiceTitle),
                               parent),
      examId_(std::move(examId)) {
  // Belongs in this constructor and not in the base one: only here is examId_ set and do virtual
  // calls reach this class.
  componentComplete();
}

void ExamAttemptReviewPageModel::setExamId(const QString& id) {
  // The id is stored and announced whatever isReady() says; only the reload depends on it. Setting
  // an equal id does nothing.
  if (setArgument(examId_, id) && isReady()) reload();
}

QCoro::Task<> ExamAttemptReviewPageModel::load() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  // Cleared before startLoading() emits changed(), so the old attempt's summary and cards
  // disappear as the spinner comes up, and practise() and openEntry() do nothing meanwhile.
  review_.reset();
  const int generation = startLoading();
  std::optional<ExamAttemptReview> review;
  QString failure;
  try {
    auto attempts = container()->read(attemptsServiceProvider);
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await opening;
    // The page may be destroyed during any of the waits. The guard is tested after each one,
    // before members such as examId_ or title() are read again.
    if (!alive) co_return;
    auto request = attempts->attemptDetail(examId_, QStringLiteral("获取历史详情失败"));
    const Json body = co_await request;
    if (!alive) co_return;
    const Json* exam = presentField(body, "exam");
    const Json* answersField = presentField(body, "answers");
    const auto answers = readExamAttemptAnswers(answersField ? *answersField : Json::array());
    QStringList ids;
    for (const auto& answer : answers) ids << answer.questionId;
    auto reading = questions->getByIdsInOrder(ids);
    const std::vector<Question> found = co_await reading;
    if (!alive) co_return;
    // The map serves lookup only: the order of the cards comes from the answers, not from the
    // questions read here.
    std::map<QString, Question> byId;
    for (const Question& q : found) byId.emplace(q.id(), q);
    review = buildExamAttemptReview(exam && exam->is_object() ? *exam : Json::object(), answers, byId, title());
  } catch (...) {
    LogUtils::log(QStringLiteral("加载历史详情失败: ") + pellbrook::errorText(std::current_exception()));
    failure = QStringLiteral("加载历史详情失败：") + friendlyErrorMessage(std::current_exception());
  }
  // If the id changes during load 1, load 2 starts; when load 1 ends after that, it returns here
  // and leaves both the data and the status to load 2.
  if (!alive || !isLatestLoad(generation)) co_return;
  // Must come before finishLoading(), whose changed() makes the bindings read review_.
  review_ = std::move(review);
  finishLoading(failure);
}

QString ExamAttemptReviewPageModel::summaryTitle() const { return review_ ? review_->summaryTitle : QString(); }

QString ExamAttemptReviewPageModel::summaryLine() const {
  if (!review_) return {};
  // The first number includes unmarked answers while the accuracy leaves them out: five done, two
  // right and two unmarked read as 66.7%, not 40%.
  return QStringLiteral("本次已做 %1 题，答对 %2 题，正确率 %3。")
      .arg(review_->entries.size())
      .arg(review_->rightCount)
      .arg(review_->accuracyText());
}

QString ExamAttemptReviewPageModel::practiceLabel() const {
  return QStringLiteral("练本次已做题（%1）").arg(review_ ? review_->entries.size() : 0);
}

QVariantList ExamAttemptReviewPageModel::entries() const {
  QVariantList out;
  if (!review_) return out;
  // Numbers the cards shown, from 1 and without gaps for answers that were left out. A card's
  // number is thus its openEntry() index plus one.
  int number = 0;
  for (const ExamAttemptEntry& entry : review_->entries) {
    ++number;
    QString verdict = QStringLiteral("wrong");
    QString verdictText = QStringLiteral("答错");
    if (entry.answer.verdict == ExamAttemptAnswer::Verdict::Right) {
      verdict = QStringLiteral("right");
      verdictText = QStringLiteral("答对");
    } else if (entry.answer.verdict == ExamAttemptAnswer::Verdict::Unmarked) {
      verdict = QStringLiteral("unmarked");
      verdictText = QStringLiteral("已作答");
    }
    out << QVariantMap{{QStringLiteral("number"), number},
                       {QStringLiteral("questionId"), entry.question.id()},
                       {QStringLiteral("verdict"), verdict},
                       {QStringLiteral("verdictText"), verdictText},
                       {QStringLiteral("answer"), entry.answer.content.trimmed()},
                       {QStringLiteral("text"), questionContentToPlainText(decodeQuestionContent(entry.question.title()))}};
  }
  return out;
}

void ExamAttemptReviewPageModel::practise() {
  if (!router() || !canPractise()) return;
  // Hands over the ids of the review's entries, so questions missing from the local bank are not
  // practised. canPractise() has made sure that review_ is set.
  openPracticeSession(*router(), review_->questionIds(), review_->summaryTitle, review_->subjectId);
}

void ExamAttemptReviewPageModel::openEntry(int index) {
  // The index comes from QML, so it is checked against both ends; the negative test has to precede
  // the cast to size_t below. Index 2 opens the third entry, titled "第3题".
  if (!router() || !review_ || index < 0 || index >= int(review_->entries.size())) return;
  openSingleQuestionPreview(*router(), review_->entries[size_t(index)].question.id(),
                            review_->summaryTitle + QStringLiteral(" · 第%1题").arg(index + 1), practiceTitle());
}

}  // namespace pellbrook
