/*
 * Runs timed mock exams from start to result and derives the learning lists from them. Papers and
 * questions are read from the seed bank, while exams, the answers to finished operations and the
 * switch for new exams live in one state file. An exam is started, saved through drafts, perhaps
 * taken over by another client, then submitted and graded. Each write must name the current
 * revision and lease, and both writes share one path that checks, stores and remembers the answer.
 * History, wrong questions and statistics are worked out from the stored exams on each request.
 */
#include "routes/hosted_exam_routes.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

#include "account_store.h"
#include "api_server_kit/api_protocol.h"
#include "api_server_kit/cursor_page.h"
#include "core/async/clock.h"
#include "utils/secure_crypto.h"

namespace pellbrook::devserver {
namespace {

using accounts::qstr;
using accounts::str;

// Names the state file. kSource has the same text but is part of the API: it marks list items and
// is matched against the records path.
const QString kFile = QStringLiteral("mock_exam_v2");
const std::string kSource = "mock_exam_v2";
constexpr int kDefaultLimit = 30;
constexpr int kMaxLimit = 100;
// A draft holds every answer of a paper.
constexpr qsizetype kDraftBodyBytes = 256 * 1024;

// A failure the bridge reads: a reason of its shape and an HTTP status.
ServerReply failure(const char* reason, int status) {
  // Starts from an ordinary reply and replaces its status and body, so the client gets the HTTP
  // status together with a reason it can tell cases apart by.
  ServerReply reply = ServerReply::ok();
  reply.status = status;
  reply.json = protocol::envelope(nullptr, 1, QString::fromLatin1(reason));
  return reply;
}

ServerReply invalid() { return failure("invalid_request", 400); }

// Exam times are stored and compared in whole seconds; the milliseconds are cut off.
qint64 nowSeconds() { return AppClock::get().nowMs() / 1000; }

// Formatted in UTC, so the text ends in "Z" whatever the machine's time zone: 0 gives
// 1970-01-01T00:00:00Z.
std::string isoTime(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
}

// The kind a paper's name gives: the morning papers are objective, the
// afternoon ones case studies, the essay its own.
std::optional<std::string> kindOfPaper(const QString& name) {
  // The essay test comes first, so a name holding both 论文 and 下午卷 is an essay and not a case
  // study. A name with none of the words has no kind, and paperOf then drops the paper.
  if (name.contains(QStringLiteral("论文"))) return "essay";
  if (name.contains(QStringLiteral("下午卷"))) return "case";
  if (name.contains(QStringLiteral("上午卷")) || name.contains(QStringLiteral("综合知识"))) return "objective";
  return std::nullopt;
}

// "limit" of a query: absent → the default; else a whole number in 1..100.
std::optional<int> limitOf(const ServerRequest& request) {
  if (!request.query.hasQueryItem(QStringLiteral("limit"))) return kDefaultLimit;
  // An empty or non-numeric value fails the conversion. Values out of range are refused rather
  // than cut, so 0 and 101 both end as an invalid request.
  bool ok = false;
  const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
  if (!ok || limit < 1 || limit > kMaxLimit) return std::nullopt;
  return limit;
}

class HostedExamArea {
 public:
  explicit HostedExamArea(DevServer& server)
      : server_(server), accounts_(server.shared<AccountStore>()), file_(server.stateFile(kFile)) {
    // Gives the three keys their expected types, so the code below can index them without
    // checking. Values of the right type are kept, including a switch stored as false.
    Json& data = file_->data();
    if (!data["newExamsEnabled"].is_boolean()) data["newExamsEnabled"] = true;
    if (!data["exams"].is_object()) data["exams"] = Json::object();
    if (!data["operations"].is_object()) data["operations"] = Json::object();
    file_->save();
  }

  void install() {
    add("GET", "/v2/mock-exams/capabilities", &HostedExamArea::capabilities);
    add("GET", "/v2/mock-exams/papers", &HostedExamArea::papers);
    add("GET", "/v2/mock-exams/bootstrap", &HostedExamArea::bootstrap);
    add("POST", "/v2/mock-exams/start", &HostedExamArea::start);
    add("GET", "/v2/mock-exams/:id/resume", &HostedExamArea::read);
    add("POST", "/v2/mock-exams/:id/resume", &HostedExamArea::resume);
    add("POST", "/v2/mock-exams/:id/draft", &HostedExamArea::draft, kDraftBodyBytes);
    // A submission carries the whole draft once more, so it needs the same body limit as a draft.
    add("POST", "/v2/mock-exams/:id/submit", &HostedExamArea::submit, kDraftBodyBytes);
    add("GET", "/v2/mock-exams/:id/result", &HostedExamArea::result);
    add("GET", "/v2/learning/history", &HostedExamArea::history);
    add("GET", "/v2/learning/wrong-questions", &HostedExamArea::wrongQuestions);
    add("GET", "/v2/learning/stats", &HostedExamArea::stats);
    add("GET", "/v2/learning/records/:source/:id", &HostedExamArea::records);
  }

 private:
  using Handler = ServerReply (HostedExamArea::*)(const ServerRequest&, const Caller&);

  void add(const char* method, const char* path, Handler handler, qsizetype maxBody = DevServer::kFormBodyBytes) {
    server_.route(
        QString::fromLatin1(method), QString::fromLatin1(path),
        [this, handler](const ServerRequest& request) {
          // Access is settled before the body form is looked at, so a caller without access gets
          // the access refusal even for an encrypted body. Handlers can count on a valid Caller
          // and a plain request.
          auto access = server_.checkAccess(request);
          if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
          if (request.encrypted) return invalid();  // this service takes plain bodies
          return (this->*handler)(request, std::get<Caller>(access));
        },
        maxBody);
  }

  // Refers into the state file's data in memory; a change made through it reaches the disk only
  // with file_->save().
  Json& exams() { return file_->data()["exams"]; }
  // `start` is the one route that refuses on this. Exams already begun can still be saved, resumed
  // and submitted while it is off.
  bool newExamsEnabled() { return file_->data()["newExamsEnabled"] == Json(true); }

  // ---- the bank ----

  std::optional<Json> paperRecord(const QString& subjectId, const QString& paperId) {
    // Both ids must match, so a paper asked for under another subject counts as not found.
    const Json rows = server_.seedBank().rows("SELECT id, name, subjectid, duration FROM TestPaper WHERE id = ? AND subjectid = ?",
                                              {str(paperId), str(subjectId)});
    if (rows.empty()) return std::nullopt;
    return paperOf(rows[0]);
  }

  static std::optional<Json> paperOf(const Json& row) {
    const auto kind = kindOfPaper(qstr(row["name"]));
    if (!kind) return std::nullopt;
    // The bank holds minutes and the API speaks seconds: 150 becomes 9000. A duration that is not
    // a whole number counts as 0.
    const qint64 minutes = row.value("duration", Json(0)).is_number_integer() ? row["duration"].get<qint64>() : 0;
    return Json{{"id", row["id"]},
                {"subjectId", row["subjectid"]},
                {"kind", *kind},
                {"title", row["name"]},
                {"durationSeconds", minutes * 60}};
  }

  // The id settles equal order numbers, which keeps the sequence fixed; grade() numbers the
  // answers by it. The rows include the right answer, so they must not be sent out as they are.
  Json questionsOf(const QString& paperId) {
    return server_.seedBank().rows(
        "SELECT id, type, title, content, score, rightanswer FROM Question WHERE testpaperid = ? ORDER BY orderNum, id",
        {str(paperId)});
  }

  // ---- exams ----

  // The caller's exam, or none (another user's exam is not there for them).
  Json* examOf(const QString& id, const Caller& caller) {
    // Tested first because operator[] on a JSON object would insert an empty exam under an unknown
    // id.
    if (!exams().contains(str(id))) return nullptr;
    Json& exam = exams()[str(id)];
    // Someone else's exam gives the same null as a missing one, so the routes answer both alike
    // and do not reveal that the id exists.
    return exam.value("userId", "") == str(caller.userId) ? &exam : nullptr;
  }

  static std::string stateOf(const Json& exam) {
    // Only "active" and "submitted" are ever stored; "expired" is worked out from the clock. The
    // submitted test has to come first, or a finished exam would turn expired once its time ran
    // out. At exactly `expiresAt` the exam is already expired.
    if (exam.value("state", "") == "submitted") return "submitted";
    return exam.value("expiresAt", qint64(0)) <= nowSeconds() ? "expired" : "active";
  }

  static Json examView(const Json& exam) {
    // With `expiresAt` 10000, 600 seconds remain at 9400, and from 10000 on the value is held at
    // 0. An exam submitted early also reports 0, since its state is no longer active.
    const qint64 remaining = std::max<qint64>(0, exam.value("expiresAt", qint64(0)) - nowSeconds());
    return Json{{"id", exam["id"]},
                {"paper", exam["paper"]},
                {"state", stateOf(exam)},
                {"revision", exam["revision"]},
                {"leaseVersion", exam["leaseVersion"]},
                {"draft", exam["draft"]},
                {"startedAt", isoTime(exam["startedAt"].get<qint64>())},
                {"remainingSeconds", stateOf(exam) == "active" ? remaining : 0}};
  }

  // ---- routes ----

  ServerReply capabilities(const ServerRequest&, const Caller&) {
    return ServerReply::ok(Json{{"protocol", 2}, {"newExamsEnabled", newExamsEnabled()}});
  }

  ServerReply papers(const ServerRequest& request, const Caller&) {
    const QString subjectId = request.queryText("subjectId");
    const QString kind = request.queryText("kind");
    const auto limit = limitOf(request);
    // The kind has no default: a missing or unknown one is refused, just like an empty subject.
    if (subjectId.isEmpty() || !limit ||
        !QStringList{QStringLiteral("objective"), QStringLiteral("case"), QStringLiteral("essay")}.contains(kind)) {
      return invalid();
    }
    Json items = Json::array();
    for (const Json& row : server_.seedBank().rows(
             "SELECT id, name, subjectid, duration FROM TestPaper WHERE subjectid = ? ORDER BY orderNum, id",
             {str(subjectId)})) {
      // The kind comes from the paper's name and is no column of the query, so the filter runs
      // here. It runs before paging, so the pages are cut from matching papers only.
      const auto paper = paperOf(row);
      if (paper && (*paper)["kind"] == str(kind)) items.push_back(*paper);
    }
    return ServerReply::ok(apiserver::cursorPage(items, request.queryText("afterId"), *limit, "id", "nextAfterId"));
  }

  ServerReply bootstrap(const ServerRequest& request, const Caller& caller) {
    const auto paper = paperRecord(request.queryText("subjectId"), request.queryText("paperId"));
    if (!paper) return failure("paper_not_found", 404);
    Json questions = Json::array();
    for (const Json& row : questionsOf(qstr((*paper)["id"]))) {
      // Fields are picked one by one to leave out `rightanswer`, which the row also holds.
      questions.push_back(Json{{"id", row["id"]},
                               {"type", row["type"]},
                               {"title", row["title"]},
                               {"content", row["content"]},
                               {"score", row["score"]}});
    }
    // Stays null when the caller has no active exam of this paper. The loop does not stop at a
    // match, so of several active exams the last one visited is named.
    Json active = nullptr;
    for (const auto& [id, exam] : exams().items()) {
      if (exam.value("userId", "") == str(caller.userId) && exam["paper"]["id"] == (*paper)["id"] &&
          stateOf(exam) == "active") {
        active = id;
      }
    }
    return ServerReply::ok(Json{{"paper", *paper},
                                {"questions", questions},
                                {"activeExamId", active},
                                {"newExamsEnabled", newExamsEnabled()}});
  }

  ServerReply start(const ServerRequest& request, const Caller& caller) {
    // The key lets a client repeat a start whose answer it lost without opening a second exam.
    const QString key = request.header(QStringLiteral("Idempotency-Key")).trimmed();
    if (key.isEmpty()) return failure("idempotency_key_required", 400);
    const QString subjectId = request.text("subjectId");
    const QString paperId = request.text("paperId");
    // Tells a true repeat from a reused key: the same key with the same subject and paper gets the
    // first answer, while the same key with another paper gets a 409.
    const QString fingerprint = QStringLiteral("mock-exam-start|") + subjectId + QLatin1Char('|') + paperId;
    // Keys are the caller's own.
    const QString callerKey = QStringLiteral("v2|") + caller.userId + QLatin1Char('|') + key;
    // Looked up before the switch and the paper, so a repeat still gets its answer after new exams
    // have been turned off.
    if (const auto earlier = accounts_.replay(callerKey, fingerprint)) {
      if (!earlier->sameRequest) return failure("idempotency_key_reused", 409);
      return ServerReply::ok(earlier->data);
    }
    if (!newExamsEnabled()) return failure("new_exams_disabled", 403);
    const auto paper = paperRecord(subjectId, paperId);
    if (!paper) return failure("paper_not_found", 404);
    const qint64 now = nowSeconds();
    // Eight random bytes give 16 hex digits after "mx".
    const std::string id = "mx" + QString::fromLatin1(SecureCryptoUtils::randomBytes(8).toHex()).toStdString();
    // `revision` counts accepted writes and `leaseVersion` counts takeovers. `expiresAt` is fixed
    // here; neither drafts nor takeovers move it, so the time runs on while nobody has the exam
    // open.
    exams()[id] = Json{{"id", id},
                       {"userId", str(caller.userId)},
                       {"paper", *paper},
                       {"state", "active"},
                       {"revision", 0},
                       {"leaseVersion", 1},
                       {"draft", Json::object()},
                       {"startedAt", now},
                       {"expiresAt", now + (*paper)["durationSeconds"].get<qint64>()}};
    // The view is remembered as it is now, so a repeated start gets the original
    // `remainingSeconds`, not the time left at the repeat.
    const Json reply = examView(exams()[id]);
    accounts_.remember(callerKey, fingerprint, reply);
    // The remembered answer lives in the account store and the exam in this area's file, so both
    // need saving.
    accounts_.save();
    file_->save();
    server_.log(QStringLiteral("模考开始 %1 (%2)").arg(QString::fromStdString(id), paperId));
    return ServerReply::ok(reply);
  }

  // Shows the exam in any state and leaves the lease alone, unlike the POST on the same path.
  ServerReply read(const ServerRequest& request, const Caller& caller) {
    const Json* exam = examOf(request.param(QStringLiteral("id")), caller);
    if (!exam) return failure("exam_not_found", 404);
    return ServerReply::ok(examView(*exam));
  }

  // Takes the exam over (a new lease) or checks the caller still holds it.
  ServerReply resume(const ServerRequest& request, const Caller& caller) {
    Json* exam = examOf(request.param(QStringLiteral("id")), caller);
    if (!exam) return failure("exam_not_found", 404);
    const Json& body = request.body;
    // A missing field reads as null and so fails its type test; the comparisons below can index
    // the body freely.
    if (!body.is_object() || !body.value("revision", Json()).is_number_integer() ||
        !body.value("leaseVersion", Json()).is_number_integer() || !body.value("takeOver", Json()).is_boolean()) {
      return invalid();
    }
    if (stateOf(*exam) != "active") return failure("exam_not_active", 409);
    // Holds for a takeover too: a client has to know the latest revision before it can claim the
    // exam.
    if (body["revision"] != (*exam)["revision"]) return failure("revision_conflict", 409);
    // A takeover does not compare the lease sent. If client A holds lease 1 and client B takes
    // over, the exam moves to lease 2, and A's next write with lease 1 is answered `lease_lost`.
    // The revision stays as it was, so B can write at once.
    if (body["takeOver"] == Json(true)) {
      (*exam)["leaseVersion"] = (*exam)["leaseVersion"].get<qint64>() + 1;
      file_->save();
    } else if (body["leaseVersion"] != (*exam)["leaseVersion"]) {
      return failure("lease_lost", 409);
    }
    return ServerReply::ok(examView(*exam));
  }

  // A draft or submission: the revision and lease must be the exam's; a
  // repeated operation id gets its first answer.
  std::optional<ServerReply> checkWrite(const ServerRequest& request, const Json& exam, const Caller& caller,
                                        const char* kind, QString* operationKey) {
    const Json& body = request.body;
    // The draft must be an object, because grade() looks answers up in it by question id.
    if (!body.is_object() || !body.value("operationId", Json()).is_string() ||
        !body.value("revision", Json()).is_number_integer() ||
        !body.value("leaseVersion", Json()).is_number_integer() || !body.value("draft", Json()).is_object()) {
      return invalid();
    }
    *operationKey = caller.userId + QLatin1Char('|') + qstr(exam["id"]) + QLatin1Char('|') +
                    QString::fromLatin1(kind) + QLatin1Char('|') + qstr(body["operationId"]);
    // Repeats are looked up before the state, lease and revision are checked, because the first
    // run changed them. A draft sent at revision 4 moves the exam to 5, and its repeat still says
    // 4; a submitted exam is no longer active. The key includes the kind, so a draft and a
    // submission may share an operation id.
    Json& operations = file_->data()["operations"];
    if (operations.contains(str(*operationKey))) return ServerReply::ok(operations[str(*operationKey)]);
    if (stateOf(exam) != "active") return failure("exam_not_active", 409);
    // The lease is compared before the revision, so a client that was replaced learns this even
    // when the new holder has already raised the revision.
    if (body["leaseVersion"] != exam["leaseVersion"]) return failure("lease_lost", 409);
    if (body["revision"] != exam["revision"]) return failure("revision_conflict", 409);
    return std::nullopt;
  }

  // A draft or submission of the caller's exam: checked, the draft kept and
  // the revision raised; `finish` completes the change and gives the answer,
  // which a repeated operation gets again.
  ServerReply write(const ServerRequest& request, const Caller& caller, const char* kind,
                    const std::function<Json(Json& exam)>& finish) {
    Json* exam = examOf(request.param(QStringLiteral("id")), caller);
    if (!exam) return failure("exam_not_found", 404);
    QString operationKey;
    // May hold the stored answer of a repeat as well as a refusal; in both cases the exam stays
    // untouched.
    if (auto refusal = checkWrite(request, *exam, caller, kind, &operationKey)) return *refusal;
    (*exam)["draft"] = request.body["draft"];
    (*exam)["revision"] = (*exam)["revision"].get<qint64>() + 1;
    // Runs after the draft is stored and the revision raised, so the answer carries the new
    // revision and a submission grades the draft just sent.
    const Json reply = finish(*exam);
    // Kept in the same file as the exam, so one save writes the change and its remembered answer
    // together.
    file_->data()["operations"][str(operationKey)] = reply;
    file_->save();
    return ServerReply::ok(reply);
  }

  ServerReply draft(const ServerRequest& request, const Caller& caller) {
    // The draft sent replaces the stored one whole; a question left out of it loses its earlier
    // answer.
    return write(request, caller, "draft", [](Json& exam) {
      return Json{{"id", exam["id"]}, {"revision", exam["revision"]}, {"savedAt", isoTime(nowSeconds())}};
    });
  }

  ServerReply submit(const ServerRequest& request, const Caller& caller) {
    return write(request, caller, "submit", [this](Json& exam) {
      // resultOf() reads `submittedAt` and `answers`, so both must be set before it is called.
      // From here on the state refuses new writes.
      exam["state"] = "submitted";
      exam["submittedAt"] = nowSeconds();
      exam["answers"] = grade(exam);
      server_.log(QStringLiteral("模考交卷 %1").arg(qstr(exam["id"])));
      return resultOf(exam);
    });
  }

  // Every question of the paper with the caller's answer; choice questions
  // are marked, the others left to the reader.
  Json grade(const Json& exam) {
    Json answers = Json::array();
    const Json& draft = exam["draft"];
    int position = 0;
    for (const Json& question : questionsOf(qstr(exam["paper"]["id"]))) {
      const std::string id = question["id"].get<std::string>();
      // A question the draft does not mention gets null as its answer.
      const Json given = draft.value(id, Json());
      // Has three values: true and false for a marked question, null for one that is not marked.
      // The lists and statistics count a mistake only on false.
      Json right = nullptr;
      if (question.value("type", Json(0)) == Json(0)) {
        // An unanswered choice question is false, hence wrong. The answer must equal the stored
        // text exactly.
        right = given.is_string() && question["rightanswer"].is_string() && given == question["rightanswer"];
      }
      // Positions start at 1 and count unmarked questions too, so the third question's id is the
      // exam id followed by "-3".
      answers.push_back(Json{{"answerId", exam["id"].get<std::string>() + "-" + std::to_string(++position)},
                             {"questionId", id},
                             {"answer", given},
                             {"right", right},
                             {"score", right == Json(true) ? question.value("score", Json(0)) : Json(0)}});
    }
    return answers;
  }

  // Needs a submitted exam, since `answers` and `submittedAt` do not exist before; callers check
  // the state first.
  static Json resultOf(const Json& exam) {
    qint64 score = 0;
    int rightCount = 0;
    for (const Json& answer : exam["answers"]) {
      if (answer["right"] == Json(true)) {
        ++rightCount;
        // A right answer whose score is not a whole number still adds to the right count but
        // brings no points.
        score += answer["score"].is_number_integer() ? answer["score"].get<qint64>() : 0;
      }
    }
    return Json{{"id", exam["id"]},
                {"paper", exam["paper"]},
                {"state", "submitted"},
                {"score", score},
                {"rightCount", rightCount},
                {"questionCount", exam["answers"].size()},
                {"submittedAt", isoTime(exam["submittedAt"].get<qint64>())}};
  }

  ServerReply result(const ServerRequest& request, const Caller& caller) {
    const Json* exam = examOf(request.param(QStringLiteral("id")), caller);
    if (!exam) return failure("exam_not_found", 404);
    // An exam that ran out without being submitted is refused here as well, as it was never
    // graded.
    if (stateOf(*exam) != "submitted") return failure("exam_not_submitted", 409);
    return ServerReply::ok(resultOf(*exam));
  }

  // The caller's exams of a subject, newest first.
  std::vector<const Json*> examsOf(const Caller& caller, const QString& subjectId) {
    // The pointers lead into the stored exams and hold only as long as no exam is added or
    // removed, so they are used within one request.
    std::vector<const Json*> list;
    for (const auto& [id, exam] : exams().items()) {
      if (exam.value("userId", "") == str(caller.userId) && exam["paper"]["subjectId"] == str(subjectId)) {
        list.push_back(&exam);
      }
    }
    // Exams started in the same second are ordered by id, which gives every request the same
    // order; paging by cursor relies on that.
    std::stable_sort(list.begin(), list.end(), [](const Json* a, const Json* b) {
      return (*a)["startedAt"].get<qint64>() != (*b)["startedAt"].get<qint64>()
                 ? (*a)["startedAt"].get<qint64>() > (*b)["startedAt"].get<qint64>()
                 : (*a)["id"].get<std::string>() > (*b)["id"].get<std::string>();
    });
    return list;
  }

  // The subject and paging of a learning list, or the refusal.
  std::optional<ServerReply> checkList(const ServerRequest& request) {
    // The list routes read `*limitOf(request)` without a test of their own, so this check has to
    // pass first.
    if (request.queryText("subjectId").isEmpty() || !limitOf(request) ||
        request.queryText("cursor").size() > 2048) {
      return invalid();
    }
    return std::nullopt;
  }

  ServerReply history(const ServerRequest& request, const Caller& caller) {
    if (auto refusal = checkList(request)) return *refusal;
    Json items = Json::array();
    for (const Json* exam : examsOf(caller, request.queryText("subjectId"))) {
      Json item = {{"source", kSource},
                   {"sourceId", (*exam)["id"]},
                   {"subjectId", (*exam)["paper"]["subjectId"]},
                   {"paperId", (*exam)["paper"]["id"]},
                   {"title", (*exam)["paper"]["title"]},
                   {"state", stateOf(*exam)},
                   {"startedAt", isoTime((*exam)["startedAt"].get<qint64>())}};
      // Active and expired exams have no `score` key at all, rather than a score of 0.
      if (stateOf(*exam) == "submitted") item["score"] = resultOf(*exam)["score"];
      items.push_back(item);
    }
    return ServerReply::ok(
        apiserver::cursorPage(items, request.queryText("cursor"), *limitOf(request), "sourceId", "nextCursor"));
  }

  ServerReply wrongQuestions(const ServerRequest& request, const Caller& caller) {
    if (auto refusal = checkList(request)) return *refusal;
    Json items = Json::array();
    QStringList seen;
    for (const Json* exam : examsOf(caller, request.queryText("subjectId"))) {
      // An exam without a submission has no answers and adds nothing.
      for (const Json& answer : exam->value("answers", Json::array())) {
        const QString questionId = qstr(answer["questionId"]);
        // Exams come newest first, so a question missed twice is listed once, with its latest
        // mistake. Unmarked answers are null and skipped. A right answer in a later exam does not
        // take the question off the list.
        if (answer["right"] != Json(false) || seen.contains(questionId)) continue;
        seen << questionId;
        items.push_back(Json{{"questionId", answer["questionId"]},
                             {"source", kSource},
                             {"sourceId", (*exam)["id"]},
                             {"answerId", answer["answerId"]},
                             {"wrongAt", isoTime((*exam)["submittedAt"].get<qint64>())}});
      }
    }
    return ServerReply::ok(
        apiserver::cursorPage(items, request.queryText("cursor"), *limitOf(request), "questionId", "nextCursor"));
  }

  ServerReply stats(const ServerRequest& request, const Caller& caller) {
    if (request.queryText("subjectId").isEmpty()) return invalid();
    int submitted = 0;
    qint64 best = 0;
    qint64 total = 0;
    int wrong = 0;
    const auto list = examsOf(caller, request.queryText("subjectId"));
    for (const Json* exam : list) {
      // Active and expired exams count in `examCount` only.
      if (stateOf(*exam) != "submitted") continue;
      ++submitted;
      const qint64 score = resultOf(*exam)["score"].get<qint64>();
      best = std::max(best, score);
      total += score;
      // Counts every wrong answer, so a question missed in two exams counts twice here but appears
      // once in wrongQuestions.
      for (const Json& answer : (*exam)["answers"]) wrong += answer["right"] == Json(false) ? 1 : 0;
    }
    // Scores of 40 and 45 give a best of 45 and an average of 42.5; with nothing submitted the
    // average is 0, which avoids dividing by zero.
    return ServerReply::ok(Json{{"examCount", list.size()},
                                {"submittedCount", submitted},
                                {"bestScore", best},
                                {"averageScore", submitted > 0 ? double(total) / submitted : 0.0},
                                {"wrongAnswerCount", wrong}});
  }

  // The answers of one of the caller's records; only this service's exams
  // keep them here, the other sources have none.
  ServerReply records(const ServerRequest& request, const Caller& caller) {
    const QString source = request.param(QStringLiteral("source"));
    const auto limit = limitOf(request);
    if (!limit || !QStringList{QStringLiteral("practice"), QStringLiteral("legacy_mock"), QString::fromStdString(kSource)}
                        .contains(source)) {
      return invalid();
    }
    Json answers = Json::array();
    // For the other two sources the record id is not looked up: they answer with an empty list
    // rather than a 404.
    if (source == QString::fromStdString(kSource)) {
      const Json* exam = examOf(request.param(QStringLiteral("id")), caller);
      if (!exam) return failure("record_not_found", 404);
      // An exam not yet submitted has no answers and gives an empty list.
      answers = exam->value("answers", Json::array());
    }
    const QString answerId = request.queryText("answerId");
    // One answer is returned without paging, so the next cursor is null. An unknown answer id
    // gives an empty list, not an error.
    if (!answerId.isEmpty()) {
      Json one = Json::array();
      for (const Json& answer : answers) {
        if (answer["answerId"] == str(answerId)) one.push_back(answer);
      }
      return ServerReply::ok(Json{{"items", one}, {"nextAfterId", nullptr}});
    }
    return ServerReply::ok(
        apiserver::cursorPage(answers, request.queryText("afterId"), *limit, "answerId", "nextAfterId"));
  }

  DevServer& server_;
  AccountStore& accounts_;
  // Holds the exams, the remembered operation answers and the switch for new exams.
  std::unique_ptr<StateFile> file_;
};

}  // namespace

void installHostedExamRoutes(DevServer& server) {
  // The server keeps the area, as each route captures its `this`.
  auto& area = server.keep(std::make_unique<HostedExamArea>(server));
  area.install();
}

}  // namespace pellbrook::devserver
