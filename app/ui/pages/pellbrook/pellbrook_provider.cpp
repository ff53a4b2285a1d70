#include "ui/pages/pellbrook/pellbrook_provider.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <random>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/state_error.h"
#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "data/services/favorites_service.h"
#include "utils/guid.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kDaily = QStringLiteral("daily");

bool isTrue(const Json& map, const char* key) {
  if (!map.is_object()) return false;
  auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

QString replyMessage(const Json& reply, const QString& fallback) {
  if (reply.is_object()) {
    auto it = reply.find("msg");
    if (it != reply.end() && !it->is_null()) return it->is_string() ? toQString(it->get<std::string>()) : toQString(it->dump());
  }
  return fallback;
}

QString jsonText(const Json& value) {
  return value.is_string() ? toQString(value.get<std::string>()) : (value.is_null() ? QString() : toQString(value.dump()));
}

QString textOf(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  return it == map.end() ? QString() : jsonText(*it);
}

QString newUuid() { return Guid::create().text(); }

QStringList splitIds(const QString& text) { return text.split(QLatin1Char(',')); }

// The failure as text: a state error prints "Bad state: ...", a service error "Exception: ...".
QString failureText(const std::exception& e) {
  if (dynamic_cast<const AppError*>(&e)) return errorText(e);
  return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

int answeredCount(const QList<QuestionViewModel>& questions) {
  return static_cast<int>(std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isAnswered; }));
}

int rightCountOf(const QList<QuestionViewModel>& questions) {
  return static_cast<int>(
      std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isCorrect == true; }));
}

double progressOf(const QList<QuestionViewModel>& questions, int total) {
  return total > 0 ? static_cast<double>(answeredCount(questions)) / total : 0.0;
}

QVariantMap variantMap(const Json& object) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(object.dump())).toVariant().toMap();
}

QDateTime parseUseTime(const Json& answer) {
  auto it = answer.find("useTime");
  if (it == answer.end() || !it->is_string()) throw ServiceError(QStringLiteral("答题记录缺少作答时间"));
  const QString text = toQString(it->get<std::string>());
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
  if (!t.isValid()) throw ServiceError(QStringLiteral("Invalid date format: ") + text);
  return t.toLocalTime();
}

}  // namespace

PellbrookNotifier::PellbrookNotifier(state::Ref& ref, const PellbrookParams& params)
    : ref_(ref.shared()),
      subjectId_(params.subjectId),
      questionIds_(params.questionIds),
      dailyPracticeId_(params.dailyPracticeId),
      examId_(params.examId) {
  state_.objectName = params.title;
  state_.filter = params.filter;
  state_.action = params.action;
  state_.loadState = params.loadState;
  state_.removeOnRight = params.removeOnRight;
  state_.isLoading = true;
  launch(initialize(), QStringLiteral("练习初始化"));
}

PellbrookNotifier::~PellbrookNotifier() { QObject::disconnect(outboxConnection_); }

void PellbrookNotifier::publish(PellbrookState next) {
  state_ = std::move(next);
  emit changed();
}

QCoro::Task<std::shared_ptr<AnswerOutbox>> PellbrookNotifier::outbox() {
  if (!outbox_) {
    auto alive = guardOf(this);
    auto opening = state::awaitFuture(ref_->container(), answerOutboxProvider);
    auto box = co_await opening;
    if (!alive) co_return box;
    if (!outbox_) {
      outbox_ = box;
      outboxConnection_ = connect(box.get(), &AnswerOutbox::delivered, this, &PellbrookNotifier::onDelivered);
    }
  }
  auto box = outbox_;
  co_return box;
}

// --- loading -------------------------------------------------------------------------

QCoro::Task<> PellbrookNotifier::initialize() {
  auto alive = guardOf(this);
  try {
    if (state_.loadState == 2 && examId_) {
      const QString id = *examId_;
      LogUtils::log(QStringLiteral("🔍 从服务器加载考试记录: ") + id);
      auto exams = ref_->container().read(examApiServiceProvider);
      std::optional<Json> data;
      QString failure;
      try {
        auto request = exams->detailOptimized(id);
        ApiResponse reply = co_await request;
        if (!alive) co_return;
        if (isTrue(reply.data, "success")) {
          data = reply.data;
        } else {
          failure = replyMessage(reply.data, QStringLiteral("加载考试记录失败"));
          LogUtils::log(QStringLiteral("❌ 加载考试记录失败: ") + failure);
        }
      } catch (const std::exception& e) {
        if (!alive) co_return;
        failure = errorText(e);
        LogUtils::log(QStringLiteral("❌ 加载考试记录异常: ") + failure);
      }
      if (data) {
        recordReady_ = true;
        auto loading = loadFromExamData(*data);
        co_await loading;
        if (!alive) co_return;
        LogUtils::log(QStringLiteral("✅ 考试记录加载成功"));
      } else {
        // The saved attempt stays as it is: the user retries or starts anew.
        publish(state_.copyWith({.isLoading = false,
                                 .error = StateError(QStringLiteral("加载练题记录失败: ") + failure).text(),
                                 .resumeFailed = true}));
      }
      co_return;
    }
    LogUtils::log(QStringLiteral("✅ 新练习：加载题目"));
    auto loading = loadQuestions();
    co_await loading;
  } catch (const std::exception& e) {
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("❌ 初始化失败: ") + errorText(e));
    publish(state_.copyWith({.isLoading = false, .error = failureText(e)}));
  }
}

void PellbrookNotifier::retryResume() {
  if (!state_.resumeFailed) return;
  publish(state_.copyWith({.isLoading = true, .resumeFailed = false}));
  launch(initialize(), QStringLiteral("练习初始化"));
}

void PellbrookNotifier::startNewAttempt() {
  if (!state_.resumeFailed) return;
  examId_.reset();
  recordReady_ = false;
  publish(state_.copyWith({.isLoading = true, .resumeFailed = false}));
  launch(loadQuestions(), QStringLiteral("加载题目"));
}

QCoro::Task<PellbrookNotifier::DataServices> PellbrookNotifier::dataServices() {
  auto& container = ref_->container();
  DataServices s;
  auto questions = state::awaitFuture(container, questionServiceProvider);
  s.questions = co_await questions;
  auto answers = state::awaitFuture(container, answerServiceProvider);
  s.answers = co_await answers;
  auto notes = state::awaitFuture(container, noteServiceProvider);
  s.notes = co_await notes;
  auto favorites = state::awaitFuture(container, favoritesServiceProvider);
  s.favorites = co_await favorites;
  co_return s;
}

QCoro::Task<> PellbrookNotifier::loadQuestions() {
  auto alive = guardOf(this);
  try {
    auto gathering = dataServices();
    const DataServices services = co_await gathering;
    if (!alive) co_return;
    const auto& questionService = services.questions;
    const auto& answerService = services.answers;
    const auto& noteService = services.notes;
    const auto& favorites = services.favorites;

    std::vector<Question> questions;
    if (questionIds_ && !questionIds_->isEmpty()) {
      auto reading = questionService->getByIdsInOrder(*questionIds_);
      questions = co_await reading;
    } else if (state_.filter && !state_.filter->isEmpty()) {
      auto reading = questionService->getAllByFiltered(*state_.filter);
      questions = co_await reading;
    }
    if (!alive) co_return;

    const QString subject = subjectId_.value_or(QString());
    LogUtils::log(QStringLiteral("[做题页面] 开始批量加载收藏状态 - SubjectId: ") + subject +
                  QStringLiteral(", QuestionCount: ") + QString::number(questions.size()));
    auto favoriteRead = favorites->getFavoriteQuestionIds(subject);
    const QStringList favoriteIds = co_await favoriteRead;
    if (!alive) co_return;
    const QSet<QString> favoriteSet(favoriteIds.begin(), favoriteIds.end());
    LogUtils::log(QStringLiteral("[做题页面] 收藏状态加载完成 - FavoriteCount: ") + QString::number(favoriteSet.size()) +
                  QStringLiteral(", FavoriteIds: ") + favoriteIds.join(QStringLiteral(", ")));

    QStringList ids;
    for (const auto& q : questions) ids << q.id;
    auto optionsRead = answerService->getAnswersByQuestionIds(ids);
    const auto options = co_await optionsRead;
    auto notesRead = noteService->getNotesByQuestionIds(ids);
    const auto notes = co_await notesRead;
    if (!alive) co_return;

    QList<QuestionViewModel> models;
    for (int i = 0; i < static_cast<int>(questions.size()); ++i) {
      QuestionViewModel vm;
      vm.question = questions[static_cast<size_t>(i)];
      vm.answers = options.value(vm.question.id);
      vm.questionIndex = i;
      vm.isFavorite = favoriteSet.contains(vm.question.id);
      if (notes.contains(vm.question.id)) vm.note = notes.value(vm.question.id).content;
      LogUtils::log(QStringLiteral("[做题页面] 题目 %1 - QuestionId: %2, IsFavorite: %3, HasNote: %4")
                        .arg(i + 1)
                        .arg(vm.question.id, vm.isFavorite ? QStringLiteral("true") : QStringLiteral("false"),
                             vm.note ? QStringLiteral("true") : QStringLiteral("false")));
      models.append(std::move(vm));
    }
    const int count = static_cast<int>(models.size());
    publish(state_.copyWith({.questions = models, .totalQuestions = count, .isLoading = false}));

    try {
      auto creating = createExam();
      co_await creating;
    } catch (const std::exception& e) {
      if (!alive) co_return;
      LogUtils::log(QStringLiteral("⚠️ 初始化阶段创建练题记录失败，后续作答时重试: ") + errorText(e));
    }
  } catch (const std::exception& e) {
    if (!alive) co_return;
    publish(state_.copyWith({.isLoading = false, .error = failureText(e)}));
  }
}

QCoro::Task<> PellbrookNotifier::loadFromExamData(Json data) {
  auto alive = guardOf(this);
  try {
    LogUtils::log(QStringLiteral("📝 _loadFromExamData: 从 API 响应加载"));
    const auto examIt = data.find("exam");
    if (examIt == data.end() || !examIt->is_object()) {
      LogUtils::log(QStringLiteral("❌ examData 为空"));
      auto loading = loadQuestions();
      co_await loading;
      co_return;
    }
    const Json exam = *examIt;
    examId_ = textOf(exam, "id");
    auto gathering = dataServices();
    const DataServices services = co_await gathering;
    if (!alive) co_return;
    const auto& questionService = services.questions;
    const auto& answerService = services.answers;
    const auto& noteService = services.notes;
    const auto& favorites = services.favorites;

    int expected = 50;
    if (auto it = exam.find("totalQuestions"); it != exam.end() && it->is_number_integer()) expected = it->get<int>();

    // The stored list: the versioned progress text, or an older comma-separated one.
    const QString stored = textOf(exam, "questionIds");
    QStringList storedIds;
    int savedIndex = 0;
    if (!stored.isEmpty()) {
      bool versioned = false;
      try {
        const Json parsed = Json::parse(toStd(stored));
        if (parsed.is_object() && parsed.value("version", Json()) == "1.0") {
          const Json ids = parsed.value("questionIds", Json::array());
          const Json index = parsed.value("currentIndex", Json(0));
          if (ids.is_array() && std::all_of(ids.begin(), ids.end(), [](const Json& v) { return v.is_string(); }) &&
              index.is_number_integer()) {
            for (const Json& id : ids) storedIds << toQString(id.get<std::string>());
            savedIndex = index.get<int>();
            versioned = true;
            LogUtils::log(QStringLiteral("✅ 使用新格式: %1 道题, 当前索引: %2").arg(storedIds.size()).arg(savedIndex));
          }
        }
        if (!versioned) {
          storedIds = splitIds(stored);
          LogUtils::log(QStringLiteral("✅ 使用旧格式（JSON但无version）: %1 道题").arg(storedIds.size()));
        }
      } catch (const Json::exception&) {
        storedIds = splitIds(stored);
        LogUtils::log(QStringLiteral("✅ 使用旧格式（逗号分隔）: %1 道题").arg(storedIds.size()));
      }
    } else {
      LogUtils::log(QStringLiteral("⚠️ questionIds 为空，使用旧逻辑随机生成题目"));
    }

    // Answers given so far; the last one of each question counts.
    QStringList answeredIds;
    QHash<QString, Json> answerOf;
    if (auto it = data.find("answers"); it != data.end() && !it->is_null()) {
      if (!it->is_array()) throw ServiceError(QStringLiteral("答题记录格式错误"));
      for (const Json& answer : *it) {
        if (!answer.is_object()) throw ServiceError(QStringLiteral("答题记录格式错误"));
        const QString questionId = textOf(answer, "questionId");
        if (!answerOf.contains(questionId)) answeredIds << questionId;
        answerOf.insert(questionId, answer);
      }
    }
    LogUtils::log(QStringLiteral("📊 已答题目ID: {") + answeredIds.join(QStringLiteral(", ")) + QLatin1Char('}'));

    const QString subject = subjectId_.value_or(QString());
    LogUtils::log(QStringLiteral("[做题页面-继续] 开始批量加载收藏状态 - SubjectId: ") + subject);
    auto favoriteRead = favorites->getFavoriteQuestionIds(subject);
    const QStringList favoriteIds = co_await favoriteRead;
    if (!alive) co_return;
    const QSet<QString> favoriteSet(favoriteIds.begin(), favoriteIds.end());
    LogUtils::log(QStringLiteral("[做题页面-继续] 收藏状态加载完成 - FavoriteCount: ") +
                  QString::number(favoriteSet.size()));

    auto answered = [&](const Question& q, const Json& answer) {
      QString given = textOf(answer, "content");
      if (!answer.contains("content") || answer["content"].is_null()) given = textOf(answer, "userAnswer");
      const QDateTime time = parseUseTime(answer);
      qint64 result = 0;
      if (auto r = answer.find("result"); r != answer.end() && r->is_number_integer()) result = r->get<qint64>();
      AnswerResultRecord record(textOf(answer, "id"), given, time, time, q.id, subject, q.testpaperid.value_or(QString()),
                                result, time, q.chapterid, q.knowledgepointid);
      return std::make_pair(record, result == 1);
    };

    QList<QuestionViewModel> models;
    if (!storedIds.isEmpty()) {
      auto reading = questionService->getByIds(storedIds);
      const auto rows = co_await reading;
      auto optionsRead = answerService->getAnswersByQuestionIds(storedIds);
      const auto options = co_await optionsRead;
      auto notesRead = noteService->getNotesByQuestionIds(storedIds);
      const auto notes = co_await notesRead;
      if (!alive) co_return;
      QHash<QString, Question> byId;
      for (const auto& q : rows) byId.insert(q.id, q);
      int n = 0;
      for (const QString& id : storedIds) {
        if (!byId.contains(id)) {
          LogUtils::log(QStringLiteral("⚠️ 题目不存在: ") + id);
          continue;
        }
        QuestionViewModel vm;
        vm.question = byId.value(id);
        vm.answers = options.value(id);
        vm.questionIndex = n++;
        vm.isFavorite = favoriteSet.contains(id);
        if (notes.contains(id)) vm.note = notes.value(id).content;
        if (answerOf.contains(id)) {
          auto [record, right] = answered(vm.question, answerOf.value(id));
          vm.content = record;
          vm.isAnswered = true;
          vm.isCorrect = right;
        } else {
          vm.isCorrect = false;
        }
        models.append(std::move(vm));
      }
    } else {
      auto reading = questionService->getByIds(answeredIds);
      const auto rows = co_await reading;
      auto optionsRead = answerService->getAnswersByQuestionIds(answeredIds);
      const auto options = co_await optionsRead;
      if (!alive) co_return;
      QHash<QString, Question> byId;
      for (const auto& q : rows) byId.insert(q.id, q);
      for (int k = 0; k < answeredIds.size(); ++k) {
        const QString& id = answeredIds[k];
        if (!byId.contains(id)) continue;
        QuestionViewModel vm;
        vm.question = byId.value(id);
        vm.answers = options.value(id);
        vm.questionIndex = k;
        vm.isFavorite = favoriteSet.contains(id);
        auto [record, right] = answered(vm.question, answerOf.value(id));
        vm.content = record;
        vm.isAnswered = true;
        vm.isCorrect = right;
        models.append(std::move(vm));
      }
      const int c = static_cast<int>(answeredIds.size());
      if (expected > c) {
        QuestionSelection rest = QuestionSelection::bySubject(subject);
        rest.excludedIds = answeredIds;
        auto filling = questionService->getAllByFiltered(rest);
        auto fill = co_await filling;
        if (!alive) co_return;
        std::shuffle(fill.begin(), fill.end(), std::mt19937(QRandomGenerator::global()->generate()));
        fill.resize(std::min(fill.size(), static_cast<size_t>(expected - c)));
        QStringList fillIds;
        for (const auto& q : fill) fillIds << q.id;
        auto fillOptionsRead = answerService->getAnswersByQuestionIds(fillIds);
        const auto fillOptions = co_await fillOptionsRead;
        if (!alive) co_return;
        for (int i = 0; i < static_cast<int>(fill.size()); ++i) {
          QuestionViewModel vm;
          vm.question = fill[static_cast<size_t>(i)];
          vm.answers = fillOptions.value(vm.question.id);
          vm.isCorrect = false;
          vm.questionIndex = c + i;
          vm.isFavorite = favoriteSet.contains(vm.question.id);
          models.append(std::move(vm));
        }
      }
    }

    const int count = static_cast<int>(models.size());
    auto firstUnanswered = [&] {
      for (int i = 0; i < count; ++i) {
        if (!models[i].isAnswered) return i;
      }
      return 0;
    };
    int current = savedIndex;
    if (savedIndex < 1 || savedIndex >= count) {
      // A saved index past the list (questions missing locally) is brought back too.
      current = firstUnanswered();
      LogUtils::log(QStringLiteral("🎯 跳转到第 %1 题（第一道未答题）").arg(current + 1));
    } else {
      LogUtils::log(QStringLiteral("🎯 使用保存的索引: 第 %1 题").arg(current + 1));
    }
    LogUtils::log(QStringLiteral("📊 实际加载题目数: %1/%2").arg(count).arg(expected));
    publish(state_.copyWith({.questions = models,
                             .currentIndex = current,
                             .totalQuestions = count,
                             .progress = progressOf(models, count),
                             .rightCount = rightCountOf(models),
                             .isLoading = false}));
  } catch (const std::exception& e) {
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("❌ _loadFromExamData 失败: ") + errorText(e));
    publish(state_.copyWith({.isLoading = false, .error = failureText(e)}));
  }
}

// --- the practice record -------------------------------------------------------------

QString PellbrookNotifier::progressText() const {
  Json ids = Json::array();
  for (const auto& q : state_.questions) ids.push_back(toStd(q.question.id));
  Json doSeri = Json::object();
  doSeri["version"] = "1.0";
  doSeri["questionIds"] = std::move(ids);
  doSeri["currentIndex"] = state_.currentIndex;
  return toQString(doSeri.dump());
}

Json PellbrookNotifier::creationBody() const {
  const QuestionViewModel* first = state_.questions.isEmpty() ? nullptr : &state_.questions.front();
  auto firstOf = [&](const std::optional<QString> Question::*field) {
    return first ? (first->question.*field).value_or(QString()) : QString();
  };
  QString objectId;
  if (state_.action == kDaily) objectId = dailyPracticeId_.value_or(QString());
  else if (state_.action == QLatin1String("testpaper")) objectId = firstOf(&Question::testpaperid);
  else if (state_.action == QLatin1String("chapter")) objectId = firstOf(&Question::chapterid);
  else if (state_.action == QLatin1String("knowledgepoint")) objectId = firstOf(&Question::knowledgepointid);
  Json body = Json::object();
  body["examId"] = toStd(examId_.value_or(QString()));
  body["subjectId"] = subjectId_ ? Json(toStd(*subjectId_)) : Json(nullptr);
  body["objectName"] = toStd(state_.objectName);
  body["totalQuestions"] = state_.questions.size();
  body["startTime"] = toStd(isoLocalText(QDateTime::currentDateTime()));
  body["doSeri"] = toStd(progressText());
  body["action"] = toStd(state_.action.isEmpty() ? QStringLiteral("practice") : state_.action);
  body["objectId"] = toStd(objectId);
  body["testpaperId"] = toStd(objectId);
  return body;
}

QCoro::Task<> PellbrookNotifier::createExam() {
  auto alive = guardOf(this);
  if (recordReady_ && examId_ && !examId_->isEmpty()) co_return;
  if (recordKept_) throw StateError(QStringLiteral("练题记录等待上传"));
  if (!examId_) examId_ = newUuid();
  try {
    const Json body = creationBody();
    auto exams = ref_->container().read(examApiServiceProvider);
    auto sending = exams->create(body);
    ApiResponse reply = co_await sending;
    if (!alive) co_return;
    if (!isTrue(reply.data, "success")) {
      throw StateError(replyMessage(reply.data, QStringLiteral("练题记录创建失败")));
    }
    recordReady_ = true;
    LogUtils::log(QStringLiteral("✅ 练题记录已创建: %1, 题目数: %2").arg(*examId_).arg(state_.questions.size()));
  } catch (const std::exception& e) {
    if (alive) {
      examId_.reset();
      recordReady_ = false;
    }
    LogUtils::log(QStringLiteral("❌ 创建练题记录失败: ") + errorText(e));
    throw;
  }
}

QCoro::Task<> PellbrookNotifier::ensureExamRecordReady() {
  auto alive = guardOf(this);
  if (recordReady_ && examId_ && !examId_->isEmpty()) co_return;
  auto creating = createExam();
  co_await creating;
  if (!alive) co_return;
  if (!recordReady_ || !examId_ || examId_->isEmpty()) {
    throw StateError(QStringLiteral("练题记录创建失败，请稍后重试"));
  }
}

QCoro::Task<> PellbrookNotifier::saveProgress() {
  if (!examId_) co_return;
  if (!progressSaver_ || progressSaverExamId_ != *examId_) {
    auto exams = ref_->container().read(examApiServiceProvider);
    progressSaver_ = std::make_shared<PracticeProgressSaver>(
        [exams, examId = *examId_](QString progress) -> QCoro::Task<> {
          co_await exams->updateProgress(Json(toStd(progress)), examId);
        });
    progressSaverExamId_ = *examId_;
  }
  co_await PracticeProgressSaver::save(progressSaver_, progressText());
}

void PellbrookNotifier::saveProgressInBackground() { launch(saveProgress(), QStringLiteral("保存进度")); }

void PellbrookNotifier::jumpToQuestion(int index) {
  if (index < 0 || index >= state_.questions.size() || index == state_.currentIndex) return;
  publish(state_.copyWith({.currentIndex = index}));
  saveProgressInBackground();
}

// --- answering -----------------------------------------------------------------------

Json PellbrookNotifier::answerBody(const QuestionViewModel& vm, const QString& answerId, const QString& content,
                                   qint64 result) const {
  auto optional = [](const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(nullptr); };
  Json body = Json::object();
  body["id"] = toStd(answerId);
  body["questionId"] = toStd(vm.question.id);
  body["subjectId"] = optional(subjectId_);
  body["testpaperId"] = toStd(vm.question.testpaperid.value_or(QString()));
  body["chapterId"] = optional(vm.question.chapterid);
  body["knowledgePointId"] = optional(vm.question.knowledgepointid);
  body["examId"] = optional(examId_);
  body["result"] = result;
  body["content"] = toStd(content);
  return body;
}

void PellbrookNotifier::markPending(int index, const QString& answerId, bool pending) {
  if (latestAnswer_.value(index) != answerId || index >= state_.questions.size()) {
    publish(state_.copyWith({.error = state_.error, .pendingUploads = static_cast<int>(kept_.size())}));
    return;
  }
  auto questions = state_.questions;
  questions[index] = questions[index].copyWith({.uploadPending = pending});
  publish(state_.copyWith({.questions = questions, .error = state_.error,
                           .pendingUploads = static_cast<int>(kept_.size())}));
}

void PellbrookNotifier::onDelivered(AnswerOutbox::Kind kind, const QString& examId, const QString& itemId) {
  if (kind == AnswerOutbox::Kind::ClearState) return;
  if (kind == AnswerOutbox::Kind::ExamRecord) {
    if (examId_ == examId) {
      recordReady_ = true;
      recordKept_ = false;
    }
    return;
  }
  if (!unconfirmed_.contains(itemId)) return;
  const int index = unconfirmed_.take(itemId);
  kept_.remove(itemId);
  markPending(index, itemId, false);
}

QCoro::Task<PellbrookNotifier::Delivery> PellbrookNotifier::uploadAnswer(Json body, int index) {
  auto alive = guardOf(this);
  const QString answerId = toQString(body["id"].get<std::string>());
  unconfirmed_.insert(answerId, index);
  latestAnswer_.insert(index, answerId);
  auto opening = outbox();
  std::shared_ptr<AnswerOutbox> box = co_await opening;
  if (!alive) co_return Delivery::Kept;

  // Behind answers that still wait, a new one waits too: the server gets them in order.
  std::exception_ptr failure;
  if (box->pendingCount() == 0 && !recordKept_) {
    try {
      auto ensuring = ensureExamRecordReady();
      co_await ensuring;
      if (!alive) co_return Delivery::Kept;
      body["examId"] = toStd(*examId_);
      auto answers = ref_->container().read(answerApiServiceProvider);
      auto sending = answers->create(body);
      ApiResponse reply = co_await sending;
      if (!alive) co_return Delivery::Kept;
      if (!isTrue(reply.data, "success")) throw StateError(replyMessage(reply.data, QStringLiteral("答题记录上传失败")));
      LogUtils::log(QStringLiteral("✅ 答题记录已上传"));
      unconfirmed_.remove(answerId);
      markPending(index, answerId, false);
      co_return Delivery::Sent;
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("❌ 上传答题记录失败: ") + errorText(e));
      failure = std::current_exception();
    }
    if (!alive) co_return Delivery::Kept;
  }

  // Keep it: the record first when the server has not got it either.
  if (!recordReady_ && !recordKept_) {
    if (!examId_) examId_ = newUuid();
    auto keepingRecord = box->enqueue(AnswerOutbox::Kind::ExamRecord, *examId_, *examId_, creationBody());
    co_await keepingRecord;
    if (!alive) co_return Delivery::Kept;
    recordKept_ = true;
  }
  body["examId"] = toStd(*examId_);
  auto keeping = box->enqueue(AnswerOutbox::Kind::Answer, *examId_, answerId, body);
  co_await keeping;
  if (!alive) co_return Delivery::Kept;
  kept_.insert(answerId);
  markPending(index, answerId, true);
  if (!failure) box->flushInBackground();
  co_return Delivery::Kept;
}

QCoro::Task<> PellbrookNotifier::saveAnswerToDatabase(QuestionViewModel question, QString answer, bool isCorrect,
                                                      int index) {
  auto alive = guardOf(this);
  try {
    const Json body = answerBody(question, newUuid(), answer, isCorrect ? 1 : 0);
    auto uploading = uploadAnswer(body, index);
    const Delivery delivery = co_await uploading;
    if (!alive) co_return;
    if (delivery == Delivery::Kept && state_.action == kDaily) {
      throw StateError(QStringLiteral("答题记录暂未上传，已保存在本地，联网后自动上传"));
    }
    if (state_.removeOnRight && isCorrect) {
      // A right answer that waits in the outbox clears its mark once it has gone out.
      auto removing = delivery == Delivery::Sent ? handleRemoveOnRight(question.question.id)
                                                 : keepRemovalOnRight(question.question.id);
      co_await removing;
      if (!alive) co_return;
    }
    saveProgressInBackground();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("保存答案失败: ") + errorText(e));
    if (alive && state_.action == kDaily) throw;
  }
}

QCoro::Task<> PellbrookNotifier::handleRemoveOnRight(QString questionId) {
  try {
    auto users = ref_->container().read(userApiServiceProvider);
    auto sending = users->clearState(questionId);
    co_await sending;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("答对移除失败: ") + errorText(e));
  }
}

QCoro::Task<> PellbrookNotifier::keepRemovalOnRight(QString questionId) {
  auto alive = guardOf(this);
  auto opening = outbox();
  std::shared_ptr<AnswerOutbox> box = co_await opening;
  if (!alive || !examId_) co_return;
  auto keeping = box->enqueue(AnswerOutbox::Kind::ClearState, *examId_, questionId, Json{{"id", toStd(questionId)}});
  co_await keeping;
  box->flushInBackground();
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PellbrookNotifier::submitAnswer(QString answer) {
  auto alive = guardOf(this);
  try {
    const int index = state_.currentIndex;
    const QuestionViewModel* current = state_.current();
    if (!current) throw StateError(QStringLiteral("没有当前题目"));
    const QuestionViewModel before = *current;
    const QString given = before.normalizedAnswer(answer);
    const bool right = given == before.rightAnswer();
    const QDateTime now = QDateTime::currentDateTime();
    AnswerResultRecord record(QString(), given, now, now, before.question.id, subjectId_.value_or(QString()), QString(),
                              right ? 1 : 0, now);
    auto questions = state_.questions;
    questions[index] =
        before.copyWith({.content = record, .isAnswered = true, .isCorrect = right, .uploadPending = true});
    publish(state_.copyWith({.questions = questions,
                             .progress = progressOf(questions, state_.totalQuestions),
                             .rightCount = rightCountOf(questions)}));
    auto saving = saveAnswerToDatabase(before, given, right, index);
    co_await saving;
    if (!alive) co_return std::nullopt;
    auto completing = completeDailyPracticeIfNeeded();
    auto completion = co_await completing;
    co_return completion;
  } catch (const std::exception& e) {
    if (alive) publish(state_.copyWith({.error = failureText(e)}));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PellbrookNotifier::submitEssayAnswer(
    QList<SubQuestionAnswer> answers) {
  auto alive = guardOf(this);
  try {
    const int index = state_.currentIndex;
    const QuestionViewModel* current = state_.current();
    if (!current) throw StateError(QStringLiteral("没有当前题目"));
    const QuestionViewModel before = *current;
    const QString json = encodeSubQuestionAnswers(answers);
    const qint64 result = state_.action == kDaily ? 2 : 0;
    const QString answerId = newUuid();
    const QDateTime now = QDateTime::currentDateTime();
    AnswerResultRecord record(answerId, json, now, now, before.question.id, subjectId_.value_or(QString()),
                              before.question.testpaperid.value_or(QString()), result, now, before.question.chapterid,
                              before.question.knowledgepointid);
    auto questions = state_.questions;
    questions[index] = before.copyWith({.content = record, .isAnswered = true, .uploadPending = true});
    publish(state_.copyWith({.questions = questions, .progress = progressOf(questions, state_.totalQuestions)}));
    auto uploading = uploadAnswer(answerBody(before, answerId, json, result), index);
    const Delivery delivery = co_await uploading;
    if (!alive) co_return std::nullopt;
    if (delivery == Delivery::Kept) throw StateError(QStringLiteral("答题记录暂未上传，已保存在本地，联网后自动上传"));
    auto saving = saveProgress();
    co_await saving;
    if (!alive) co_return std::nullopt;
    auto completing = completeDailyPracticeIfNeeded();
    auto completion = co_await completing;
    co_return completion;
  } catch (const std::exception& e) {
    if (alive) publish(state_.copyWith({.error = failureText(e)}));
    co_return std::nullopt;
  }
}

QCoro::Task<> PellbrookNotifier::updateEssayAnswerMarks(QList<SubQuestionAnswer> answers) {
  auto alive = guardOf(this);
  try {
    const int index = state_.currentIndex;
    const QuestionViewModel* current = state_.current();
    if (!current) throw StateError(QStringLiteral("没有当前题目"));
    int marked = 0;
    int right = 0;
    for (const auto& a : answers) {
      if (a.isCorrect) {
        ++marked;
        if (*a.isCorrect) ++right;
      }
    }
    QuestionViewModel updated = *current;
    if (!answers.isEmpty() && marked == answers.size()) updated = updated.copyWith({.isCorrect = right == marked});
    auto questions = state_.questions;
    questions[index] = updated;
    publish(state_.copyWith({.questions = questions, .rightCount = rightCountOf(questions)}));
    auto saving = saveProgress();
    co_await saving;
  } catch (const std::exception& e) {
    if (alive) publish(state_.copyWith({.error = failureText(e)}));
  }
}

// --- daily completion ----------------------------------------------------------------

std::optional<QString> PellbrookNotifier::validateDailyPracticeCompletion() const {
  if (state_.action != kDaily) return QStringLiteral("当前不是每日打卡");
  if (state_.questions.isEmpty()) return QStringLiteral("暂无题目，无法完成每日打卡");
  if (!dailyPracticeId_ || dailyPracticeId_->isEmpty()) return QStringLiteral("每日打卡状态缺失，请返回工作区后重试");
  if (!examId_ || examId_->isEmpty()) return QStringLiteral("每日打卡状态缺失，请返回工作区后重试");
  for (const auto& q : state_.questions) {
    if (!q.isAnswered) return QStringLiteral("还有未完成的题目，请先完成全部作答");
  }
  return std::nullopt;
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PellbrookNotifier::completeDailyPracticeIfNeeded() {
  auto alive = guardOf(this);
  if (validateDailyPracticeCompletion()) co_return std::nullopt;
  try {
    auto completing = completeDailyPractice();
    DailyPracticeCompletion completion = co_await completing;
    co_return completion;
  } catch (const std::exception& e) {
    const auto* state = dynamic_cast<const StateError*>(&e);
    const QString message = state ? state->message() : failureText(e);
    LogUtils::log(QStringLiteral("每日打卡结算失败: ") + message);
    if (alive) publish(state_.copyWith({.error = message}));
    co_return std::nullopt;
  }
}

QCoro::Task<DailyPracticeCompletion> PellbrookNotifier::completeDailyPractice() {
  auto alive = guardOf(this);
  if (auto refusal = validateDailyPracticeCompletion()) throw StateError(*refusal);
  auto ensuring = ensureExamRecordReady();
  co_await ensuring;
  if (!alive) throw StateError(QStringLiteral("练习已关闭"));
  auto daily = ref_->container().read(dailyPracticeApiServiceProvider);
  auto sending = daily->complete(*dailyPracticeId_, *examId_);
  ApiResponse reply = co_await sending;
  const Json& data = reply.data;
  if (!data.is_object()) throw ServiceError(QStringLiteral("每日打卡结算返回数据异常"));
  if (!isTrue(data, "success")) {
    auto code = data.find("code");
    const bool zero = code != data.end() && code->is_number() && static_cast<long long>(code->get<double>()) == 0;
    if (!zero) {
      QString message;
      for (const char* key : {"msg", "message", "error"}) {
        auto it = data.find(key);
        if (it != data.end() && !it->is_null()) {
          message = jsonText(*it).trimmed();
          break;
        }
      }
      throw ServiceError(message.isEmpty() ? QStringLiteral("每日打卡结算失败") : message);
    }
  }
  std::optional<Json> payload;
  if (auto it = data.find("data"); it != data.end() && it->is_object()) {
    payload = *it;
  } else if (data.contains("dailyPracticeId") && data.contains("examId")) {
    Json copy = data;
    for (const char* key : {"code", "msg", "message", "success"}) copy.erase(key);
    payload = copy;
  }
  if (!payload) throw ServiceError(QStringLiteral("每日打卡结算返回数据异常"));
  DailyPracticeCompletion completion = DailyPracticeCompletion::fromMap(variantMap(*payload));
  if (!completion.completed) throw StateError(QStringLiteral("还有题目未完成，请检查最后一题是否已成功保存"));
  co_return completion;
}

// --- favourites, drafts, switches ----------------------------------------------------

QCoro::Task<QString> PellbrookNotifier::toggleFavorite() {
  auto alive = guardOf(this);
  const int index = state_.currentIndex;
  const QuestionViewModel* current = state_.current();
  if (!current) co_return QString();
  const Question question = current->question;
  const QString subject = subjectId_.value_or(QString());
  LogUtils::log(QStringLiteral("[做题页面] toggleFavorite开始 - QuestionId: %1, SubjectId: %2, ChapterId: %3, KnowledgePointId: %4")
                    .arg(question.id, subject, question.chapterid.value_or(QString()),
                         question.knowledgepointid.value_or(QString())));
  try {
    auto opening = state::awaitFuture(ref_->container(), favoritesServiceProvider);
    auto favorites = co_await opening;
    if (!alive) co_return QString();
    auto toggling = favorites->toggleFavorite(question.id, subject, question.chapterid.value_or(QString()),
                                              question.knowledgepointid.value_or(QString()));
    const std::optional<bool> flag = co_await toggling;
    if (!alive) co_return QString();
    if (!flag) throw ServiceError(QStringLiteral("收藏操作失败，请稍后重试"));
    LogUtils::log(QStringLiteral("[做题页面] toggleFavorite结果 - QuestionId: ") + question.id +
                  QStringLiteral(", IsFavorited: ") + (*flag ? QStringLiteral("true") : QStringLiteral("false")));
    if (index < state_.questions.size()) {
      auto questions = state_.questions;
      questions[index] = questions[index].copyWith({.isFavorite = *flag});
      publish(state_.copyWith({.questions = questions}));
    }
    saveProgressInBackground();
    co_return QString();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("[做题页面] toggleFavorite失败 - Error: ") + errorText(e));
    co_return failureText(e);
  }
}

QCoro::Task<> PellbrookNotifier::saveDraft(QString drawingJson) {
  auto alive = guardOf(this);
  const int index = state_.currentIndex;
  const QuestionViewModel* current = state_.current();
  if (!current) co_return;
  const QString questionId = current->question.id;
  try {
    auto opening = state::awaitFuture(ref_->container(), noteServiceProvider);
    auto notes = co_await opening;
    if (!alive) co_return;
    auto finding = notes->getNoteByQuestionId(questionId);
    const std::optional<Note> existing = co_await finding;
    if (!existing) {
      auto adding = notes->addNote(drawingJson, questionId);
      co_await adding;
      LogUtils::log(QStringLiteral("✅ Added new draft to local SQLite"));
    } else {
      auto updating = notes->updateNote(drawingJson, existing->id);
      co_await updating;
      LogUtils::log(QStringLiteral("✅ Updated existing draft in local SQLite"));
    }
    if (!alive) co_return;
    if (index < state_.questions.size()) {
      auto questions = state_.questions;
      questions[index] = questions[index].copyWith({.note = drawingJson});
      publish(state_.copyWith({.questions = questions}));
    }
    saveProgressInBackground();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("Failed to save draft: ") + errorText(e));
  }
}

void PellbrookNotifier::toggleReciteMode() { publish(state_.copyWith({.isReciteMode = !state_.isReciteMode})); }
void PellbrookNotifier::toggleAnswerCard() { publish(state_.copyWith({.showAnswerCard = !state_.showAnswerCard})); }
void PellbrookNotifier::toggleDraftPaper() { publish(state_.copyWith({.showDraftPaper = !state_.showDraftPaper})); }
void PellbrookNotifier::setFontMultiple(double value) { publish(state_.copyWith({.fontMultiple = value})); }

const state::NotifierProviderFamily<PellbrookNotifier, PellbrookParams> pellbrookProvider(
    [](state::Ref& ref, const PellbrookParams& params) { return std::make_shared<PellbrookNotifier>(ref, params); },
    QStringLiteral("pellbrookProvider"), /*autoDispose=*/true);

}  // namespace pellbrook
