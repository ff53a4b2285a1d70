/*
 * Reads article JSON into records and derives what the pages show from them. readCheatList finds
 * the array in a reply and builds the items, cheatCategories makes the tabs, and cheatsInCategory
 * picks the items for a tab by its id. After a like, readCheatLike combines the reply with the
 * state before it. The results depend on the arguments alone.
 */
#include "data/areas/cheats/cheat_records.h"

#include <QRegularExpression>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// PascalCase first; camelCase when that is missing or null.
QString text(const Json& json, const char* pascal, const char* camel) {
  auto value = strictText(json, pascal);
  if (!value) value = strictText(json, camel);
  return value.value_or(QString());
}
qint64 integer(const Json& json, const char* pascal, const char* camel) {
  auto value = strictInteger(json, pascal);
  if (!value) value = strictInteger(json, camel);
  return value.value_or(0);
}
bool flag(const Json& json, const char* pascal, const char* camel) {
  auto value = strictBool(json, pascal);
  // This tests whether a value was found, not the flag itself, so a false under the first key
  // stands and the second is not consulted.
  if (!value) value = strictBool(json, camel);
  return value.value_or(false);
}

}  // namespace

CheatItem CheatItem::fromJson(const Json& json) {
  if (!json.is_object()) throw JsonFieldError("an article is not an object");
  // Designated initializers must follow the order of the struct's members, so moving a member
  // means moving its line here.
  return CheatItem{
      .id = text(json, "Id", "id"),
      .title = text(json, "Title", "title"),
      .content = text(json, "Content", "content"),
      .contentPreview = text(json, "ContentPreview", "contentPreview"),
      .order = integer(json, "Order", "order"),
      .isTop = flag(json, "IsTop", "isTop"),
      .hotLevel = integer(json, "HotLevel", "hotLevel"),
      .viewCount = integer(json, "ViewCount", "viewCount"),
      .likeCount = integer(json, "LikeCount", "likeCount"),
      .hasLiked = flag(json, "HasLiked", "hasLiked"),
      .categoryId = text(json, "CategoryId", "categoryId"),
      .subjectId = text(json, "SubjectId", "subjectId"),
  };
}

QString cheatSubjectAbbreviation(const QString& subjectName) {
  static const std::pair<const char*, const char*> kRules[] = {
      {"网络工程师", "网工"}, {"软件设计师", "软设"}, {"系统架构设计师", "系架"}, {"信息系统项目管理师", "高项"}};
  for (const auto& [part, shortName] : kRules) {
    // Matches anywhere in the name, and the first rule that fits wins: "中级软件设计师" gives "软设".
    if (subjectName.contains(QString::fromUtf8(part))) return QString::fromUtf8(shortName);
  }
  return subjectName;
}

std::vector<CheatCategory> cheatCategories(const std::optional<Subject>& subject) {
  std::vector<CheatCategory> tabs{
      {QString::fromLatin1(cheat_category::kAll), QStringLiteral("全部"), QStringLiteral("全部")},
      {QString::fromLatin1(cheat_category::kGeneral), QStringLiteral("软考"), QStringLiteral("软考")},
  };
  // The tab's id is the subject's id, which cheatsInCategory compares with each article's
  // subjectId.
  if (subject) tabs.push_back({subject->id, subject->name, cheatSubjectAbbreviation(subject->name)});
  return tabs;
}

bool isGeneralCheat(const CheatItem& item) {
  const QString general = QString::fromLatin1(cheat_category::kGeneral);
  // Any one of the three is enough: an article with its own subject but the general category
  // counts as general and shows under each subject's tab.
  return item.subjectId.isEmpty() || item.subjectId == general || item.categoryId == general;
}

std::vector<CheatItem> cheatsInCategory(const std::vector<CheatItem>& items, const QString& categoryId) {
  if (categoryId == QLatin1String(cheat_category::kAll)) return items;
  const bool generalOnly = categoryId == QLatin1String(cheat_category::kGeneral);
  std::vector<CheatItem> shown;
  for (const CheatItem& item : items) {
    // Given a general article, one of subject 7 and one of subject 8, the tab of subject 7 shows
    // the first two and the general tab just the first.
    if (isGeneralCheat(item) || (!generalOnly && item.subjectId == categoryId)) shown.push_back(item);
  }
  return shown;
}

// Levels 1 and 2 share their text and differ in heat; a level outside 1 to 3, such as 0, has no
// badge.
std::optional<CheatHotBadge> cheatHotBadge(qint64 hotLevel) {
  switch (hotLevel) {
    case 1: return CheatHotBadge{QStringLiteral("热门"), CheatHotBadge::Heat::hot};
    case 2: return CheatHotBadge{QStringLiteral("热门"), CheatHotBadge::Heat::hotter};
    case 3: return CheatHotBadge{QStringLiteral("超热"), CheatHotBadge::Heat::hottest};
    default: return std::nullopt;
  }
}

std::vector<CheatItem> readCheatList(const Json& data) {
  const Json* list = &data;
  if (data.is_object()) {
    const Json* inner = presentField(data, "data");
    // An object without `data` stays the candidate itself, and so fails the array check below with
    // the format error.
    list = inner ? inner : &data;
  }
  if (!list->is_array()) throw ServiceError(QStringLiteral("秘籍列表响应格式错误"));
  std::vector<CheatItem> items;
  items.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Just field errors are caught, one article at a time; the logged position counts from 0.
    try {
      items.push_back(CheatItem::fromJson((*list)[i]));
    } catch (const JsonFieldError& e) {
      // One unreadable article must not hide the others.
      LogUtils::log(QStringLiteral("[Cheats] 跳过第 %1 篇无法读取的秘籍: %2").arg(i).arg(QString::fromUtf8(e.what())));
    }
  }
  return items;
}

CheatArticle CheatArticle::fromJson(const Json& json) {
  return CheatArticle{
      .title = text(json, "Title", "title"),
      .content = text(json, "Content", "content"),
      .likeCount = integer(json, "LikeCount", "likeCount"),
      .viewCount = integer(json, "ViewCount", "viewCount"),
      .hasLiked = flag(json, "HasLiked", "hasLiked"),
  };
}

CheatLikeState readCheatLike(const Json& reply, bool wasLiked, qint64 wasCount) {
  const Json* said = presentField(reply, "hasLiked");
  // Only a real boolean is believed. Anything else, a 1 included, is read as the opposite of the
  // state before.
  const bool liked = said && said->is_boolean() ? said->get<bool>() : !wasLiked;
  const Json* count = presentField(reply, {"likeCount", "LikeCount"});
  qint64 likes = wasCount;
  if (count && count->is_number_integer()) {
    likes = count->get<qint64>();
  } else if (liked && !wasLiked) {
    likes = wasCount + 1;
  } else if (!liked && wasLiked) {
    likes = wasCount - 1;
  }
  const Json* msg = presentField(reply, "msg");
  // Taking a like back from a count of 0 would give -1, which becomes 0 here.
  return CheatLikeState{liked, std::max<qint64>(likes, 0), msg ? textForm(*msg) : QString()};
}

bool cheatBodyIsHtml(const QString& decodedBody) {
  // A letter must follow the "<" or "</" directly, so "<p>" and "</div>" match while "a < b" does
  // not. Being static, the pattern is built once.
  static const QRegularExpression kTag(QStringLiteral("<\\/?[a-z][^>]*>"), QRegularExpression::CaseInsensitiveOption);
  return kTag.match(decodedBody).hasMatch();
}

}  // namespace pellbrook
