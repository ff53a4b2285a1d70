#include "data/models/question_bank_models.h"

#include "data/models/row_reader.h"

namespace pellbrook {
using namespace row_reader;

Subject Subject::fromMap(const SqlRow& row) {
  Subject s{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkInteger(row, u"enable");
  checkInteger(row, u"isAdvanced");
  return s;
}

Chapter Chapter::fromMap(const SqlRow& row) {
  Chapter c{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"bookurl");
  checkText(row, u"pid");
  return c;
}

KnowledgePoint KnowledgePoint::fromMap(const SqlRow& row) {
  KnowledgePoint k{text(row, u"id"), text(row, u"name"), integer(row, u"orderNum")};
  checkText(row, u"subjectid");
  checkText(row, u"chapterid");
  checkText(row, u"pid");
  return k;
}

TestPaper TestPaper::fromMap(const SqlRow& row) {
  TestPaper t{text(row, u"id"), text(row, u"name"), text(row, u"subjectid"), integer(row, u"duration"),
              integer(row, u"orderNum")};
  checkInteger(row, u"year");
  checkInteger(row, u"score");
  checkInteger(row, u"passScore");
  return t;
}

Question Question::fromMap(const SqlRow& row) {
  Question q;
  q.id = text(row, u"id");
  q.title = text(row, u"title");
  q.content = optionalText(row, u"content");
  q.type = integer(row, u"type");
  q.parse = optionalText(row, u"parse");
  q.analysis = optionalText(row, u"analysis");
  q.score = integer(row, u"score");
  q.rightanswer = optionalText(row, u"rightanswer");
  q.knowledgepointid = optionalText(row, u"knowledgepointid");
  q.knowledgepoint = optionalText(row, u"knowledgepoint");
  q.testpaperid = optionalText(row, u"testpaperid");
  q.testpaper = optionalText(row, u"testpaper");
  q.chapterid = optionalText(row, u"chapterid");
  q.chapter = optionalText(row, u"chapter");
  q.subjectid = text(row, u"subjectid");
  q.rowVersion = integer(row, u"rowVersion");
  q.orderNum = integer(row, u"orderNum");
  q.newest = integer(row, u"newest");
  return q;
}

SqlRow Question::toMap() const {
  static const auto columns = std::make_shared<const SqlColumns>(std::vector<QString>{
      QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("content"), QStringLiteral("type"),
      QStringLiteral("parse"), QStringLiteral("analysis"), QStringLiteral("score"), QStringLiteral("rightanswer"),
      QStringLiteral("knowledgepointid"), QStringLiteral("knowledgepoint"), QStringLiteral("testpaperid"),
      QStringLiteral("testpaper"), QStringLiteral("chapterid"), QStringLiteral("chapter"),
      QStringLiteral("subjectid"), QStringLiteral("rowVersion"), QStringLiteral("orderNum"),
      QStringLiteral("newest")});
  auto opt = [](const std::optional<QString>& v) -> SqlValue {
    return v ? SqlValue(*v) : SqlValue(std::monostate{});
  };
  return SqlRow(columns, {id, title, opt(content), type, opt(parse), opt(analysis), score, opt(rightanswer),
                          opt(knowledgepointid), opt(knowledgepoint), opt(testpaperid), opt(testpaper),
                          opt(chapterid), opt(chapter), subjectid, rowVersion, orderNum, newest});
}

}  // namespace pellbrook
