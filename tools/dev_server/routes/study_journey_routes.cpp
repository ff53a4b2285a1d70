/*
 * Answers the study journey requests of signed-in callers, one course at a time. Each route goes
 * through forCaller(), which settles access, guests and the course before a member handler runs,
 * so the handlers check none of these themselves. Event batches add to a record kept per user and
 * subject, and the bootstrap reads its progress and sync cursor from that record. Content and page
 * answers are built from the course and the request alone.
 */
#include "routes/study_journey_routes.h"

#include <algorithm>

#include "data/areas/study_journey/journey_courses.h"

namespace pellbrook::devserver {
namespace {

constexpr qsizetype kEventBatchBytes = 1024 * 1024;
// Also used to cut the route name out of a request's path, so the routes must be registered under
// this same prefix.
const QString kBase = QStringLiteral("/v1/study-journey/");

// The lessons every course of the dev server has.
const char* const kLessons[] = {"intro", "core-concepts", "case-study"};

class StudyJourneyArea {
 public:
  explicit StudyJourneyArea(DevServer& server) : server_(server), state_(server.stateFile(QStringLiteral("study_journey"))) {}

  void install() {
    get(QStringLiteral("bootstrap"), &StudyJourneyArea::bootstrap);
    get(QStringLiteral("content"), &StudyJourneyArea::content);
    // These pages and the named ones below share one handler, which tells them apart by the
    // request's path.
    for (const char* page : {"home", "review", "favorites", "search", "knowledge-points"}) {
      get(QString::fromLatin1(page), &StudyJourneyArea::page);
    }
    for (const char* kind : {"lessons", "articles", "cases", "labs", "practice-labs"}) {
      get(QString::fromLatin1(kind) + QStringLiteral("/:name"), &StudyJourneyArea::page);
    }
    // The subject comes from the body here, not from the query. A body that is no object passes on
    // an empty subject, so its fields are not read.
    server_.route(
        QStringLiteral("POST"), kBase + QStringLiteral("events/batch"),
        [this](const ServerRequest& r) { return forCaller(r, r.body.is_object() ? r.text("subjectId") : QString(), &StudyJourneyArea::events); },
        kEventBatchBytes);
  }

 private:
  using Handler = ServerReply (StudyJourneyArea::*)(const ServerRequest&, const Caller&, const JourneyCourse&);

  void get(const QString& path, Handler handler) {
    server_.route(QStringLiteral("GET"), kBase + path, [this, handler](const ServerRequest& r) {
      return forCaller(r, r.queryText("subjectId"), handler);
    });
  }

  // The order matters: `access` holds either a refusal or a caller, so the refusal must be
  // returned before the caller is taken out.
  ServerReply forCaller(const ServerRequest& request, const QString& subjectId, Handler handler) {
    auto access = server_.checkAccess(request);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    // Refers into `access`, so it is good only during this call; a handler must not keep it.
    const Caller& caller = std::get<Caller>(access);
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    const JourneyCourse* course = findJourneyCourse(subjectId);
    // The id is compared again after the lookup, so a course that does not carry exactly the asked
    // id is refused as well.
    if (!course || course->subjectId != subjectId) return ServerReply::refuse(QStringLiteral("该科目暂未开放学习旅程"));
    return (this->*handler)(request, caller, *course);
  }

  // Finds the caller's record for the course or creates an empty one, so even a bootstrap adds an
  // entry in memory; it is this area's next events() call that saves. The reference leads into the
  // shared state, and changes through it are changes to what is kept.
  Json& record(const Caller& caller, const JourneyCourse& course) {
    Json& users = state_->data()["users"];
    Json& entry = users[toStd(caller.userId)][toStd(course.subjectId)];
    if (!entry.is_object()) entry = Json{{"events", Json::array()}, {"completed", Json::array()}};
    return entry;
  }

  ServerReply bootstrap(const ServerRequest&, const Caller& caller, const JourneyCourse& course) {
    const Json& kept = record(caller, course);
    // The revision is the number of events kept, the same figure the sync cursor gives as text:
    // after three events they are 3 and "3".
    const Json progress{{"revision", kept["events"].size()},
                        {"completed", kept["completed"]},
                        {"favorites", Json::array()},
                        {"reading", Json::object()},
                        {"resumeStep", 0},
                        {"resumeOperationIndex", 0},
                        {"passedQuestions", Json::array()},
                        {"concepts", Json::array()}};
    return ServerReply::ok(Json{{"userId", toStd(caller.userId)},
                                {"subjectId", toStd(course.subjectId)},
                                {"version", course.version},
                                {"contentChecksum", toStd(course.contentChecksum)},
                                {"syncCursor", std::to_string(kept["events"].size())},
                                {"progress", progress}});
  }

  ServerReply content(const ServerRequest& request, const Caller&, const JourneyCourse& course) {
    Json lessons = Json::array();
    for (const char* lesson : kLessons) lessons.push_back(Json{{"id", lesson}, {"path", std::string("lessons/") + lesson}});
    // A positive version is echoed as asked; a missing, non-numeric, zero or negative one gives
    // the course's own.
    const int version = request.query.queryItemValue(QStringLiteral("version")).toInt();
    return ServerReply::ok(Json{{"contentId", toStd(course.key)},
                                {"version", version > 0 ? version : course.version},
                                {"title", toStd(course.name)},
                                {"lessons", lessons}});
  }

  ServerReply page(const ServerRequest& request, const Caller&, const JourneyCourse& course) {
    // Leaves the part after the prefix, without a query: "/v1/study-journey/lessons/intro" gives
    // "lessons/intro".
    const QString route = request.path.mid(kBase.size()).section(QLatin1Char('?'), 0, 0);
    Json items = Json::array();
    if (route == QLatin1String("home")) {
      for (const char* lesson : kLessons) items.push_back(std::string("lessons/") + lesson);
    }
    Json reply{{"route", toStd(route)}, {"subjectId", toStd(course.subjectId)}, {"title", toStd(course.name)},
               {"items", items}};
    // Only the routes with ":name" fill this parameter, so the plain pages answer without a
    // "name".
    if (!request.param(QStringLiteral("name")).isEmpty()) reply["name"] = toStd(request.param(QStringLiteral("name")));
    return ServerReply::ok(reply);
  }

  ServerReply events(const ServerRequest& request, const Caller& caller, const JourneyCourse& course) {
    // The conditional yields a copy in both cases, and the reference keeps that copy alive to the
    // end of the function. A missing "events" becomes null and is refused below.
    const Json& sent = request.body.contains("events") ? request.body["events"] : Json();
    if (!sent.is_array() || sent.empty()) return ServerReply::refuse(QStringLiteral("学习记录格式无效"));
    Json& kept = record(caller, course);
    for (const Json& event : sent) {
      kept["events"].push_back(event);
      // A finished lesson counts once.
      const auto lesson = event.is_object() ? event.find("lessonId") : event.end();
      // is_object() comes first because value() throws on anything else. Such an event is still
      // kept above, but completes nothing. Two events finishing "intro" leave one entry in
      // "completed".
      if (event.is_object() && event.value("type", "") == "lesson_completed" && lesson != event.end() &&
          lesson->is_string() && std::find(kept["completed"].begin(), kept["completed"].end(), *lesson) == kept["completed"].end()) {
        kept["completed"].push_back(*lesson);
      }
    }
    state_->save();
    server_.log(QStringLiteral("学习记录 %1 +%2").arg(caller.userId).arg(sent.size()));
    // "accepted" counts this batch, the cursor all events kept: two events sent after five give 2
    // and "7".
    return ServerReply::ok(Json{{"accepted", sent.size()}, {"syncCursor", std::to_string(kept["events"].size())}});
  }

  DevServer& server_;
  std::unique_ptr<StateFile> state_;
};

}  // namespace

// The server takes ownership first, since the installed handlers point to the area.
void installStudyJourneyRoutes(DevServer& server) {
  server.keep(std::make_unique<StudyJourneyArea>(server)).install();
}

}  // namespace pellbrook::devserver
