#pragma once
// Practice attempts made on the dev server through the app's own API client
// (the process-wide one), for the screenshot tools: the counts and accuracies
// the pages then show are the dev server's own.

#include <QDateTime>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "support/api_service.h"
#include "data/models/practice_records.h"
#include "dev_server.h"
#include "support/wait.h"
#include "utils/guid.h"

namespace pellbrook::test {

// One attempt on a chapter, `answered` of its questions answered (every third wrong).
// `action` names the mode the attempt was made in (an AI set of the chapter's questions: "ai_practice").
inline void seedChapterAttempt(devserver::DevServer& server, const std::string& subject, const std::string& chapter,
                               const std::string& name, int answered, const QDateTime& start,
                               const std::string& action = "chapter") {
  auto check = [](const ApiResponse& reply, const char* what) {
    if (reply.data.value("success", Json(false)) != true) {
      throw std::runtime_error(std::string(what) + " refused: " + reply.data.dump());
    }
  };
  const Json questions =
      server.seedBank().rows("SELECT id FROM Question WHERE chapterid = ? ORDER BY orderNum, id", {chapter});
  const std::string examId = Guid::newGuidStr().toStdString();
  Json ids = Json::array();
  for (const Json& q : questions) ids.push_back(q["id"]);
  Json progress = Json::object();
  progress["version"] = "1.0";
  progress["questionIds"] = ids;
  progress["currentIndex"] = std::max(0, answered - 1);
  Json exam = Json::object();
  exam["examId"] = examId;
  exam["subjectId"] = subject;
  exam["objectName"] = name;
  exam["totalQuestions"] = questions.size();
  exam["startTime"] = isoLocalText(start).toStdString();
  exam["doSeri"] = progress.dump();
  exam["action"] = action;
  exam["objectId"] = chapter;
  exam["testpaperId"] = chapter;
  auto creating = apiService().exam.create(exam);
  check(test::waitFor(std::move(creating)), "exam/create");
  AnswerApiService answers(apiClient());
  for (int i = 0; i < answered && i < int(questions.size()); ++i) {
    Json answer = Json::object();
    answer["id"] = Guid::newGuidStr().toStdString();
    answer["questionId"] = questions[i]["id"];
    answer["subjectId"] = subject;
    answer["testpaperId"] = "";
    answer["chapterId"] = chapter;
    answer["knowledgePointId"] = nullptr;
    answer["examId"] = examId;
    answer["result"] = i % 3 == 2 ? 0 : 1;
    answer["content"] = "A";
    auto sending = answers.create(answer);
    check(test::waitFor(std::move(sending)), "answers");
  }
}

// Favourites of the app's own session, toggled on the dev server.
inline void seedFavorites(devserver::DevServer& server, const std::string& subject,
                          const std::vector<std::string>& questionIds) {
  for (const std::string& id : questionIds) {
    const Json rows = server.seedBank().rows("SELECT chapterid, knowledgepointid FROM Question WHERE id = ?", {id});
    const auto text = [&rows](const char* key) {
      return rows.empty() || !rows[0][key].is_string() ? QString() : QString::fromStdString(rows[0][key].get<std::string>());
    };
    auto toggling = apiService().favorite.toggle(text("chapterid"), text("knowledgepointid"), QString::fromStdString(id),
                                                 QString::fromStdString(subject));
    const ApiResponse reply = test::waitFor(std::move(toggling));
    if (reply.data.value("isFavorited", Json(false)) != true) {
      throw std::runtime_error("favorites/toggle did not add " + id + ": " + reply.data.dump());
    }
  }
}

}  // namespace pellbrook::test
