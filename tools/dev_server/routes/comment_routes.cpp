/*
 * Keeps the comment threads under practice questions in one shared state document and serves
 * listing, posting, replying, liking and deleting over HTTP. The document has comments by id, an
 * ordered id list for each question, the likers of each comment, and a counter for new ids. A
 * request passes the access check first; its handler then finds the thread, changes the sections
 * together, saves once and, where someone else is concerned, posts to that person's message inbox.
 * The id lists and the comments must stay in step, because listing looks up each id of a thread
 * without checking that it is there. New threads are filled with sample comments, whose user ids
 * share a prefix that keeps them out of the inbox.
 */
#include "routes/comment_routes.h"

#include <QDateTime>

#include <algorithm>
#include <array>

#include "core/async/clock.h"
#include "message_inbox.h"

namespace pellbrook::devserver {
namespace {

// Both `CommentArea` and `countCommentsBy` open the document by this name, so the count sees what
// the handlers wrote.
const QString kCommentsFile = QStringLiteral("comments");
// Both limits count UTF-16 units, as `QString::size` does, so most emoji take two or more. The
// refusal texts in `lengthProblem` repeat the numbers and have to change with them.
constexpr int kMinLength = 4;
constexpr int kMaxLength = 500;

std::string str(const QString& s) { return s.toStdString(); }

bool writtenBy(const Json& entry, const QString& userId) {
  return entry.value("UserId", std::string()) == str(userId);
}

// The server's clock without a zone: China Standard Time, whatever this machine's zone.
std::string nowText() {
  const QDateTime now = AppClock::get().now().toOffsetFromUtc(kShanghaiUtcOffsetSeconds);
  return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

// The sample thread of a question: a few comments of made-up study partners,
// the first with replies, dated in the days before the server first listed it.
struct Sample {
  const char* user;
  const char* content;
  int like;
};
constexpr std::array<Sample, 5> kSamples{{
    {"备考的小林", "这道题考的是基本概念，把定义记牢就不会选错。", 12},
    {"软考冲刺中", "第一次做错了，看完解析才明白关键在题干的限定条件。", 5},
    {"晚自习打卡", "建议和同一章节的其他题目一起对照着记。", 3},
    {"一次过", "考试时遇到过类似的题，换了个问法而已。", 8},
    {"刷题机器", "做对了，但是选项 B 的说法也值得再看看。", 0},
}};
constexpr std::array<const char*, 2> kSampleReplies{{"同感，我也是看了解析才懂。", "谢谢分享，已记到笔记里。"}};
// What a study partner answers to an account's first comment on a question.
constexpr std::array<const char*, 3> kPartnerReplies{{
    "说得对，补充一点：题干里的限定词最容易看漏。",
    "我也在这里卡过，后来把相关概念列成表格就记住了。",
    "赞同，这个思路同样适用于同一章节的其他题目。",
}};

// Matches the ids given by `seed` ("sample-1", "sample-r1") and by `answerFirstComment`
// ("sample-partner"). A new kind of sample author needs the same prefix, or likes and replies
// would post messages to an account that does not exist.
bool isSample(const Json& entry) { return entry.value("UserId", std::string()).rfind("sample-", 0) == 0; }

// A nickname of blanks counts as none: user id "10012345" then shows as 学员2345. It is used for
// messages and for the partner's `parentUserName`; the `userName` stored with a comment is the
// nickname as it stands.
std::string displayName(const Caller& caller) {
  const QString nick = caller.nickname.trimmed();
  return str(nick.isEmpty() ? QStringLiteral("学员") + caller.userId.right(4) : nick);
}

// The routes capture `this`, so the object has to live as long as the server can call them;
// `installCommentRoutes` hands it to the server for that reason.
class CommentArea {
 public:
  explicit CommentArea(DevServer& server) : server_(server), file_(server.sharedStateFile(kCommentsFile)) {
    // Made once here: the document keeps its keys in a list, so a key added
    // later would move the others under references held meanwhile.
    for (const char* name : {"entries", "threads", "likes"}) section(name);
    // The counter is made here for the same reason as the sections: adding this key later could
    // move them. A value that is not an integer starts again at 1.
    if (!file_.data()["nextId"].is_number_integer()) file_.data()["nextId"] = 1;
  }

  void install() {
    add("POST", "/v1/comments/List", &CommentArea::list);
    add("POST", "/v1/comments/CreatePC", &CommentArea::create);
    add("POST", "/v1/comments/:commentId/replies", &CommentArea::reply);
    add("POST", "/v1/comments/LikeNew", &CommentArea::like);
    add("POST", "/v1/comments/:commentId/delete", &CommentArea::remove);
    add("GET", "/v1/comments/my-comments", &CommentArea::mine);
  }

 private:
  using Handler = ServerReply (CommentArea::*)(const ServerRequest&, const Caller&);

  // `checkAccess` gives either a finished refusal or the caller. A refusal goes out as it is, so a
  // handler runs only with a `Caller`. That caller may still be a guest, which the writing
  // handlers test for themselves.
  void add(const char* method, const char* path, Handler handler) {
    server_.route(QString::fromLatin1(method), QString::fromLatin1(path), [this, handler](const ServerRequest& r) {
      auto access = server_.checkAccess(r);
      if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
      return (this->*handler)(r, std::get<Caller>(access));
    });
  }

  Json& section(const char* name) {
    Json& s = file_.data()[name];
    if (!s.is_object()) s = Json::object();
    return s;
  }
  // Every comment and reply by id.
  Json& entries() { return section("entries"); }
  // The ids of each question's thread, oldest first.
  Json& threads() { return section("threads"); }
  // The users who liked each comment.
  Json& likes() { return section("likes"); }

  // Hands out the current number and stores the next: a counter of 7 gives "cm7" and leaves 8.
  // Samples, comments and replies share it, so ids are unique across questions. It does not save;
  // the caller's save must cover the counter along with the new entry.
  std::string nextId() {
    Json& counter = file_.data()["nextId"];
    const qint64 n = counter.is_number_integer() ? counter.get<qint64>() : 1;
    counter = n + 1;
    return "cm" + std::to_string(n);
  }

  static ServerReply signInFirst() { return ServerReply::refuse(QStringLiteral("请先登录后再进行操作")); }

  // A question's thread; the first look makes it. Seeding adds only entries,
  // so the reference into the threads stays good.
  Json& thread(const std::string& questionId) {
    if (!threads().contains(questionId)) {
      // The empty list is stored even when the seed adds nothing. Its presence marks the question
      // as seeded, so samples are not added a second time.
      threads()[questionId] = Json::array();
      seed(questionId, threads()[questionId]);
    }
    return threads()[questionId];
  }

  // The hash of the question id decides everything here. With h = 14, the count is 14 % 4 = 2, the
  // samples are numbers 3 and 4 (14 / 4 = 3, then the next), and the times are 14 and 37 hours
  // after the base. The latest possible time is 2 * 23 + 16 = 62 hours after a base seven days
  // back, so samples are always in the past.
  void seed(const std::string& questionId, Json& ids) {
    const size_t h = std::hash<std::string>{}(questionId);
    const int count = static_cast<int>(h % 4);  // 0 to 3 sample comments
    const QDateTime base = AppClock::get().now().toOffsetFromUtc(kShanghaiUtcOffsetSeconds).addDays(-7);
    for (int i = 0; i < count; ++i) {
      const Sample& s = kSamples[(h / 4 + static_cast<size_t>(i)) % kSamples.size()];
      const std::string id = nextId();
      const std::string when = str(base.addSecs(3600 * (i * 23 + static_cast<int>(h % 17))).toString(
          QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
      entries()[id] = entry(id, questionId, "sample-" + std::to_string(i + 1), s.user, s.content, when);
      entries()[id]["like"] = s.like;
      ids.push_back(id);
      // Only the first sample gets replies. They carry its time and follow it in the list, so the
      // thread still reads oldest first.
      if (i == 0) {
        for (size_t r = 0; r < kSampleReplies.size(); ++r) {
          const std::string rid = nextId();
          entries()[rid] = entry(rid, questionId, "sample-r" + std::to_string(r + 1),
                                 kSamples[(r + 3) % kSamples.size()].user, kSampleReplies[r], when);
          entries()[rid]["parentId"] = id;
          entries()[rid]["parentUserName"] = s.user;
          ids.push_back(rid);
        }
        entries()[id]["replyCount"] = static_cast<int>(kSampleReplies.size());
      }
    }
  }

  // A null `parentId` marks a first-level comment; `reply` and `remove` tell the two levels apart
  // by whether a string stands there. The remaining keys are present from the start, so later
  // changes to likes and reply counts overwrite values.
  static Json entry(const std::string& id, const std::string& questionId, const std::string& userId,
                    const std::string& userName, const std::string& content, const std::string& when) {
    return Json{{"id", id},           {"content", content}, {"UserId", userId},   {"userName", userName},
                {"ObjectId", questionId}, {"like", 0},          {"createTime", when}, {"replyCount", 0},
                {"parentId", nullptr},  {"parentUserName", nullptr}};
  }

  // Gives the refusal text, or nothing when the content will do. The minimum ignores blanks at the
  // ends, so "  ab  " counts as 2 and is refused; the maximum counts them, and exactly 500 passes.
  // The content is stored untrimmed.
  static std::optional<QString> lengthProblem(const QString& content) {
    if (content.trimmed().size() < kMinLength) return QStringLiteral("评论内容至少需要4个字符");
    if (content.size() > kMaxLength) return QStringLiteral("评论内容不能超过500个字符");
    return std::nullopt;
  }

  ServerReply list(const ServerRequest& r, const Caller&) {
    const std::string questionId = str(r.text("ObjectId"));
    if (questionId.empty()) return ServerReply::refuse(QStringLiteral("缺少题目编号"));
    // A larger count of threads means this look created one, so the file is written on a
    // question's first listing and not on later ones.
    const size_t before = threads().size();
    Json& ids = thread(questionId);
    if (threads().size() != before) file_.save();
    Json out = Json::array();
    for (const Json& id : ids) out.push_back(entries()[id.get<std::string>()]);
    return ServerReply::ok(out);
  }

  ServerReply create(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const QString content = r.text("Content");
    const std::string questionId = str(r.text("ObjectId"));
    if (questionId.empty()) return ServerReply::refuse(QStringLiteral("缺少题目编号"));
    if (auto problem = lengthProblem(content)) return ServerReply::refuse(*problem);
    Json& ids = thread(questionId);
    // Must be worked out before the new comment joins the thread, or the caller would always be
    // found in it. A reply by the caller counts as well, so someone who has only replied here gets
    // no partner's answer.
    bool firstHere = true;
    for (const Json& each : ids) firstHere = firstHere && !writtenBy(entries()[each.get<std::string>()], caller.userId);
    const std::string id = nextId();
    entries()[id] = entry(id, questionId, str(caller.userId), str(caller.nickname), str(content), nowText());
    // `mine` filters by this key. A request without it stores null, which matches no subject.
    entries()[id]["SubjectId"] = r.body.value("SubjectId", Json());
    thread(questionId).push_back(id);
    // The answer is added before the save, so the comment, the partner's reply and the raised
    // reply count are written together.
    if (firstHere) answerFirstComment(caller, questionId, id, content);
    file_.save();
    return ServerReply::ok(Json{{"id", id}});
  }

  // A study partner answers an account's first comment on a question: the
  // reply joins the thread and reaches the account's messages.
  void answerFirstComment(const Caller& caller, const std::string& questionId, const std::string& commentId,
                          const QString& content) {
    // One hash picks both the partner and the text: h = 14 gives partner 14 % 5 = 4 and text 14 %
    // 3 = 2. As 5 and 3 share no factor, any partner can go with any text.
    const size_t h = std::hash<std::string>{}(commentId);
    const Sample& partner = kSamples[h % kSamples.size()];
    const std::string text = kPartnerReplies[h % kPartnerReplies.size()];
    const std::string rid = nextId();
    Json e = entry(rid, questionId, "sample-partner", partner.user, text, nowText());
    e["parentId"] = commentId;
    e["parentUserName"] = displayName(caller);
    entries()[rid] = e;
    Json& parent = entries()[commentId];  // looked up after the insertion above
    parent["replyCount"] = parent.value("replyCount", 0) + 1;
    thread(questionId).push_back(rid);
    // The fields are the question, the name of the one who replied, the reply, and the comment it
    // answers; `reply` fills them in the same order.
    server_.shared<MessageInbox>().postReply(caller.userId, {questionId, partner.user, text, str(content)});
  }

  ServerReply reply(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const std::string commentId = str(r.param(QStringLiteral("commentId")));
    // Checked before any lookup with `[]`, which would add an empty entry for an unknown id.
    if (!entries().contains(commentId)) return ServerReply::refuse(QStringLiteral("评论不存在或已删除"));
    // A reply to a reply joins the thread of its first-level comment.
    std::string parentId = commentId;
    // Keeps threads two levels deep. If cm5 is a reply to cm2, an answer to cm5 gets cm2 as its
    // parent and raises cm2's reply count, while `parentUserName` and the message still go by the
    // author of cm5. The parent is still there, because deleting a first-level comment deletes its
    // replies.
    if (const Json& p = entries()[commentId]["parentId"]; p.is_string() && !p.get<std::string>().empty()) {
      parentId = p.get<std::string>();
    }
    const QString content = r.text("content");
    if (auto problem = lengthProblem(content)) return ServerReply::refuse(*problem);
    const std::string questionId = entries()[parentId].value("ObjectId", std::string());
    const std::string id = nextId();
    Json e = entry(id, questionId, str(caller.userId), str(caller.nickname), str(content), nowText());
    e["parentId"] = parentId;
    e["parentUserName"] = entries()[commentId].value("userName", Json());
    entries()[id] = e;
    Json& parent = entries()[parentId];  // looked up after the insertion above
    parent["replyCount"] = parent.value("replyCount", 0) + 1;
    thread(questionId).push_back(id);
    file_.save();
    // The author of the comment replied to hears of it (a learner of this server, not oneself).
    const Json replied = entries()[commentId];
    const QString author = QString::fromStdString(replied.value("UserId", std::string()));
    if (!isSample(replied) && author != caller.userId) {
      server_.shared<MessageInbox>().postReply(
          author, {questionId, displayName(caller), str(content), replied.value("content", std::string())});
    }
    return ServerReply::ok(Json{{"id", id}});
  }

  ServerReply like(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const std::string commentId = str(r.text("CommentId"));
    if (!entries().contains(commentId)) return ServerReply::refuse(QStringLiteral("评论不存在或已删除"));
    Json& who = likes()[commentId];
    if (!who.is_array()) who = Json::array();
    Json& comment = entries()[commentId];
    // A second like of the same user counts once.
    if (std::find(who.begin(), who.end(), Json(str(caller.userId))) == who.end()) {
      who.push_back(str(caller.userId));
      // The number is raised rather than taken from the list of likers, because samples start with
      // likes that have no user behind them: one with 12 goes to 13 while its list holds a single
      // id.
      comment["like"] = comment.value("like", 0) + 1;
      file_.save();
      const QString author = QString::fromStdString(comment.value("UserId", std::string()));
      if (!isSample(comment) && author != caller.userId) {
        server_.shared<MessageInbox>().postCommentLike(author, {comment.value("ObjectId", std::string()),
                                                                displayName(caller),
                                                                comment.value("content", std::string())});
      }
    }
    return ServerReply::ok(Json{{"like", comment["like"]}});
  }

  ServerReply remove(const ServerRequest& r, const Caller& caller) {
    if (caller.guest) return signInFirst();
    const std::string commentId = str(r.param(QStringLiteral("commentId")));
    if (!entries().contains(commentId)) return ServerReply::refuse(QStringLiteral("评论不存在或已删除"));
    Json& comment = entries()[commentId];
    if (comment.value("UserId", std::string()) != str(caller.userId)) {
      return ServerReply::refuse(QStringLiteral("只能删除自己的评论"));
    }
    // This and `parentId` are copies because `comment` refers into the entries that the loop below
    // erases; `comment` must not be used after that loop starts.
    const std::string questionId = comment.value("ObjectId", std::string());
    const Json parentId = comment["parentId"];
    if (parentId.is_string() && entries().contains(parentId.get<std::string>())) {
      Json& parent = entries()[parentId.get<std::string>()];
      parent["replyCount"] = std::max(0, parent.value("replyCount", 0) - 1);
    }
    // A first-level comment takes its replies with it.
    Json kept = Json::array();
    // With cm1, its replies cm2 and cm3, and a separate cm4, deleting cm1 leaves only cm4, while
    // deleting cm2 leaves cm1, cm3 and cm4. The thread is not changed while it is walked; the ids
    // that stay are gathered and put in its place afterwards. Likes go with their comment.
    for (const Json& id : thread(questionId)) {
      const std::string each = id.get<std::string>();
      const bool gone = each == commentId || entries()[each].value("parentId", Json()) == Json(commentId);
      if (gone) {
        entries().erase(each);
        likes().erase(each);
      } else {
        kept.push_back(id);
      }
    }
    // A thread that loses its last comment stays as an empty list, so the samples do not come back
    // at the next listing.
    threads()[questionId] = kept;
    file_.save();
    return ServerReply::ok(Json::object());
  }

  ServerReply mine(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId = str(r.query.queryItemValue(QStringLiteral("subjectId")));
    Json out = Json::array();
    for (const auto& [id, e] : entries().items()) {
      if (!writtenBy(e, caller.userId)) continue;
      // Compared as JSON values: the query gives a string, so a stored number 3 does not match
      // "3". Without `subjectId` in the query, all of the caller's entries are listed.
      if (!subjectId.empty() && e.value("SubjectId", Json()) != Json(subjectId)) continue;
      out.push_back(e);
    }
    return ServerReply::ok(out);
  }

  DevServer& server_;
  StateFile& file_;
};

}  // namespace

qint64 countCommentsBy(DevServer& server, const QString& userId) {
  const Json& entries = server.sharedStateFile(kCommentsFile).data()["entries"];
  // The section may not have been made yet if nothing has set up the comment routes; that counts
  // as no comments.
  if (!entries.is_object()) return 0;
  return std::count_if(entries.begin(), entries.end(), [&](const Json& e) { return writtenBy(e, userId); });
}

// The server takes ownership before the routes are added, since their handlers point back at the
// object.
void installCommentRoutes(DevServer& server) {
  auto& area = server.keep(std::make_unique<CommentArea>(server));
  area.install();
}

}  // namespace pellbrook::devserver
