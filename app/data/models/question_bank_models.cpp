#include "data/models/question_bank_models.h"

#include "data/models/row_reader.h"

namespace pellbrook {

bool hasSeveralRightKeys(const QString& rightKeys) {
  int keys = 0;
  for (const QChar ch : rightKeys) {
    if (ch.isLetterOrNumber() && ++keys > 1) return true;
  }
  return false;
}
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

std::span<const Question::Column> Question::columns() {
  using K = Column::Kind;
  static const Column table[] = {
      {u"id", K::Text, &Question::id_},
      {u"title", K::Text, &Question::title_},
      {u"content", K::OptionalText, nullptr, &Question::content_},
      {u"type", K::Integer, nullptr, nullptr, &Question::type_},
      {u"parse", K::OptionalText, nullptr, &Question::parse_},
      {u"analysis", K::OptionalText, nullptr, &Question::analysis_},
      {u"score", K::Integer, nullptr, nullptr, &Question::score_},
      {u"rightanswer", K::OptionalText, nullptr, &Question::rightanswer_, nullptr, true},
      {u"knowledgepointid", K::OptionalText, nullptr, &Question::knowledgepointid_, nullptr, true},
      {u"knowledgepoint", K::OptionalText, nullptr, &Question::knowledgepoint_, nullptr, true},
      {u"testpaperid", K::OptionalText, nullptr, &Question::testpaperid_, nullptr, true},
      {u"testpaper", K::OptionalText, nullptr, &Question::testpaper_, nullptr, true},
      {u"chapterid", K::OptionalText, nullptr, &Question::chapterid_, nullptr, true},
      {u"chapter", K::OptionalText, nullptr, &Question::chapter_, nullptr, true},
      {u"subjectid", K::Text, &Question::subjectid_, nullptr, nullptr, true},
      {u"rowVersion", K::Integer, nullptr, nullptr, &Question::rowVersion_},
      {u"orderNum", K::Integer, nullptr, nullptr, &Question::orderNum_},
      {u"newest", K::Integer, nullptr, nullptr, &Question::newest_},
  };
  return table;
}

Question Question::fromMap(const SqlRow& row) {
  Question q;
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text: q.*c.text = text(row, c.name); break;
      case Column::Kind::OptionalText: q.*c.optionalText = optionalText(row, c.name); break;
      case Column::Kind::Integer: q.*c.integer = integer(row, c.name); break;
    }
  }
  return q;
}

SqlRow Question::toMap() const {
  static const auto names = [] {
    std::vector<QString> list;
    for (const Column& c : columns()) list.push_back(c.name.toString());
    return std::make_shared<const SqlColumns>(std::move(list));
  }();
  std::vector<SqlValue> values;
  values.reserve(columns().size());
  for (const Column& c : columns()) {
    switch (c.kind) {
      case Column::Kind::Text: values.emplace_back(this->*c.text); break;
      case Column::Kind::OptionalText: {
        const auto& v = this->*c.optionalText;
        values.push_back(v ? SqlValue(*v) : SqlValue(std::monostate{}));
        break;
      }
      case Column::Kind::Integer: values.emplace_back(this->*c.integer); break;
    }
  }
  return SqlRow(names, std::move(values));
}

}  // namespace pellbrook
