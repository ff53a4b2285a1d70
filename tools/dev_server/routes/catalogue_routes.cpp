#include "routes/catalogue_routes.h"

#include <QStringList>

#include <functional>
#include <map>

namespace pellbrook::devserver {
namespace {

std::string str(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The subject id of a list request, under the key the endpoint uses.
std::optional<std::string> subjectOf(const ServerRequest& request, const char* key) {
  const QString subject = request.text(key).trimmed();
  if (subject.isEmpty()) return std::nullopt;
  return subject.toStdString();
}

ServerReply missingSubject() { return ServerReply::refuse(QStringLiteral("缺少科目参数")); }

Json zeroStats(Json node) {
  node["doCount"] = 0;
  node["rightCount"] = 0;
  node["errCount"] = 0;
  node["accuracy"] = 0.0;
  return node;
}

// One catalogue table (Chapter or KnowledgePoint) of a subject with the
// questions that point at each row.
struct Catalogue {
  Json rows;                                 // id, name, pid, orderNum; in orderNum order
  std::map<std::string, QStringList> questions;  // row id -> its own question ids
  std::map<std::string, std::vector<std::string>> children;

  Catalogue(const SeedBank& bank, const char* table, const char* questionColumn, const std::string& subject) {
    rows = bank.rows((std::string("SELECT id, name, pid, orderNum FROM ") + table +
                      " WHERE subjectid = ? ORDER BY orderNum, id")
                         .c_str(),
                     {subject});
    for (const Json& row : bank.rows((std::string("SELECT id, ") + questionColumn +
                                      " AS owner FROM Question WHERE subjectid = ? ORDER BY orderNum, id")
                                         .c_str(),
                                     {subject})) {
      questions[str(row["owner"])] << QString::fromStdString(str(row["id"]));
    }
    for (const Json& row : rows) children[str(row["pid"])].push_back(str(row["id"]));
  }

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
  int subtreeCount(const std::string& id) const {
    int total = ownCount(id);
    for (const std::string& child : childrenOf(id)) total += subtreeCount(child);
    return total;
  }
  bool isTop(const Json& row) const { return str(row["pid"]).empty() || !this->row(str(row["pid"])); }
};

Json flatList(const Catalogue& catalogue) {
  // The rows that hold questions themselves: the units a user practises.
  Json list = Json::array();
  for (const Json& row : catalogue.rows) {
    const std::string id = str(row["id"]);
    if (!catalogue.childrenOf(id).empty() && catalogue.ownCount(id) == 0) continue;
    list.push_back(zeroStats(Json{{"id", id}, {"name", row["name"]}, {"count", catalogue.ownCount(id)},
                                  {"order", row["orderNum"]}}));
  }
  return list;
}

// `ownCounts`: the knowledge-point tree sums a group's own count with its
// members'; the chapter tree shows a chapter's whole subtree.
Json treeNode(const Catalogue& catalogue, const std::string& id, bool ownCounts) {
  const Json& row = *catalogue.row(id);
  Json members = Json::array();
  for (const std::string& child : catalogue.childrenOf(id)) members.push_back(treeNode(catalogue, child, ownCounts));
  const QStringList questions = catalogue.questionsOf(id);
  Json node = {{"id", id},
               {"name", row["name"]},
               {"count", ownCounts ? catalogue.ownCount(id) : catalogue.subtreeCount(id)},
               {"qIds", questions.isEmpty() ? Json(nullptr) : Json(questions.join(QLatin1Char(',')).toStdString())},
               {"subCounts", members}};
  return zeroStats(node);
}

Json tree(const Catalogue& catalogue, bool ownCounts) {
  Json list = Json::array();
  for (const Json& row : catalogue.rows) {
    if (catalogue.isTop(row)) list.push_back(treeNode(catalogue, str(row["id"]), ownCounts));
  }
  return list;
}

Json papers(const SeedBank& bank, const std::string& subject) {
  Json list = Json::array();
  for (const Json& row : bank.rows("SELECT p.id, p.name, p.year, p.orderNum, "
                                   "(SELECT COUNT(*) FROM Question q WHERE q.testpaperid = p.id) AS count "
                                   "FROM TestPaper p WHERE p.subjectid = ? ORDER BY p.orderNum, p.id",
                                   {subject})) {
    list.push_back(zeroStats(Json{{"id", row["id"]},
                                  {"name", row["name"]},
                                  {"displayName", row["name"]},
                                  {"year", row["year"]},
                                  {"count", row["count"]},
                                  {"order", row["orderNum"]}}));
  }
  return list;
}

}  // namespace

void installCatalogueRoutes(DevServer& server) {
  const auto list = [&server](const char* path, const char* subjectKey,
                              std::function<Json(const SeedBank&, const std::string&)> build) {
    server.route(QStringLiteral("POST"), QString::fromLatin1(path),
                 [&server, subjectKey, build](const ServerRequest& request) {
                   const auto subject = subjectOf(request, subjectKey);
                   if (!subject) return missingSubject();
                   return ServerReply::ok(build(server.seedBank(), *subject));
                 });
  };
  list("/v1/chapters/list-flat", "SubjectId", [](const SeedBank& bank, const std::string& subject) {
    return flatList(Catalogue(bank, "Chapter", "chapterid", subject));
  });
  list("/v1/chapters/list-tree", "SubjectId", [](const SeedBank& bank, const std::string& subject) {
    return tree(Catalogue(bank, "Chapter", "chapterid", subject), false);
  });
  list("/v1/knowledgePoints/list-flat", "subjectId", [](const SeedBank& bank, const std::string& subject) {
    return flatList(Catalogue(bank, "KnowledgePoint", "knowledgepointid", subject));
  });
  list("/v1/knowledgePoints/list-tree", "subjectId", [](const SeedBank& bank, const std::string& subject) {
    return tree(Catalogue(bank, "KnowledgePoint", "knowledgepointid", subject), true);
  });
  list("/v1/testpapers/list-flat", "subjectId", papers);
}

}  // namespace pellbrook::devserver
