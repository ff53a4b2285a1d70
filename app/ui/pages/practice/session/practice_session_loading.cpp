#include "ui/pages/practice/session/practice_session.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <random>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/state_error.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/areas/attempts/practice_time_store.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/storage/data_service_providers.h"
#include "ui/pages/practice/session/practice_session_internal.h"
#include "utils/log_utils.h"

// Loading a set: a new one from the question bank, a continued one from the
// practice record on the server.

namespace pellbrook {

using namespace session_internal;

namespace {

QString textOf(const Json& map, const char* key) { return lenientText(map, key).value_or(QString()); }

QStringList splitIds(const QString& text) { return text.split(QLatin1Char(',')); }

QDateTime parseUseTime(const Json& answer) {
  auto it = answer.find("useTime");
  if (it == answer.end() || !it->is_string()) throw ServiceError(QStringLiteral("答题记录缺少作答时间"));
  const QString text = toQString(it->get<std::string>());
  QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
  if (!t.isValid()) throw ServiceError(QStringLiteral("Invalid date format: ") + text);
  return t.toLocalTime();
}

// The stored list of a practice record: the versioned progress text, or an
// older comma-separated one.
struct StoredProgress {
  QStringList ids;
  int savedIndex = 0;
  // The time an earlier build of this app put into the text; this machine's
  // own record of the time (practice_time) comes first.
  qint64 elapsedSeconds = 0;
};

StoredProgress readStoredProgress(const QString& stored) {
  StoredProgress out;
  if (stored.isEmpty()) {
    LogUtils::log(QStringLiteral("⚠️ questionIds 为空，使用旧逻辑随机生成题目"));
    return out;
  }
  auto commaSeparated = [&] {
    out.ids = splitIds(stored);
    LogUtils::log(QStringLiteral("✅ 使用旧格式（逗号分隔）: %1 道题").arg(out.ids.size()));
    return out;
  };
  const std::optional<Json> read = tryParseJson(toStd(stored), json_limits::kReply);
  if (!read) return commaSeparated();
  const Json& parsed = *read;
  if (!parsed.is_object() || parsed.value("version", Json()) != "1.0") {
    out.ids = splitIds(stored);
    LogUtils::log(QStringLiteral("✅ 使用旧格式（JSON但无version）: %1 道题").arg(out.ids.size()));
    return out;
  }
  const Json ids = parsed.value("questionIds", Json::array());
  const Json index = parsed.value("currentIndex", Json(0));
  const bool wellFormed = ids.is_array() &&
                          std::all_of(ids.begin(), ids.end(), [](const Json& v) { return v.is_string(); }) &&
                          index.is_number_integer();
  if (!wellFormed) return commaSeparated();
  for (const Json& id : ids) out.ids << toQString(id.get<std::string>());
  out.savedIndex = index.get<int>();
  if (const Json spent = parsed.value("elapsedSeconds", Json()); spent.is_number_integer()) {
    out.elapsedSeconds = std::max<qint64>(0, spent.get<qint64>());
  }
  LogUtils::log(QStringLiteral("✅ 使用新格式: %1 道题, 当前索引: %2").arg(out.ids.size()).arg(out.savedIndex));
  return out;
}

// The answers given so far: question ids in first-appearance order, and the
// last answer of each question.
struct GivenAnswers {
  QStringList order;
  QHash<QString, Json> byQuestion;
};

GivenAnswers readGivenAnswers(const Json& data) {
  GivenAnswers out;
  if (auto it = data.find("answers"); it != data.end() && !it->is_null()) {
    if (!it->is_array()) throw ServiceError(QStringLiteral("答题记录格式错误"));
    for (const Json& answer : *it) {
      if (!answer.is_object()) throw ServiceError(QStringLiteral("答题记录格式错误"));
      const QString questionId = textOf(answer, "questionId");
      if (!out.byQuestion.contains(questionId)) out.order << questionId;
      out.byQuestion.insert(questionId, answer);
    }
  }
  LogUtils::log(QStringLiteral("📊 已答题目ID: {") + out.order.join(QStringLiteral(", ")) + QLatin1Char('}'));
  return out;
}

// A question answered on the resumed record.
void applyGivenAnswer(SessionQuestion& vm, const Json& answer, const QString& subject) {
  const Question& q = vm.question;
  QString given = textOf(answer, "content");
  if (!answer.contains("content") || answer["content"].is_null()) given = textOf(answer, "userAnswer");
  const QDateTime time = parseUseTime(answer);
  qint64 result = 0;
  if (auto r = answer.find("result"); r != answer.end() && r->is_number_integer()) result = r->get<qint64>();
  vm.content = AnswerResultRecord(textOf(answer, "id"), given, time, time, q.id(), subject,
                                  q.testpaperid().value_or(QString()), result, time, q.chapterid(), q.knowledgepointid());
  vm.isAnswered = true;
  vm.isCorrect = result == 1;
}

// The saved position, or (below 1, or past the list when stored questions are
// missing locally) the first unanswered question.
int resumeIndex(const QList<SessionQuestion>& models, int savedIndex) {
  const int count = static_cast<int>(models.size());
  if (savedIndex >= 1 && savedIndex < count) {
    LogUtils::log(QStringLiteral("🎯 使用保存的索引: 第 %1 题").arg(savedIndex + 1));
    return savedIndex;
  }
  int first = 0;
  for (int i = 0; i < count; ++i) {
    if (!models[i].isAnswered) {
      first = i;
      break;
    }
  }
  LogUtils::log(QStringLiteral("🎯 跳转到第 %1 题（第一道未答题）").arg(first + 1));
  return first;
}

// The user's favourites of the subject, logged as the set is loaded (`resumed`:
// continuing a record). `reading` is the request, started by the caller as
// early as it can be: it does not depend on the set.
QCoro::Task<QSet<QString>> favoriteSetOf(QCoro::Task<QStringList> reading, QString subject, bool resumed,
                                         qsizetype questionCount) {
  if (resumed) {
    LogUtils::log(QStringLiteral("[做题页面-继续] 开始批量加载收藏状态 - SubjectId: ") + subject);
  } else {
    LogUtils::log(QStringLiteral("[做题页面] 开始批量加载收藏状态 - SubjectId: ") + subject +
                  QStringLiteral(", QuestionCount: ") + QString::number(questionCount));
  }
  const QStringList ids = co_await reading;
  const QSet<QString> set(ids.begin(), ids.end());
  if (resumed) {
    LogUtils::log(QStringLiteral("[做题页面-继续] 收藏状态加载完成 - FavoriteCount: ") + QString::number(set.size()));
  } else {
    LogUtils::log(QStringLiteral("[做题页面] 收藏状态加载完成 - FavoriteCount: ") + QString::number(set.size()) +
                  QStringLiteral(", FavoriteIds: ") + ids.join(QStringLiteral(", ")));
  }
  co_return set;
}

// A line per question of a new set, written on the next turn of the event
// loop and in one piece: a large set shows its first question without
// waiting for thousands of console lines.
void logLoadedQuestions(QList<SessionQuestion> models) {
  QTimer::singleShot(0, QCoreApplication::instance(), [models = std::move(models)] {
    QStringList lines;
    lines.reserve(models.size());
    for (qsizetype i = 0; i < models.size(); ++i) {
      const SessionQuestion& vm = models[i];
      lines << QStringLiteral("[做题页面] 题目 %1 - QuestionId: %2, IsFavorite: %3, HasNote: %4")
                   .arg(i + 1)
                   .arg(vm.question.id(), vm.isFavorite ? QStringLiteral("true") : QStringLiteral("false"),
                        vm.note ? QStringLiteral("true") : QStringLiteral("false"));
    }
    LogUtils::log(lines);
  });
}

// The stored ids in their order, each with its draft and answer (its options
// decoded when shown); ids without a question row are skipped. The favourite
// flags are the caller's. Both reads need only the ids: both start before
// either is awaited.
QCoro::Task<QList<SessionQuestion>> modelsOfStoredIds(PracticeDataServices services, QStringList ids,
                                                        GivenAnswers given, QString subject) {
  auto notesRead = services.notes->getNotesByQuestionIds(ids);
  auto reading = services.questions->getByIdsInOrder(ids);
  auto rows = co_await reading;
  const auto notes = co_await notesRead;
  QList<SessionQuestion> models;
  models.reserve(static_cast<qsizetype>(rows.size()));
  walkRequestedIds(
      ids, rows,
      [&](qsizetype k, Question&& question) {
        const QString& id = ids[k];
        SessionQuestion vm;
        vm.question = std::move(question);
        vm.answers = SessionOptions::decodedWhenRead(vm.question);
        vm.questionIndex = static_cast<int>(models.size());
        if (auto note = notes.constFind(id); note != notes.constEnd()) vm.note = note->content;
        if (auto answer = given.byQuestion.constFind(id); answer != given.byQuestion.constEnd()) {
          applyGivenAnswer(vm, *answer, subject);
        } else {
          vm.isCorrect = false;
        }
        models.append(std::move(vm));
      },
      [&](qsizetype k) { LogUtils::log(QStringLiteral("⚠️ 题目不存在: ") + ids[k]); });
  co_return models;
}

// A record from before the stored list: the answered questions first, then a
// random fill of the subject's other questions up to the expected count. The
// favourite flags are the caller's.
QCoro::Task<QList<SessionQuestion>> modelsOfOlderLayout(PracticeDataServices services, GivenAnswers given,
                                                          int expected, QString subject) {
  auto reading = services.questions->getByIdsInOrder(given.order);
  auto rows = co_await reading;
  QList<SessionQuestion> models;
  walkRequestedIds(
      given.order, rows,
      [&](qsizetype k, Question&& question) {
        SessionQuestion vm;
        vm.question = std::move(question);
        vm.answers = SessionOptions::decodedWhenRead(vm.question);
        vm.questionIndex = static_cast<int>(k);
        applyGivenAnswer(vm, given.byQuestion.value(given.order[k]), subject);
        models.append(std::move(vm));
      },
      [](qsizetype) {});
  const int c = static_cast<int>(given.order.size());
  if (expected <= c) co_return models;
  QuestionSelection rest = QuestionSelection::bySubject(subject);
  rest.excludedIds = given.order;
  auto filling = services.questions->getAllByFiltered(rest);
  auto fill = co_await filling;
  std::shuffle(fill.begin(), fill.end(), std::mt19937(QRandomGenerator::global()->generate()));
  fill.resize(std::min(fill.size(), static_cast<size_t>(expected - c)));
  for (int i = 0; i < static_cast<int>(fill.size()); ++i) {
    SessionQuestion vm;
    vm.question = std::move(fill[static_cast<size_t>(i)]);
    vm.answers = SessionOptions::decodedWhenRead(vm.question);
    vm.isCorrect = false;
    vm.questionIndex = c + i;
    models.append(std::move(vm));
  }
  co_return models;
}

// The time this machine kept for the record; none when it kept none or
// cannot read it (logged): the set then goes on from the text's own, or 0.
QCoro::Task<std::optional<qint64>> timeKeptFor(state::Container& container, QString examId) {
  std::optional<qint64> seconds;
  try {
    auto opening = state::awaitFuture(container, practiceTimeStoreProvider);
    auto store = co_await opening;
    auto reading = store->find(std::move(examId));
    seconds = co_await reading;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 读取练题用时失败: ") + errorText(e));
  }
  co_return seconds;
}

}  // namespace

QCoro::Task<> PracticeSession::initialize() {
  auto alive = guardOf(this);
  try {
    if (state_.start == SessionStart::ResumeAttempt && examId_) {
      auto resuming = resume(*examId_);
      co_await resuming;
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

QCoro::Task<> PracticeSession::resume(QString id) {
  auto alive = guardOf(this);
  LogUtils::log(QStringLiteral("🔍 从服务器加载考试记录: ") + id);
  // A screen of this record that was just left may still be sending its position.
  auto settling = ref_->container().read(practiceProgressSaversProvider)->settled(id);
  co_await settling;
  if (!alive) co_return;
  auto attempts = ref_->container().read(attemptsServiceProvider);
  std::optional<Json> data;
  QString failure;
  try {
    auto request = attempts->attemptDetail(id, QStringLiteral("加载考试记录失败"));
    Json detail = co_await request;
    if (!alive) co_return;
    data = std::move(detail);
  } catch (const ServiceError& refused) {
    if (!alive) co_return;
    failure = refused.message();
    LogUtils::log(QStringLiteral("❌ 加载考试记录失败: ") + failure);
  } catch (const std::exception& e) {
    if (!alive) co_return;
    failure = errorText(e);
    LogUtils::log(QStringLiteral("❌ 加载考试记录异常: ") + failure);
  }
  if (!data) {
    // The saved attempt stays as it is: the user retries or starts anew.
    publish(state_.copyWith({.isLoading = false,
                             .error = StateError(QStringLiteral("加载练题记录失败: ") + failure).text(),
                             .resumeFailed = true}));
    co_return;
  }
  recordReady_ = true;
  auto loading = loadFromExamData(*data);
  co_await loading;
  if (!alive) co_return;
  LogUtils::log(QStringLiteral("✅ 考试记录加载成功"));
}

void PracticeSession::retryResume() {
  if (!state_.resumeFailed) return;
  publish(state_.copyWith({.isLoading = true, .resumeFailed = false}));
  launch(initialize(), QStringLiteral("练习初始化"));
}

void PracticeSession::startNewAttempt() {
  if (!state_.resumeFailed) return;
  examId_.reset();
  recordReady_ = false;
  syncPendingAnswers();
  publish(state_.copyWith({.isLoading = true, .resumeFailed = false}));
  launch(loadQuestions(), QStringLiteral("加载题目"));
}

QCoro::Task<PracticeDataServices> PracticeSession::dataServices() {
  auto& container = ref_->container();
  PracticeDataServices s;
  auto questions = state::awaitFuture(container, questionServiceProvider);
  s.questions = co_await questions;
  auto notes = state::awaitFuture(container, noteServiceProvider);
  s.notes = co_await notes;
  auto favorites = state::awaitFuture(container, favoritesServiceProvider);
  s.favorites = co_await favorites;
  co_return s;
}

QCoro::Task<> PracticeSession::loadQuestions() {
  auto alive = guardOf(this);
  try {
    auto gathering = dataServices();
    const PracticeDataServices services = co_await gathering;
    if (!alive) co_return;

    // The favourites request, the drafts (user database) and the set
    // (question database) do not depend on one another: each starts before
    // any is awaited, so the session waits for the slowest, not the sum.
    const QString subject = subjectId_.value_or(QString());
    auto favoritesRequest = services.favorites->getFavoriteQuestionIds(subject);

    // The questions come as stored: a question's options are decoded when it
    // is shown or its answer checked, not for the whole set.
    std::vector<Question> set;
    // The drafts are in the other database: with the ids known up front they
    // are read alongside the questions (an id without a row finds no draft).
    std::optional<QCoro::Task<QHash<QString, Note>>> notesRead;
    if (questionIds_ && !questionIds_->isEmpty()) {
      notesRead.emplace(services.notes->getNotesByQuestionIds(*questionIds_));
      auto reading = services.questions->getByIdsInOrder(*questionIds_);
      set = co_await reading;
    } else if (state_.filter && !state_.filter->isEmpty()) {
      auto reading = services.questions->getAllByFiltered(*state_.filter);
      set = co_await reading;
    }
    if (!alive) co_return;

    if (!notesRead) {
      QStringList ids;
      ids.reserve(static_cast<qsizetype>(set.size()));
      for (const auto& q : set) ids << q.id();
      notesRead.emplace(services.notes->getNotesByQuestionIds(ids));
    }
    auto favoriteRead = favoriteSetOf(std::move(favoritesRequest), subject, false, set.size());
    const QSet<QString> favoriteSet = co_await favoriteRead;
    if (!alive) co_return;
    const auto notes = co_await *notesRead;
    if (!alive) co_return;

    QList<SessionQuestion> models;
    models.reserve(static_cast<qsizetype>(set.size()));
    // An id becomes a text only to look it up, and only when there is something to find.
    const bool lookUp = !favoriteSet.isEmpty() || !notes.isEmpty();
    for (int i = 0; i < static_cast<int>(set.size()); ++i) {
      SessionQuestion vm;
      vm.question = std::move(set[static_cast<size_t>(i)]);
      vm.answers = SessionOptions::decodedWhenRead(vm.question);
      vm.questionIndex = i;
      if (lookUp) {
        const QString id = vm.question.id();
        vm.isFavorite = favoriteSet.contains(id);
        if (auto note = notes.constFind(id); note != notes.constEnd()) vm.note = note->content;
      }
      models.append(std::move(vm));
    }
    // The rows now live in the models, and the models go to the state: the
    // coroutine holds no copy of a large set while it waits on the network
    // below, so the set is freed with the session, not when the request ends.
    set = {};
    const int count = static_cast<int>(models.size());
    const int first = count > 0 ? std::clamp(initialIndex_, 0, count - 1) : 0;
    decodeOptionsAround(models, first);
    publish(state_.copyWith(
        {.questions = std::move(models), .currentIndex = first, .totalQuestions = count, .isLoading = false}));
    logLoadedQuestions(state_.questions);

    // The first question needs no record on the server: its body (every id
    // of the set) is made once the event loop has had a turn to show it.
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    if (!alive) co_return;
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

QCoro::Task<> PracticeSession::loadFromExamData(Json data) {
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
    auto readingTime = timeKeptFor(ref_->container(), *examId_);
    auto gathering = dataServices();
    const PracticeDataServices services = co_await gathering;
    if (!alive) co_return;

    int expected = 50;
    if (auto it = exam.find("totalQuestions"); it != exam.end() && it->is_number_integer()) expected = it->get<int>();
    const StoredProgress stored = readStoredProgress(textOf(exam, "questionIds"));
    const GivenAnswers given = readGivenAnswers(data);
    const QString subject = subjectId_.value_or(QString());
    // The favourites request and the reads of the set do not depend on one
    // another: the request goes out first and is awaited last.
    auto favoriteRead = favoriteSetOf(services.favorites->getFavoriteQuestionIds(subject), subject, true, 0);
    auto building = stored.ids.isEmpty() ? modelsOfOlderLayout(services, given, expected, subject)
                                         : modelsOfStoredIds(services, stored.ids, given, subject);
    QList<SessionQuestion> models = co_await building;
    if (!alive) co_return;
    const QSet<QString> favoriteSet = co_await favoriteRead;
    if (!alive) co_return;
    for (SessionQuestion& vm : models) vm.isFavorite = favoriteSet.contains(vm.question.id());

    const std::optional<qint64> keptTime = co_await readingTime;
    if (!alive) co_return;
    const qint64 spent = keptTime.value_or(stored.elapsedSeconds);

    const int count = static_cast<int>(models.size());
    const int current = resumeIndex(models, stored.savedIndex);
    decodeOptionsAround(models, current);
    LogUtils::log(QStringLiteral("📊 实际加载题目数: %1/%2").arg(count).arg(expected));
    publish(state_.copyWith({.questions = models,
                             .currentIndex = current,
                             .totalQuestions = count,
                             .progress = progressOf(models, count),
                             .rightCount = rightCountOf(models),
                             .isLoading = false,
                             .startTime = AppClock::get().now().addSecs(-spent)}));
  } catch (const std::exception& e) {
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("❌ _loadFromExamData 失败: ") + errorText(e));
    publish(state_.copyWith({.isLoading = false, .error = failureText(e)}));
  }
}

}  // namespace pellbrook
