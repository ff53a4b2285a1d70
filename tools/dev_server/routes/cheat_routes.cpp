/*
 * Serves a fixed table of study articles as a list, as a single article and with a like switch.
 * The table never changes at run time; what users add lives in the "cheats" state file, where
 * "likes" maps an article id to user ids and "views" maps it to a number of openings. Counts shown
 * are the table's starting figure plus the stored part. Every route passes through withCaller, so
 * handlers run only with a known Caller, and the two that change state save the file before
 * replying.
 */
#include "routes/cheat_routes.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace pellbrook::devserver {
namespace {

std::string str(const QString& s) { return s.toStdString(); }

// The form in which a body is sent. The reply carries no field for it, so a client has to tell
// from the content.
enum class Body { html, markdown, base64 };

// The id is also the key in the state file: changing one detaches the article from its stored
// likes and views.
struct Seed {
  const char* id;
  const char* title;
  const char* subjectId;   // "" or "general": for every subject
  const char* categoryId;
  bool isTop;
  int hotLevel;
  int views;
  int likes;
  // Fixed-width date and time text, so comparing strings gives time order; sorting by "latest"
  // depends on that.
  const char* created;
  Body kind;
  // Readable text for every kind; bodyOf does the base64 encoding on the way out.
  const char* body;
};

// The size must match the entries: with fewer, the rest would hold null pointers that the string
// conversions cannot take. Position matters too, as it becomes "Order" and settles ties in
// sorting.
constexpr std::array<Seed, 12> kSeeds{{
    {"tip-01", "软考报名与考试时间全攻略", "", "general", true, 3, 1820, 236, "2025-09-01T09:00:00", Body::html,
     "<h2>一年两次</h2><p>计算机技术与软件专业技术资格考试每年上半年、下半年各一次，报名通常在考前两个月开放。</p>"
     "<p>报名时请准备好<strong>身份证</strong>与<strong>电子证件照</strong>，并留意各地的报名截止时间。</p>"
     "<ul><li>上午：综合知识，选择题</li><li>下午：案例分析或论文</li></ul>"},
    {"tip-02", "三个月备考计划（可直接照做）", "general", "plan", false, 2, 960, 121, "2025-09-12T20:00:00",
     Body::markdown,
     "# 三个月备考计划\n\n第一个月通读教材，**每天一章**，做章节练习巩固。\n\n"
     "## 第二个月\n\n- 刷历年真题，上午卷控制在 120 分钟\n- 错题整理进错题本\n\n"
     "## 第三个月\n\n模拟考试找节奏，回顾错题本，考前一周只看笔记。"},
    {"tip-03", "上午题的时间分配技巧", "", "skill", false, 1, 540, 64, "2025-10-03T08:30:00", Body::base64,
     "## 先易后难\n\n上午 75 道选择题，先做**计算类以外**的题目，最后集中攻克计算题。\n\n"
     "1. 前 40 分钟完成基础概念题\n2. 中间 40 分钟处理专业题\n3. 留 20 分钟检查涂卡"},
    {"tip-04", "软件设计师案例题必背五大模型", "sub-rs", "case", true, 0, 1300, 188, "2025-10-10T10:00:00", Body::html,
     "<p>下午案例题常考：<b>数据流图</b>、<b>E-R 图</b>、<b>UML</b>、<b>算法</b>与<b>设计模式</b>。</p>"
     "<p>数据流图要做到<i>父图子图平衡</i>，补全缺失的数据流时优先检查加工的输入输出。</p>"
     "<h3>复习建议</h3><p>每种模型至少精做三道真题，总结答题模板。</p>"},
    {"tip-05", "设计模式速记口诀", "sub-rs", "memory", false, 3, 870, 302, "2025-11-01T19:00:00", Body::markdown,
     "# 创建型\n\n单抽元建工厂：**单例、抽象工厂、原型、建造者、工厂方法**。\n\n"
     "# 结构型\n\n桥代理组装适配器，享元回家装饰外观。\n\n> 口诀只是线索，理解每个模式的意图才是关键。"},
    {"tip-06", "数据结构与算法高频考点", "sub-rs", "knowledge", false, 1, 420, 45, "2025-11-15T21:00:00", Body::base64,
     "## 高频考点\n\n- 排序算法的时间复杂度与稳定性\n- 二叉树遍历与哈夫曼编码\n- 动态规划与贪心法的区别\n\n"
     "建议把常见排序的复杂度整理成一张表，考前反复看。"},
    {"tip-07", "网络工程师子网划分一页纸", "sub-wg", "knowledge", true, 2, 760, 98, "2025-10-20T09:30:00", Body::html,
     "<p>子网划分的核心：<b>借位</b>与<b>掩码</b>。</p><p>例如 /26 表示前 26 位为网络位，每个子网 64 个地址，可用 62 个。</p>"},
    {"tip-08", "网工下午题配置命令清单", "sub-wg", "case", false, 0, 300, 22, "2025-11-28T18:00:00", Body::markdown,
     "## 常用命令\n\n- `display ip interface brief`\n- `ip route-static`\n- `acl number 3000`\n\n"
     "考试时注意命令的**视图**，系统视图与接口视图不要混淆。"},
    {"tip-09", "论文写作万能结构", "sub-jg", "essay", false, 2, 610, 87, "2025-12-02T08:00:00", Body::html,
     "<p>摘要 300 字，正文 2000 字以上：<b>项目背景</b>、<b>技术方案</b>、<b>问题与解决</b>、<b>总结</b>。</p>"},
    {"tip-10", "考场注意事项（所有科目通用）", "sub-wg", "general", false, 0, 880, 140, "2025-12-10T12:00:00",
     Body::markdown,
     "# 考前一天\n\n- 打印准考证，确认考场位置\n- 准备 2B 铅笔、橡皮和黑色签字笔\n\n"
     "# 考试当天\n\n提前 30 分钟到场，**机考**请提前熟悉系统操作。"},
    {"tip-11", "错题本的正确用法", "general", "skill", false, 0, 210, 31, "2025-12-12T22:00:00", Body::markdown,
     "错题本不是抄题本。\n\n每道错题写清楚**错因**：概念不清、审题失误还是计算粗心，再隔三天重做一次。"},
    {"tip-12", "软设上午题常见易错概念", "sub-rs", "knowledge", false, 0, 150, 12, "2025-12-14T07:00:00",
     Body::html, "<p>易混淆：<b>白盒测试</b>与<b>黑盒测试</b>的覆盖标准，<b>内聚</b>与<b>耦合</b>的等级顺序。</p>"},
}};

std::string bodyOf(const Seed& s) {
  if (s.kind != Body::base64) return s.body;
  return QByteArray(s.body).toBase64().toStdString();
}

std::string previewOf(const Seed& s) {
  // The list's preview: the first lines of the text itself, marks and all.
  QString text = QString::fromUtf8(s.body);
  // Cuts after decoding, since 80 bytes could end in the middle of a Chinese character. A shorter
  // body is taken whole.
  return str(text.left(80));
}

class CheatArea {
 public:
  // Makes sure both entries are objects before any handler looks up an article id in them.
  explicit CheatArea(DevServer& server) : server_(server), file_(server.stateFile(QStringLiteral("cheats"))) {
    for (const char* name : {"likes", "views"}) {
      if (!file_->data()[name].is_object()) file_->data()[name] = Json::object();
    }
  }

  void install() {
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/cheats"),
                  [this](const ServerRequest& r) { return withCaller(r, &CheatArea::list); });
    server_.route(QStringLiteral("GET"), QStringLiteral("/v1/cheats/:cheatId"),
                  [this](const ServerRequest& r) { return withCaller(r, &CheatArea::detail); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/cheats/:cheatId/like"),
                  [this](const ServerRequest& r) { return withCaller(r, &CheatArea::like); });
  }

 private:
  using Handler = ServerReply (CheatArea::*)(const ServerRequest&, const Caller&);

  // checkAccess yields either a refusal, which is returned as it is, or the Caller passed on to
  // the handler.
  ServerReply withCaller(const ServerRequest& r, Handler handler) {
    auto access = server_.checkAccess(r);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    return (this->*handler)(r, std::get<Caller>(access));
  }

  // Creates the empty array on first use, even for a mere read, which is why the reading methods
  // are not const. That array reaches the file only with the next save().
  Json& likers(const std::string& id) {
    Json& likes = file_->data()["likes"];
    if (!likes[id].is_array()) likes[id] = Json::array();
    return likes[id];
  }
  bool likedBy(const std::string& id, const Caller& caller) {
    const Json& who = likers(id);
    return std::find(who.begin(), who.end(), Json(str(caller.userId))) != who.end();
  }
  // One stored user id is one like: tip-01 starts at 236 and shows 238 once two users like it.
  int likeCount(const Seed& s) { return s.likes + int(likers(s.id).size()); }
  // An article nobody has opened has no entry, hence the default 0.
  int viewCount(const Seed& s) { return s.views + file_->data()["views"].value(s.id, 0); }

  Json article(const Seed& s, const Caller& caller, bool withBody) {
    // "Order" is the distance from the start of kSeeds, so s must refer to an element of the
    // table, not a copy; tip-03 gives 2.
    Json a{{"Id", s.id},
           {"Title", s.title},
           {"ContentPreview", previewOf(s)},
           {"Order", int(&s - kSeeds.data())},
           {"IsTop", s.isTop},
           {"HotLevel", s.hotLevel},
           {"ViewCount", viewCount(s)},
           {"LikeCount", likeCount(s)},
           {"HasLiked", likedBy(s.id, caller)},
           {"CategoryId", s.categoryId},
           {"SubjectId", s.subjectId},
           {"CreateTime", s.created}};
    if (withBody) a["Content"] = bodyOf(s);
    return a;
  }

  static const Seed* find(const QString& id) {
    for (const Seed& s : kSeeds) {
      if (id == QLatin1String(s.id)) return &s;
    }
    return nullptr;
  }

  ServerReply list(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId = str(r.text("subjectId"));
    const QString sortBy = r.text("sortBy");
    // Pointers into kSeeds, which article needs to work out "Order".
    std::vector<const Seed*> shown;
    for (const Seed& s : kSeeds) {
      const std::string own = s.subjectId;
      // Either the subject or the category can make an article general: tip-10 belongs to sub-wg
      // but is shown for every subject.
      const bool general = own.empty() || own == "general" || std::string(s.categoryId) == "general";
      // Without a subject only the five general articles remain; sub-wg adds tip-07 and tip-08.
      if (general || (!subjectId.empty() && own == subjectId)) shown.push_back(&s);
    }
    // The sorts are stable, so equal articles keep their table order. Only the default order puts
    // top articles first, and an unknown sortBy falls back to it.
    if (sortBy == QLatin1String("latest")) {
      std::stable_sort(shown.begin(), shown.end(),
                       [](const Seed* a, const Seed* b) { return std::string(a->created) > b->created; });
    } else if (sortBy == QLatin1String("mostliked")) {
      std::stable_sort(shown.begin(), shown.end(),
                       [this](const Seed* a, const Seed* b) { return likeCount(*a) > likeCount(*b); });
    } else {
      std::stable_sort(shown.begin(), shown.end(), [](const Seed* a, const Seed* b) { return a->isTop && !b->isTop; });
    }
    Json items = Json::array();
    for (const Seed* s : shown) items.push_back(article(*s, caller, false));
    // There is no paging: total is the number of articles left after the filter.
    return ServerReply::ok(Json{{"data", items}, {"total", items.size()}});
  }

  ServerReply detail(const ServerRequest& r, const Caller& caller) {
    const Seed* s = find(r.param(QStringLiteral("cheatId")));
    if (!s) return ServerReply::refuse(QStringLiteral("秘籍不存在或已下架"));
    Json& views = file_->data()["views"];
    // Counted before the article is built, so the reply includes this opening. Repeated openings
    // by one user each add 1.
    views[s->id] = views.value(s->id, 0) + 1;
    file_->save();
    return ServerReply::ok(article(*s, caller, true));
  }

  // Switches the caller's like on or off, so a user id is stored at most once per article.
  ServerReply like(const ServerRequest& r, const Caller& caller) {
    const Seed* s = find(r.param(QStringLiteral("cheatId")));
    if (!s) return ServerReply::refuse(QStringLiteral("秘籍不存在或已下架"));
    Json& who = likers(s->id);
    const Json me(str(caller.userId));
    const auto at = std::find(who.begin(), who.end(), me);
    // Decided before the array changes, because push_back and erase can invalidate the iterator.
    const bool liked = at == who.end();
    if (liked) {
      who.push_back(me);
    } else {
      who.erase(at);
    }
    file_->save();
    // likeCount runs after the change: for tip-11 with no stored likes, the first call answers 32
    // and a second by the same user 31.
    ServerReply reply = ServerReply::ok(Json{{"hasLiked", liked}, {"likeCount", likeCount(*s)}});
    reply.json["msg"] = liked ? "点赞成功" : "已取消点赞";
    return reply;
  }

  DevServer& server_;
  std::unique_ptr<StateFile> file_;
};

}  // namespace

// The handlers capture the area's this pointer, so the server takes ownership first and install
// runs on the kept object.
void installCheatRoutes(DevServer& server) { server.keep(std::make_unique<CheatArea>(server)).install(); }

}  // namespace pellbrook::devserver
