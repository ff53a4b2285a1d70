/*
 * Answers subject-wide list requests by reading the question bank afresh and overlaying the
 * caller's answer results. For chapters and knowledge points, a Catalogue loads one table, groups
 * the subject's questions by owning row and links rows to their parents; flatList or tree then
 * turns it into JSON. Past papers have no hierarchy, so papers runs its own two queries. Every
 * path ends in withStats, which looks up question ids in the results, so both sides must use the
 * same ids. Nothing is cached or shared between requests.
 */
#include "routes/catalogue_routes.h"

#include "routes/practice_routes.h"

#include <QStringList>

#include <functional>
#include <map>

namespace pellbrook::devserver {
namespace {

// Gives "" for anything but a string, so a row with a null pid counts as having no parent instead
// of failing in get.
std::string str(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The subject id of a list request, under the key the endpoint uses.
std::optional<std::string> subjectOf(const ServerRequest& request, const char* key) {
  // Trimming makes a subject of blanks count as missing.
  const QString subject = request.text(key).trimmed();
  if (subject.isEmpty()) return std::nullopt;
  return subject.toStdString();
}

ServerReply missingSubject() { return ServerReply::refuse(QStringLiteral("缺少科目参数")); }

// The user's statistics over `questions`; accuracy in percent of the answered ones.
Json withStats(Json node, const QStringList& questions, const Json& results) {
  int done = 0;
  int right = 0;
  int wrong = 0;
  for (const QString& question : questions) {
    const auto found = results.find(question.toStdString());
    // An unanswered question has no entry and stays out of doCount and accuracy.
    if (found == results.end()) continue;
    ++done;
    // A result other than 1 or 0 still counts as done, so it lowers accuracy without raising
    // errCount.
    if (*found == 1) ++right;
    else if (*found == 0) ++wrong;
  }
  node["doCount"] = done;
  node["rightCount"] = right;
  node["errCount"] = wrong;
  // The test avoids dividing by zero, and 100.0 keeps the division from truncating.
  node["accuracy"] = done > 0 ? 100.0 * right / done : 0.0;
  return node;
}

// One catalogue table (Chapter or KnowledgePoint) of a subject with the
// questions that point at each row.
struct Catalogue {
  Json rows;                                 // id, name, pid, orderNum; in orderNum order
  std::map<std::string, QStringList> questions;  // row id -> its own question ids
  // Parent id -> child ids, in the order of rows. Rows without a parent gather under "".
  std::map<std::string, std::vector<std::string>> children;

  // SQL cannot bind table or column names to a ?, so both are joined into the text and must stay
  // literals from this code. The subject is bound.
  Catalogue(const SeedBank& bank, const char* table, const char* questionColumn, const std::string& subject) {
    rows = bank.rows((std::string("SELECT id, name, pid, orderNum FROM ") + table +
                      " WHERE subjectid = ? ORDER BY orderNum, id")
                         .c_str(),
                     {subject});
    for (const Json& row : bank.rows((std::string("SELECT id, ") + questionColumn +
                                      " AS owner FROM Question WHERE subjectid = ? ORDER BY orderNum, id")
                                         .c_str(),
                                     {subject})) {
      // Questions arrive in orderNum order, which is therefore the order of the ids in qIds.
      questions[str(row["owner"])] << QString::fromStdString(str(row["id"]));
    }
    for (const Json& row : rows) children[str(row["pid"])].push_back(str(row["id"]));
  }

  // Null when the subject has no such row. The pointer leads into rows, so it must not outlive the
  // catalogue.
  const Json* row(const std::string& id) const {
    for (const Json& candidate : rows) {
      if (candidate["id"] == id) return &candidate;
    }
    return nullptr;
  }
  QStringList questionsOf(const std::string& id) const {
    const auto found = questions.find(id);
    return found == questions.end() ? QStringList() : found->second;
  }
  std::vector<std::string> childrenOf(const std::string& id) const {
    const auto found = children.find(id);
    return found == children.end() ? std::vector<std::string>() : found->second;
  }
  int ownCount(const std::string& id) const { return int(questionsOf(id).size()); }
  // The row's own questions come first, then each child's subtree, depth first in sibling order.
  QStringList subtreeQuestions(const std::string& id) const {
    QStringList all = questionsOf(id);
    for (const std::string& child : childrenOf(id)) all << subtreeQuestions(child);
    return all;
  }
  // A row whose pid names no row of this subject also counts as top; otherwise it would drop out
  // of the tree. this-> is needed because the parameter hides the method row.
  bool isTop(const Json& row) const { return str(row["pid"]).empty() || !this->row(str(row["pid"])); }
};

Json flatList(const Catalogue& catalogue, const Json& results) {
  // The rows that hold questions themselves: the units a user practises.
  Json list = Json::array();
  for (const Json& row : catalogue.rows) {
    const std::string id = str(row["id"]);
    // Skips pure groups only: a row with children but no questions. A leaf without questions
    // stays, with count 0.
    if (!catalogue.childrenOf(id).empty() && catalogue.ownCount(id) == 0) continue;
    list.push_back(withStats(Json{{"id", id}, {"name", row["name"]}, {"count", catalogue.ownCount(id)},
                                  {"order", row["orderNum"]}},
                             catalogue.questionsOf(id), results));
  }
  return list;
}

// `ownCounts`: the knowledge-point tree sums a group's own count with its
// members'; the chapter tree shows a chapter's whole subtree.
Json treeNode(const Catalogue& catalogue, const std::string& id, bool ownCounts, const Json& results) {
  // The dereference relies on id coming from rows, as it does both from tree and from childrenOf.
  const Json& row = *catalogue.row(id);
  Json members = Json::array();
  for (const std::string& child : catalogue.childrenOf(id)) {
    members.push_back(treeNode(catalogue, child, ownCounts, results));
  }
  const QStringList questions = catalogue.questionsOf(id);
  // The statistics cover the same questions as count. A row with 2 questions of its own and a
  // child with 3 gives 2 with ownCounts and 5 without.
  const QStringList counted = ownCounts ? questions : catalogue.subtreeQuestions(id);
  // qIds lists only the row's own questions in both modes, so a chapter whose questions all sit in
  // its children has a count above 0 and a null qIds.
  Json node = {{"id", id},
               {"name", row["name"]},
               {"count", counted.size()},
               {"qIds", questions.isEmpty() ? Json(nullptr) : Json(questions.join(QLatin1Char(',')).toStdString())},
               {"subCounts", members}};
  return withStats(node, counted, results);
}

Json tree(const Catalogue& catalogue, bool ownCounts, const Json& results) {
  Json list = Json::array();
  for (const Json& row : catalogue.rows) {
    if (catalogue.isTop(row)) list.push_back(treeNode(catalogue, str(row["id"]), ownCounts, results));
  }
  return list;
}

Json papers(const SeedBank& bank, const std::string& subject, const Json& results) {
  std::map<std::string, QStringList> questions;
  // No ORDER BY is needed, as only the number and membership of a paper's questions matter here.
  for (const Json& row : bank.rows("SELECT id, testpaperid FROM Question WHERE subjectid = ? AND testpaperid IS NOT NULL",
                                   {subject})) {
    questions[str(row["testpaperid"])] << QString::fromStdString(str(row["id"]));
  }
  Json list = Json::array();
  for (const Json& row : bank.rows("SELECT id, name, year, orderNum FROM TestPaper WHERE subjectid = ? "
                                   "ORDER BY orderNum, id",
                                   {subject})) {
    // operator[] yields an empty list for a paper without questions, which is then listed with
    // count 0.
    const QStringList own = questions[str(row["id"])];
    list.push_back(withStats(Json{{"id", row["id"]},
                                  {"name", row["name"]},
                                  {"displayName", row["name"]},
                                  {"year", row["year"]},
                                  {"count", own.size()},
                                  {"order", row["orderNum"]}},
                             own, results));
  }
  return list;
}

}  // namespace

void installCatalogueRoutes(DevServer& server) {
  using Build = std::function<Json(const SeedBank&, const std::string&, const Json& results)>;
  // Registers one POST route per list. The handler outlives this function: it copies build but
  // keeps only the pointer subjectKey, which must be a literal, and a reference to server.
  const auto list = [&server](const char* path, const char* subjectKey, Build build) {
    server.route(QStringLiteral("POST"), QString::fromLatin1(path),
                 [&server, subjectKey, build](const ServerRequest& request) {
                   const auto subject = subjectOf(request, subjectKey);
                   // Refuses before any bank query or lookup of results is made.
                   if (!subject) return missingSubject();
                   return ServerReply::ok(build(server.seedBank(), *subject, callerResults(server, request)));
                 });
  };
  list("/v1/chapters/list-flat", "SubjectId", [](const SeedBank& bank, const std::string& subject, const Json& results) {
    return flatList(Catalogue(bank, "Chapter", "chapterid", subject), results);
  });
  list("/v1/chapters/list-tree", "SubjectId", [](const SeedBank& bank, const std::string& subject, const Json& results) {
    return tree(Catalogue(bank, "Chapter", "chapterid", subject), false, results);
  });
  list("/v1/knowledgePoints/list-flat", "subjectId",
       [](const SeedBank& bank, const std::string& subject, const Json& results) {
         return flatList(Catalogue(bank, "KnowledgePoint", "knowledgepointid", subject), results);
       });
  list("/v1/knowledgePoints/list-tree", "subjectId",
       [](const SeedBank& bank, const std::string& subject, const Json& results) {
         return tree(Catalogue(bank, "KnowledgePoint", "knowledgepointid", subject), true, results);
       });
  list("/v1/testpapers/list-flat", "subjectId", papers);
}

}  // namespace pellbrook::devserver
