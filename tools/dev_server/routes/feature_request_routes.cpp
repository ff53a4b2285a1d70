/*
 * Serves a wall of feature requests with votes and comments out of one JSON state file. The file
 * holds the array of requests, the voters and the comment thread of a request, both keyed by its
 * id, and the next free number. The constructor repairs missing parts and fills an empty wall with
 * samples; install then registers the routes, which pass an access check before their handler
 * runs. Handlers edit the JSON in place and save after a change, while lists are filtered, sorted
 * and paged on copies, with the caller's own vote added on the way out.
 */
#include "routes/feature_request_routes.h"

#include <QDateTime>

#include <algorithm>
#include <array>

#include "core/async/clock.h"

namespace pellbrook::devserver {
namespace {

const QString kFile = QStringLiteral("feature_requests");
// Used when the client sends no numeric PageSize.
constexpr int kPageSize = 20;
// The comment route has no paging: it returns the oldest 50 of a thread, as comments are appended
// at the end.
constexpr int kCommentPage = 50;

std::string str(const QString& s) { return s.toStdString(); }

// The server's clock without a zone: China Standard Time, whatever this machine's zone.
std::string nowText() {
  // The shift must come before formatting, since the text carries no offset: 18:30 UTC is written
  // as 02:30 of the next day.
  const QDateTime now = AppClock::get().now().toOffsetFromUtc(kShanghaiUtcOffsetSeconds);
  return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

ServerReply signInFirst() { return ServerReply::refuse(QStringLiteral("请先登录")); }

// One sample request. Its place in the array decides its id, author, counts, priority and age, so
// moving an entry changes all of these. Status 0 keeps a request out of the default list.
struct Seed {
  const char* title;
  const char* description;
  int status;
  const char* tags;
  const char* reply;  // empty: none
};

// Every status, pinned and plain, with and without tags and replies.
constexpr std::array<Seed, 30> kSeeds{{
    {"夜间模式跟随系统", "希望夜间模式可以跟随系统的深色设置自动切换，晚上刷题不刺眼。", 3, "界面,夜间", "已在新版本上线，可在设置中打开。"},
    {"错题本按章节导出 PDF", "复习时想把错题打印出来，最好能按章节导出成 PDF，带上解析。", 2, "错题,导出", "正在开发中，预计下个版本提供。"},
    {"模拟考试支持暂停", "模拟考试中途有事离开时希望可以暂停计时，回来后继续作答。", 1, "模拟考试", ""},
    {"题目支持语音朗读", "通勤路上不方便看屏幕，希望题干和解析可以语音朗读。", 1, "功能,听题", ""},
    {"每日打卡提醒时间自定义", "现在的提醒时间固定，希望可以自己设置每天的提醒时间。", 2, "打卡,提醒", "已排期，会和通知设置一起改版。"},
    {"学习数据云端同步", "换电脑后练习记录都没有了，希望可以登录后同步学习数据。", 3, "同步,账号", "练习记录已支持云端同步。"},
    {"收藏夹支持分组", "收藏的题目越来越多，希望可以建立分组，比如“易错”“重点”。", 1, "收藏,优化", ""},
    {"案例题答案对比高亮", "案例分析题提交后，希望把我的答案和参考答案的差异高亮出来。", 1, "案例题", ""},
    {"字体大小可调", "题目字体有点小，希望可以在设置里调节字号。", 3, "界面,字体", "设置 > 阅读中已可调节字号。"},
    {"增加论文写作模板", "高级科目的论文写作希望提供几个范文和写作模板参考。", 4, "论文", "论文模板涉及版权，暂不提供，感谢理解。"},
    {"刷题时显示本题正确率", "做题时想看到这道题全站的正确率，判断难度。", 1, "统计", ""},
    {"笔记支持插入图片", "画图题想在笔记里贴截图，目前只能写文字。", 2, "笔记,图片", "正在评估图片存储方案。"},
    {"知识点思维导图", "每个章节希望有一张知识点思维导图，方便串联记忆。", 1, "知识点,复习", ""},
    {"快捷键答题", "电脑上做题希望可以用键盘 A/B/C/D 选择答案，回车提交。", 3, "快捷键,效率", "已支持，按 ? 可查看全部快捷键。"},
    {"排行榜按周统计", "排行榜总榜差距太大，希望增加每周排行，更有动力。", 1, "排行榜", ""},
    {"离线下载题库", "出差没网的时候也想刷题，希望可以离线下载整个题库。", 4, "离线", "题库已内置在应用中，无网也可练习。"},
    {"错题自动组卷", "希望根据错题自动生成一套练习卷，定期巩固。", 2, "错题,组卷", "正在开发「错题重练」功能。"},
    {"讨论区支持 @ 用户", "评论区回复别人时希望可以 @ 对方，对方能收到通知。", 1, "评论", ""},
    {"考试倒计时小组件", "希望桌面上有一个考试倒计时的小窗口。", 1, "桌面,倒计时", ""},
    {"视频课程倍速播放", "视频课程希望支持 1.5 倍、2 倍速播放。", 3, "视频", "播放器已支持倍速。"},
    {"背题模式隐藏选项", "背题模式下希望可以先隐藏选项，自己回忆后再显示。", 1, "背题", ""},
    {"成绩趋势图", "希望在个人中心看到历次模拟考试的成绩趋势图。", 2, "统计,图表", "已排期。"},
    {"深色模式下图片反色", "深色模式里题目图片是白底，很刺眼，希望可以降低亮度。", 1, "夜间,图片", ""},
    {"支持多科目同时学习", "同时备考两个科目，切换时希望保留各自的进度。", 3, "科目", "各科目进度已分别保存。"},
    {"题目纠错入口更明显", "发现题目有误时找不到反馈入口，希望放在题目右上角。", 1, "反馈,界面", ""},
    {"学习计划生成", "输入考试日期后自动生成每天的学习计划。", 1, "计划", ""},
    {"分享题目到群聊", "希望可以把一道题生成图片分享给备考群里的同学。", 4, "分享", "暂不支持，后续会考虑。"},
    {"增加简答题练习", "希望增加更多简答题，而不只是选择题。", 0, "题型", ""},
    {"首页显示今日目标", "首页希望显示今天还差多少题完成目标。", 0, "首页", ""},
    {"会员到期提醒", "会员快到期时希望提前提醒。", 0, "会员,提醒", ""},
}};

// The index also forms the user id, so "seed-3" goes with the fourth name in requests and comments
// alike.
constexpr std::array<const char*, 6> kCommenters{{"备考的小林", "软考冲刺中", "晚自习打卡", "一次过", "刷题机器", "青岚同学"}};
constexpr std::array<const char*, 4> kComments{{"强烈支持，这个真的很需要！", "+1，每次都想要这个功能。",
                                               "希望早点上线。", "同求，还可以顺便优化一下速度。"}};

class FeatureRequestArea {
 public:
  // The order matters: seed() writes into "comments", which must be an object by then. An existing
  // file with an empty request array is seeded again. New numbers start at 1000, clear of the
  // sample ids "fr1" to "fr30".
  explicit FeatureRequestArea(DevServer& server) : server_(server), file_(server.stateFile(kFile)) {
    Json& data = file_->data();
    for (const char* name : {"votes", "comments"}) {
      if (!data[name].is_object()) data[name] = Json::object();
    }
    if (!data["requests"].is_array() || data["requests"].empty()) seed();
    if (!data["nextId"].is_number_integer()) data["nextId"] = 1000;
  }

  void install() {
    add("/v1/featurerequest", &FeatureRequestArea::list);
    add("/v1/featurerequest/detail", &FeatureRequestArea::detail);
    add("/v1/featurerequest/vote", &FeatureRequestArea::vote);
    add("/v1/featurerequest/comment/list", &FeatureRequestArea::comments);
    add("/v1/featurerequest/comment/create", &FeatureRequestArea::comment);
    add("/v1/featurerequest/create", &FeatureRequestArea::create);
  }

 private:
  using Handler = ServerReply (FeatureRequestArea::*)(const ServerRequest&, const Caller&);

  // Wraps a handler so that it runs only for an accepted request: checkAccess yields either a
  // refusal, returned as it is, or the Caller. The lambda captures `this`, so the area has to live
  // as long as its routes. Reading routes are POST as well, because their parameters come in the
  // body.
  void add(const char* path, Handler handler) {
    server_.route(QStringLiteral("POST"), QString::fromLatin1(path), [this, handler](const ServerRequest& r) {
      auto access = server_.checkAccess(r);
      if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
      return (this->*handler)(r, std::get<Caller>(access));
    });
  }

  Json& requests() { return file_->data()["requests"]; }
  Json& votes() { return file_->data()["votes"]; }
  Json& commentLists() { return file_->data()["comments"]; }

  void seed() {
    Json list = Json::array();
    Json& comments = commentLists();
    // Values are computed from the index, so each seeding gives the same wall. The first sample
    // has 11 votes and 40 views, the second 48 and 93. Creation times lie three days, 22 minutes
    // and 17 seconds apart.
    for (std::size_t i = 0; i < kSeeds.size(); ++i) {
      // The sample vote totals have no voters behind them in "votes", so a total cannot be
      // recounted from the voter list.
      const Seed& s = kSeeds[i];
      const std::string id = "fr" + std::to_string(i + 1);
      // Spread over the autumn, the first the oldest.
      const QDateTime created = QDateTime(QDate(2025, 6, 1), QTime(9, 0)).addSecs(qint64(i) * 3 * 86400 + qint64(i) * 1337);
      Json request{{"id", id},
                   {"title", s.title},
                   {"description", s.description},
                   {"status", s.status},
                   {"userId", "seed-" + std::to_string(i % kCommenters.size())},
                   {"userName", kCommenters[i % kCommenters.size()]},
                   {"userAvatar", ""},
                   {"voteCount", int((i * 37 + 11) % 97)},
                   {"commentCount", 0},
                   {"viewCount", int((i * 53 + 40) % 400)},
                   {"tags", s.tags},
                   {"priority", int(i % 5)},
                   {"isTop", i == 1 || i == 4},
                   {"createTime", str(created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))},
                   {"adminReply", *s.reply ? Json(s.reply) : Json(nullptr)},
                   {"replyTime", *s.reply ? Json(str(created.addDays(2).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))))
                                          : Json(nullptr)}};
      Json thread = Json::array();
      // Threads cycle through 0, 1, 2 and 3 comments. The author index is shifted by 1 to 3 among
      // six names, so nobody comments on their own sample request.
      for (std::size_t c = 0; c < i % 4; ++c) {
        thread.push_back(Json{{"id", id + "-c" + std::to_string(c + 1)},
                              {"requestId", id},
                              {"userId", "seed-" + std::to_string((i + c + 1) % kCommenters.size())},
                              {"userName", kCommenters[(i + c + 1) % kCommenters.size()]},
                              {"userAvatar", ""},
                              {"content", kComments[(i + c) % kComments.size()]},
                              {"parentId", nullptr},
                              {"replyToUserName", nullptr},
                              {"createTime", str(created.addSecs(qint64(c + 1) * 7200).toString(
                                                 QStringLiteral("yyyy-MM-ddTHH:mm:ss")))}});
      }
      // Set once the thread is built, replacing the 0 above, so that the count and the thread
      // agree.
      request["commentCount"] = thread.size();
      comments[id] = thread;
      list.push_back(request);
    }
    requests() = list;
    file_->save();
  }

  // Linear search by id, null when absent. The pointer leads into the stored array, so edits
  // through it are kept by the next save; it must not be used after a request has been added,
  // which can move the elements.
  Json* find(const std::string& id) {
    for (Json& r : requests()) {
      if (r.value("id", std::string()) == id) return &r;
    }
    return nullptr;
  }

  bool votedBy(const std::string& id, const Caller& caller) {
    // The contains test keeps a mere read from inserting an empty entry through operator[]. Guests
    // count as not having voted.
    if (caller.guest || !votes().contains(id)) return false;
    const Json& voters = votes()[id];
    return std::find(voters.begin(), voters.end(), Json(str(caller.userId))) != voters.end();
  }

  // The request as the caller sees it.
  Json shown(const Json& request, const Caller& caller) {
    // Works on a copy, because "hasVoted" depends on the caller and must not get into the state
    // file.
    Json out = request;
    out["hasVoted"] = votedBy(request.value("id", std::string()), caller);
    return out;
  }

  static std::string requestId(const ServerRequest& r) {
    // A missing body, a missing id or one that is no string ends as an empty string, which matches
    // no request made here, so the handlers answer that the request does not exist.
    const Json& id = r.body.is_object() ? r.body.value("RequestId", Json()) : Json();
    return id.is_string() ? id.get<std::string>() : std::string();
  }

  ServerReply list(const ServerRequest& r, const Caller& caller) {
    const Json& body = r.body.is_object() ? r.body : Json::object();
    // Non-numeric values fall back to the default and out-of-range ones are pulled in: page 0
    // becomes 1, size 500 becomes 100. The lower bound of 1 also keeps the offset below from going
    // negative.
    const int page = std::max(1, body.value("PageIndex", Json(1)).is_number() ? body.value("PageIndex", 1) : 1);
    const int size = std::clamp(body.value("PageSize", Json(kPageSize)).is_number() ? body.value("PageSize", kPageSize)
                                                                                     : kPageSize,
                                1, 100);
    // Without a numeric Status everything but status 0 is listed, which leaves 27 of the 30
    // samples. Status 0 itself can be asked for explicitly.
    const Json status = body.value("Status", Json());
    const std::string sortBy = body.value("SortBy", Json()).is_string() ? body["SortBy"].get<std::string>() : "default";

    std::vector<Json> shownList;
    for (const Json& request : requests()) {
      const int code = request.value("status", 0);
      // Requests under review stay off the wall unless asked for by status.
      if (status.is_number() ? code != status.get<int>() : code == 0) continue;
      shownList.push_back(request);
    }
    // Comparing the texts orders by time, since the format is fixed in width and runs from year
    // down to second.
    auto newer = [](const Json& a, const Json& b) {
      return a.value("createTime", std::string()) > b.value("createTime", std::string());
    };
    // Votes decide, then comments. The sort is stable, so full ties stay in stored order.
    if (sortBy == "hot") {
      std::stable_sort(shownList.begin(), shownList.end(), [&](const Json& a, const Json& b) {
        const int va = a.value("voteCount", 0), vb = b.value("voteCount", 0);
        if (va != vb) return va > vb;
        return a.value("commentCount", 0) > b.value("commentCount", 0);
      });
    } else if (sortBy == "new") {
      std::stable_sort(shownList.begin(), shownList.end(), newer);
    } else {
      // The default order is pinned first, then higher priority, then newer. On the fresh samples
      // this gives "fr5" (pinned, priority 4), "fr2" (pinned, priority 1), then "fr25", the newest
      // unpinned one of priority 4 on the wall.
      std::stable_sort(shownList.begin(), shownList.end(), [&](const Json& a, const Json& b) {
        const bool ta = a.value("isTop", false), tb = b.value("isTop", false);
        if (ta != tb) return ta;
        const int pa = a.value("priority", 0), pb = b.value("priority", 0);
        if (pa != pb) return pa > pb;
        return newer(a, b);
      });
    }
    Json data = Json::array();
    // Page 2 of size 20 covers indexes 20 to 39; with 27 entries it returns the last 7, and page 3
    // is empty rather than an error. The vote lookup runs just for the entries of the page.
    for (std::size_t i = std::size_t(page - 1) * size; i < shownList.size() && i < std::size_t(page) * size; ++i) {
      data.push_back(shown(shownList[i], caller));
    }
    return ServerReply::ok(data);
  }

  ServerReply detail(const ServerRequest& r, const Caller& caller) {
    Json* request = find(requestId(r));
    if (!request) return ServerReply::refuse(QStringLiteral("需求不存在"));
    (*request)["viewCount"] = request->value("viewCount", 0) + 1;
    // The view is counted before the reply is built, so the first look at "fr1" already shows 41.
    // Guests' views count too.
    file_->save();
    return ServerReply::ok(shown(*request, caller));
  }

  // A toggle: the first call adds the caller to the voters and one to the total, the next takes
  // both back, so a total of 11 goes to 12 and returns to 11.
  ServerReply vote(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const std::string id = requestId(r);
    Json* request = find(id);
    if (!request) return ServerReply::refuse(QStringLiteral("需求不存在"));
    // A request gets its voter list on its first vote; operator[] creates a null entry, which is
    // turned into an array before use.
    Json& voters = votes()[id];
    if (!voters.is_array()) voters = Json::array();
    const Json me(str(caller.userId));
    const auto found = std::find(voters.begin(), voters.end(), me);
    if (found == voters.end()) {
      voters.push_back(me);
      (*request)["voteCount"] = request->value("voteCount", 0) + 1;
    } else {
      voters.erase(found);
      (*request)["voteCount"] = std::max(0, request->value("voteCount", 0) - 1);
    }
    file_->save();
    return ServerReply::ok();
  }

  ServerReply comments(const ServerRequest& r, const Caller&) {
    const std::string id = requestId(r);
    if (!find(id)) return ServerReply::refuse(QStringLiteral("需求不存在"));
    Json data = Json::array();
    // A request created by a user has no thread until its first comment. The null found then fails
    // the array test in the loop, and the reply is an empty list.
    const Json& thread = commentLists()[id];
    for (std::size_t i = 0; thread.is_array() && i < thread.size() && i < std::size_t(kCommentPage); ++i) {
      data.push_back(thread[i]);
    }
    return ServerReply::ok(data);
  }

  ServerReply comment(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const std::string id = requestId(r);
    Json* request = find(id);
    if (!request) return ServerReply::refuse(QStringLiteral("需求不存在"));
    // The body is an object at this point, as a request was found by an id read from it.
    const Json content = r.body.value("Content", Json());
    if (!content.is_string() || QString::fromStdString(content.get<std::string>()).trimmed().isEmpty()) {
      return ServerReply::refuse(QStringLiteral("评论内容不能为空"));
    }
    // Made on the first comment. The request's "commentCount" is taken from the thread's size
    // afterwards instead of being raised by one, so the two cannot drift apart.
    Json& thread = commentLists()[id];
    if (!thread.is_array()) thread = Json::array();
    thread.push_back(Json{{"id", "c" + std::to_string(nextId())},
                          {"requestId", id},
                          {"userId", str(caller.userId)},
                          {"userName", str(caller.nickname)},
                          {"userAvatar", ""},
                          {"content", content},
                          {"parentId", nullptr},
                          {"replyToUserName", nullptr},
                          {"createTime", nowText()}});
    (*request)["commentCount"] = thread.size();
    file_->save();
    return ServerReply::ok();
  }

  ServerReply create(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    // A field that is missing or not a string reads as empty, so title and description then fail
    // their checks while Tags may be left out.
    auto text = [&](const char* key) {
      const Json value = r.body.is_object() ? r.body.value(key, Json()) : Json();
      return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    };
    const QString title = text("Title").trimmed();
    const QString description = text("Description").trimmed();
    if (title.isEmpty()) return ServerReply::refuse(QStringLiteral("请输入需求标题"));
    if (description.isEmpty()) return ServerReply::refuse(QStringLiteral("请输入需求描述"));
    // Lengths are in UTF-16 units, after trimming for title and description; Tags are measured and
    // stored untrimmed.
    if (title.size() > 100 || description.size() > 1000 || text("Tags").size() > 50) {
      return ServerReply::refuse(QStringLiteral("内容过长"));
    }
    // With this option on, a new request gets status 1 and is listed at once; otherwise it gets 0
    // and stays off the default list.
    const bool approve = server_.options().approveRequests;
    requests().push_back(Json{{"id", "fr" + std::to_string(nextId())},
                              {"title", str(title)},
                              {"description", str(description)},
                              {"status", approve ? 1 : 0},
                              {"userId", str(caller.userId)},
                              {"userName", str(caller.nickname)},
                              {"userAvatar", ""},
                              {"voteCount", 0},
                              {"commentCount", 0},
                              {"viewCount", 0},
                              {"tags", str(text("Tags"))},
                              {"priority", 0},
                              {"isTop", false},
                              {"createTime", nowText()},
                              {"adminReply", nullptr},
                              {"replyTime", nullptr}});
    file_->save();
    server_.log(approve ? QStringLiteral("新需求已直接上墙: ") + title : QStringLiteral("新需求待审核: ") + title);
    return ServerReply::ok();
  }

  // Hands out one running number for requests and comments alike, so "fr1000" may be followed by
  // "c1001". The raised counter reaches the file with the caller's own save, which must therefore
  // follow.
  qint64 nextId() {
    Json& next = file_->data()["nextId"];
    const qint64 id = next.get<qint64>();
    next = id + 1;
    return id;
  }

  DevServer& server_;
  // Owned by this area; the references from requests(), votes() and commentLists() point into its
  // data.
  std::unique_ptr<StateFile> file_;
};

}  // namespace

void installFeatureRequestRoutes(DevServer& server) {
  // Ownership moves to the server before install, since the routes keep a pointer to the area.
  server.keep(std::make_unique<FeatureRequestArea>(server)).install();
}

}  // namespace pellbrook::devserver
