#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// One study-tip article as the list gives it. Each key is read PascalCase
// first, then camelCase; a missing or null value takes its default, a value
// of another kind throws JsonFieldError.
struct CheatItem {
  QString id;
  QString title;
  QString content;
  QString contentPreview;
  qint64 order = 0;
  bool isTop = false;
  qint64 hotLevel = 0;
  qint64 viewCount = 0;
  qint64 likeCount = 0;
  bool hasLiked = false;
  QString categoryId;
  QString subjectId;

  static CheatItem fromJson(const Json& json);
};

// One tab of the list: every article, the general ones, or a subject's.
struct CheatCategory {
  QString id;
  QString name;
  QString shortName;
  bool operator==(const CheatCategory&) const = default;
};

namespace cheat_category {
inline constexpr const char* kAll = "all";
inline constexpr const char* kGeneral = "general";
}  // namespace cheat_category

namespace cheat_sort {
inline constexpr const char* kDefault = "default";
inline constexpr const char* kLatest = "latest";
inline constexpr const char* kMostLiked = "mostliked";
}  // namespace cheat_sort

// The short name a subject's tab shows ("网工", "软设", "系架", "高项", else the name).
QString cheatSubjectAbbreviation(const QString& subjectName);
// "全部", "软考", then the subject's own tab when one is chosen.
std::vector<CheatCategory> cheatCategories(const std::optional<Subject>& subject);
// An article for the exam as a whole rather than for one subject.
bool isGeneralCheat(const CheatItem& item);
// The articles a tab shows, in the server's order.
std::vector<CheatItem> cheatsInCategory(const std::vector<CheatItem>& items, const QString& categoryId);

// The hot mark of an article: its text and whether it is the strongest.
struct CheatHotBadge {
  enum class Heat { hot, hotter, hottest };
  QString text;
  Heat heat = Heat::hot;
};
std::optional<CheatHotBadge> cheatHotBadge(qint64 hotLevel);

// The list in a reply's data: the array itself, or the `data` array of an
// object. Anything else throws ServiceError("秘籍列表响应格式错误"). An
// element that is not an article (not an object, a value of another kind)
// is logged and left out.
std::vector<CheatItem> readCheatList(const Json& data);

// One article as its page shows it.
struct CheatArticle {
  QString title;
  QString content;
  qint64 likeCount = 0;
  qint64 viewCount = 0;  // as the server counts it, this visit included
  bool hasLiked = false;

  // The views before this one: the server's count less one, never below 0.
  qint64 shownViewCount() const { return viewCount > 0 ? viewCount - 1 : 0; }
  // Throws JsonFieldError for a value of another kind.
  static CheatArticle fromJson(const Json& json);
};

// The like state after a toggle the server took: its flag (else the
// opposite of before) and its count (else one more or less), never below 0.
struct CheatLikeState {
  bool hasLiked = false;
  qint64 likeCount = 0;
  QString serverMessage;  // the reply's `msg`, "" when none
  bool operator==(const CheatLikeState&) const = default;
};
CheatLikeState readCheatLike(const Json& reply, bool wasLiked, qint64 wasCount);

// Whether a body is HTML: it holds something shaped like a tag.
bool cheatBodyIsHtml(const QString& decodedBody);

}  // namespace pellbrook
