/*
 * Runs a small market in which users upload cloud-drive shares with a gold price and others buy
 * them. Resources, purchases and buyers' reports live in one state file, while gold moves through
 * the shared ledger and screenshots go into the market's file folder. Handlers find a resource in
 * the stored list and answer with a view made for the caller, in which the share's address is
 * filled in for its buyer and its uploader alone. A purchase is therefore what opens the address,
 * and it is also what allows a report that the share is dead. Installation seeds the list first
 * and creates the other stores next, before the first route is registered.
 */
#include "routes/resource_routes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

#include "account_store.h"
#include "api_server_kit/multipart_form.h"
#include "core/async/clock.h"
#include "gold_ledger.h"
#include "routes/file_routes.h"
#include "utils/secure_crypto.h"

namespace pellbrook::devserver {
namespace {

using accounts::qstr;
using accounts::str;

constexpr int kPageSize = 10;
// Upper limit for the page size a client may ask for; list() cuts larger values down to it.
constexpr int kMaxPageSize = 50;
// Body limit of 8 MiB for the upload route, whose form carries the screenshot.
constexpr qsizetype kUploadBodyBytes = 8 * 1024 * 1024;
// Folder name shared by the code that writes screenshots and the code that builds their URLs; both
// must use the same one.
const QString kFiles = QStringLiteral("market");

// Ids are strings, as stored in each resource's "classId". seed() indexes the list with i % 5, so
// it needs at least five entries.
const std::vector<std::pair<const char*, const char*>>& categories() {
  static const std::vector<std::pair<const char*, const char*>> list{
      {"1", "历年真题"}, {"2", "模拟试卷"}, {"3", "学习资料"}, {"4", "视频教程"}, {"5", "其他资源"}};
  return list;
}

// An empty result means that the id is unknown; upload() relies on this to refuse a category that
// is not in the list.
QString categoryName(const QString& id) {
  for (const auto& [cid, name] : categories()) {
    if (id == QLatin1String(cid)) return QString::fromUtf8(name);
  }
  return {};
}

// A screenshot for a seeded resource: a card of its category's hue.
QByteArray seedScreenshot(int index) {
  static const QRgb hues[] = {0xFF3B82F6, 0xFF10B981, 0xFFF59E0B, 0xFF8B5CF6, 0xFFEF4444};
  QImage image(480, 270, QImage::Format_RGB32);
  image.fill(QColor(hues[index % 5]).lighter(160));
  QPainter painter(&image);
  painter.fillRect(24, 24, 432, 48, QColor(hues[index % 5]));
  for (int line = 0; line < 5; ++line) painter.fillRect(24, 96 + line * 30, 300 + (index * 37 + line * 53) % 130, 14, Qt::white);
  // Painting is ended before the image is encoded below.
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

class ResourceArea {
 public:
  explicit ResourceArea(DevServer& server)
      : server_(server),
        accounts_(server.shared<AccountStore>()),
        ledger_(server.shared<GoldLedger>()),
        file_(server.stateFile(QStringLiteral("resources"))) {}

  void install() {
    // Must run before resources(), which creates the "resources" key. seed() takes that key's
    // presence as the sign that the list was already seeded and would then leave it empty.
    seed();
    resources();
    purchases();
    reports();
    accounts_.routeForCaller("GET", "/v1/resources", this, &ResourceArea::list);
    accounts_.routeForCaller("GET", "/v1/resources/categories", this, &ResourceArea::categoryList);
    accounts_.routeForCaller("GET", "/v1/resources/uploaded", this, &ResourceArea::uploaded);
    accounts_.routeForCaller("GET", "/v1/resources/purchased", this, &ResourceArea::purchased);
    accounts_.routeForCaller("POST", "/v1/resources/:id/buy", this, &ResourceArea::buy);
    accounts_.routeForCaller("POST", "/v1/resources/:id/feedback", this, &ResourceArea::reportInvalid);
    // Registered on the server directly because this route passes its own body limit. It therefore
    // does the access check itself, which the routes above leave to routeForCaller.
    server_.route(
        QStringLiteral("POST"), QStringLiteral("/v1/resources"),
        [this](const ServerRequest& request) -> ServerReply {
          auto access = accounts_.checkAccess(request);
          // A refusal from the check is the finished reply and goes back unchanged; otherwise the
          // variant holds the caller.
          if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
          return upload(request, std::get<Caller>(access));
        },
        kUploadBodyBytes);
  }

 private:
  // Creates the list when the key is absent and replaces a value of another type, so callers can
  // iterate and append without checking.
  Json& resources() {
    Json& list = file_->data()["resources"];
    if (!list.is_array()) list = Json::array();
    return list;
  }
  // The caller's purchases: resource id to order id. Made before any route
  // runs, so that no route's pointer into the resources moves when it is.
  Json& purchases() {
    Json& all = file_->data()["purchases"];
    if (!all.is_object()) all = Json::object();
    return all;
  }
  // The buyers' reports of shares that no longer work, oldest first, each
  // waiting to be handled. Made before any route runs, as the purchases are.
  Json& reports() {
    Json& all = file_->data()["reports"];
    if (!all.is_array()) all = Json::array();
    return all;
  }
  // The order of `userId`'s purchase of `id`; none when not bought (changes nothing).
  std::optional<Json> orderOf(const QString& userId, const QString& id) {
    // Purchases are nested as user id, then resource id, then order id. Lookups use find() because
    // operator[] would add an empty entry for each user who merely looks.
    const Json& all = purchases();
    const auto mine = all.find(str(userId));
    if (mine == all.end() || !mine->is_object()) return std::nullopt;
    const auto order = mine->find(str(id));
    return order == mine->end() ? std::nullopt : std::optional<Json>(*order);
  }

  void seed() {
    // Tests for the key, not for content, so a list that exists but is empty is not filled again.
    if (file_->data().contains("resources")) return;
    static const char* const uploaders[] = {"资料达人", "备考小组", "学霸笔记", "软考老兵", "青岚同学"};
    static const char* const topics[] = {"系统架构设计师", "软件设计师", "信息系统项目管理师", "网络工程师",
                                         "数据库系统工程师"};
    // QFile does not create folders, so the folder has to exist before the first screenshot is
    // opened for writing.
    QDir().mkpath(devFileFolder(server_, kFiles));
    Json list = Json::array();
    // Makes five volumes for each of the five categories. For i = 7 this gives "res-008" in
    // category "3", volume 2, a price of (7 % 4 + 1) * 10 = 40, a sales count of 21 % 17 = 4 and
    // an age of 18 hours. Later entries are younger, so "res-025" leads a newest-first list.
    for (int i = 0; i < 25; ++i) {
      const auto& [classId, className] = categories()[std::size_t(i % 5)];
      const QString id = QStringLiteral("res-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
      const QString capture = id + QStringLiteral(".png");
      QFile shot(QDir(devFileFolder(server_, kFiles)).filePath(capture));
      if (shot.open(QIODevice::WriteOnly)) shot.write(seedScreenshot(i));
      const QString title = QStringLiteral("%1 %2 第%3辑").arg(QString::fromUtf8(topics[i % 5]),
                                                               QString::fromUtf8(className)).arg(i / 5 + 1);
      list.push_back(Json{{"id", str(id)},
                          {"title", str(title)},
                          {"showContent", str(QStringLiteral("整理好的%1，含目录与要点。").arg(QString::fromUtf8(className)))},
                          {"yunPath", str(QStringLiteral("https://pan.baidu.com/s/dev-%1").arg(id))},
                          {"yunPwd", str(QStringLiteral("%1").arg(1000 + i * 7))},
                          {"capture", str(capture)},
                          {"gold", (i % 4 + 1) * 10},
                          {"createUser", uploaders[i % 5]},
                          {"createUserId", str(QStringLiteral("seed-uploader-%1").arg(i % 5 + 1))},
                          {"buyCout", (i * 3) % 17},
                          {"classId", classId},
                          {"createTime", accounts::nowSeconds() - qint64(25 - i) * 3600}});
    }
    file_->data()["resources"] = list;
    // Saved after the loop has written the screenshots, so the list is not stored while they are
    // still being made.
    file_->save();
  }

  // A resource as `caller` sees it: the address only for its buyer and its uploader.
  Json view(const Json& r, const Caller& caller) {
    const QString id = qstr(r.value("id", Json()));
    // This one lookup decides both whether the caller has bought the resource and which order id
    // is shown.
    const std::optional<Json> order = orderOf(caller.userId, id);
    const bool bought = order.has_value();
    // Ownership compares user ids, not the displayed uploader name, which need not be unique.
    const bool own = qstr(r.value("createUserId", Json())) == caller.userId;
    const QString classId = qstr(r.value("classId", Json()));
    // For other callers "yunPath" and "yunPwd" are still present but null, and "orderId" is null
    // without a purchase, which includes the uploader's own view.
    return Json{{"id", str(id)},
                {"title", r.value("title", Json(""))},
                {"showContent", r.value("showContent", Json(""))},
                {"yunPath", bought || own ? r.value("yunPath", Json()) : Json()},
                {"yunPwd", bought || own ? r.value("yunPwd", Json()) : Json()},
                {"yunCapture", str(devFileUrl(server_, kFiles, qstr(r.value("capture", Json()))))},
                {"gold", r.value("gold", Json(0))},
                {"createUser", r.value("createUser", Json(""))},
                {"buyCout", r.value("buyCout", Json(0))},
                {"orderId", order.value_or(Json())},
                {"classId", str(classId)},
                {"className", str(categoryName(classId))}};
  }

  // Newest first.
  std::vector<const Json*> newestFirst(const std::function<bool(const Json&)>& keep) {
    // The pointers refer to elements of the stored list. They hold until something is appended to
    // it, so a result must be used up within the same request.
    std::vector<const Json*> rows;
    for (const Json& r : resources()) {
      if (keep(r)) rows.push_back(&r);
    }
    // The stable sort keeps resources with equal createTime in list order, so pages do not shuffle
    // between requests.
    std::stable_sort(rows.begin(), rows.end(), [](const Json* a, const Json* b) {
      return a->value("createTime", qint64(0)) > b->value("createTime", qint64(0));
    });
    return rows;
  }

  Json views(const std::vector<const Json*>& rows, const Caller& caller) {
    Json out = Json::array();
    for (const Json* r : rows) out.push_back(view(*r, caller));
    return out;
  }

  ServerReply list(const ServerRequest& request, const Caller& caller) {
    // Text that is not a number parses as 0, and a negative index is raised to 0, so both give the
    // first page.
    const int pageIndex = std::max(0, request.queryText("pageIndex").toInt());
    const int asked = request.queryText("pageSize").toInt();
    // Zero, negative or unreadable sizes give the default of 10; 200 is cut to 50.
    const int pageSize = asked > 0 ? std::min(asked, kMaxPageSize) : kPageSize;
    const QString classId = request.queryText("classId").trimmed();
    const QString title = request.queryText("title").trimmed();
    // The two filters combine: the category must match exactly when given, and the search text
    // must occur in the title or the description, ignoring case. An empty filter lets everything
    // through.
    const auto rows = newestFirst([&](const Json& r) {
      if (!classId.isEmpty() && qstr(r.value("classId", Json())) != classId) return false;
      return title.isEmpty() || qstr(r.value("title", Json())).contains(title, Qt::CaseInsensitive) ||
             qstr(r.value("showContent", Json())).contains(title, Qt::CaseInsensitive);
    });
    // Widened before multiplying, so a huge page index does not overflow int. Index 2 with size 10
    // covers rows 20 to 29.
    const std::size_t first = std::size_t(pageIndex) * std::size_t(pageSize);
    std::vector<const Json*> page;
    // A page past the end runs zero times and gives an empty array, not an error.
    for (std::size_t i = first; i < rows.size() && i < first + std::size_t(pageSize); ++i) page.push_back(rows[i]);
    return ServerReply::ok(views(page, caller));
  }

  ServerReply categoryList(const ServerRequest&, const Caller&) {
    Json out = Json::array();
    for (const auto& [id, name] : categories()) out.push_back(Json{{"id", id}, {"name", name}});
    return ServerReply::ok(out);
  }

  ServerReply uploaded(const ServerRequest&, const Caller& caller) {
    return ServerReply::ok(
        views(newestFirst([&](const Json& r) { return qstr(r.value("createUserId", Json())) == caller.userId; }), caller));
  }

  ServerReply purchased(const ServerRequest&, const Caller& caller) {
    // The order follows when the resources were created, not when they were bought, since a
    // purchase stores just its order id.
    return ServerReply::ok(views(
        newestFirst([&](const Json& r) { return orderOf(caller.userId, qstr(r.value("id", Json()))).has_value(); }),
        caller));
  }

  // Returns a pointer into the stored list so that buy() can change the record in place, or
  // nullptr for an unknown id. Appending a resource can move the elements and leave the pointer
  // dangling.
  Json* findResource(const QString& id) {
    for (Json& r : resources()) {
      if (qstr(r.value("id", Json())) == id) return &r;
    }
    return nullptr;
  }

  // Gives a fixed guest name when the nickname is blank, so ledger lines and uploads carry a name.
  static QString nicknameOf(const Caller& caller) {
    return caller.nickname.trimmed().isEmpty() ? QStringLiteral("游客") : caller.nickname.trimmed();
  }

  // The bought resource goes in `msg`, as the market's clients read it.
  static ServerReply withItemInMsg(const Json& item) {
    ServerReply reply;
    reply.json = Json{{"code", 0}, {"msg", item}};
    return reply;
  }

  ServerReply buy(const ServerRequest& request, const Caller& caller) {
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    Json* resource = findResource(request.param(QStringLiteral("id")));
    if (!resource) return ServerReply::refuse(QStringLiteral("资源不存在"));
    const QString id = qstr((*resource)["id"]);
    const QString seller = qstr(resource->value("createUserId", Json()));
    // Makes buying repeatable: a second request for the same resource returns the same order
    // without charging again. Uploaders also stop here, so they never pay themselves or hold an
    // order for their own resource.
    if (seller == caller.userId || orderOf(caller.userId, id)) {
      return withItemInMsg(view(*resource, caller));  // already theirs: nothing is charged
    }
    const qint64 price = resource->value("gold", qint64(0));
    // The last check that can refuse. Nothing has been booked or stored up to this point; a
    // balance equal to the price is enough.
    if (ledger_.balance(caller.userId) < price) return ServerReply::refuse(QStringLiteral("金币不足"));
    const QString title = qstr((*resource)["title"]);
    const QString sellerName = qstr(resource->value("createUser", Json()));
    // The two bookings mirror each other: a price of 40 takes 40 from the buyer and gives 40 to
    // the seller. Each line names the title and the other party.
    ledger_.book(caller.userId, QStringLiteral("resource_purchase_debit"), QStringLiteral("资源购买扣减"), -price,
                 {title, sellerName});
    ledger_.book(seller, QStringLiteral("resource_sale_credit"), QStringLiteral("资源售出收入"), price,
                 {title, nicknameOf(caller)});
    // Eight random bytes give an order id of 16 hex digits.
    const QString orderId = QString::fromLatin1(SecureCryptoUtils::randomBytes(8).toHex());
    // Adds the buyer's entry on a first purchase. `resource` stays usable because the "purchases"
    // key itself was already created in install().
    Json& mine = purchases()[str(caller.userId)];
    if (!mine.is_object()) mine = Json::object();
    mine[str(id)] = str(orderId);
    (*resource)["buyCout"] = resource->value("buyCout", qint64(0)) + 1;
    // One save covers both the order and the raised sales count.
    file_->save();
    server_.log(QStringLiteral("资源 %1 售出：%2 -> %3，%4 金币").arg(id, caller.userId, seller).arg(price));
    // The view is built after the order is stored, so this reply already contains the address and
    // the order id.
    return withItemInMsg(view(*resource, caller));
  }

  // A buyer reports that the share of a bought resource no longer works: the
  // report is kept for the team (one per buyer and resource; a repeat is
  // taken without a second record).
  ServerReply reportInvalid(const ServerRequest& request, const Caller& caller) {
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    const Json* resource = findResource(request.param(QStringLiteral("id")));
    if (!resource) return ServerReply::refuse(QStringLiteral("资源不存在"));
    const QString id = qstr((*resource)["id"]);
    // Tested before the purchase check, because uploaders have no order for their own resource and
    // would otherwise be told to buy it first.
    if (qstr(resource->value("createUserId", Json())) == caller.userId) {
      return ServerReply::refuse(QStringLiteral("不能反馈自己上传的资源"));
    }
    if (!orderOf(caller.userId, id)) return ServerReply::refuse(QStringLiteral("购买后才能反馈该资源"));
    // A body that is not an object, or one without a reason, falls back to "invalid"; a reason
    // that is not a string is replaced by the same word when the report is stored.
    const Json reason = request.body.is_object() ? request.body.value("reason", Json("invalid")) : Json("invalid");
    for (const Json& report : reports()) {
      // A repeat gets the id of the existing report, and the reason stored first stays as it was.
      if (report.value("resourceId", Json()) == Json(str(id)) && report.value("userId", Json()) == Json(str(caller.userId))) {
        return ServerReply::ok(Json{{"reportId", report["id"]}});
      }
    }
    const std::string reportId = "rep-" + SecureCryptoUtils::randomBytes(6).toHex().toStdString();
    reports().push_back(Json{{"id", reportId},
                             {"resourceId", str(id)},
                             {"userId", str(caller.userId)},
                             {"reason", reason.is_string() ? reason : Json("invalid")},
                             {"status", "pending"},
                             {"createTime", accounts::nowSeconds()}});
    file_->save();
    server_.log(QStringLiteral("资源 %1 被反馈失效：%2").arg(id, caller.userId));
    return ServerReply::ok(Json{{"reportId", reportId}});
  }

  ServerReply upload(const ServerRequest& request, const Caller& caller) {
    if (caller.guest) return ServerReply::refuse(QStringLiteral("请先登录"));
    const auto form = apiserver::parseMultipartForm(request);
    if (!form) return ServerReply::refuse(QStringLiteral("上传内容无法读取"));
    // An absent part and a blank one both come back as an empty string, so the checks below treat
    // them alike.
    const auto field = [&](const char* name) {
      const apiserver::FormPart* part = apiserver::findFormPart(*form, QString::fromLatin1(name));
      return part ? part->text().trimmed() : QString();
    };
    const QString title = field("title");
    // An older client sends only the one text, under `title`.
    const QString showContent = field("showContent").isEmpty() ? title : field("showContent");
    const QString price = field("price");
    const QString classId = field("classId");
    const QString yunPath = field("yunPath");
    const apiserver::FormPart* shot = apiserver::findFormPart(*form, QStringLiteral("file"));
    // One to six digits, so 0 to 999999. An empty price, "-5" and "1.5" fail, and the later
    // conversion to a number cannot overflow.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,6}$"));
    // All form checks come before the screenshot is written, so a refused form leaves neither a
    // file nor a record.
    if (!wholeNumber.match(price).hasMatch()) return ServerReply::refuse(QStringLiteral("价格须为 0 或正整数"));
    if (title.isEmpty()) return ServerReply::refuse(QStringLiteral("请填写资源标题"));
    if (categoryName(classId).isEmpty()) return ServerReply::refuse(QStringLiteral("请选择资源分类"));
    if (yunPath.isEmpty()) return ServerReply::refuse(QStringLiteral("请填写云盘地址"));
    if (!shot || shot->bytes.isEmpty()) return ServerReply::refuse(QStringLiteral("请上传资源截图"));

    // Twelve random hex digits follow the prefix, which keeps new ids apart from the seeded ones
    // with their three digits.
    const QString id = QStringLiteral("res-") + QString::fromLatin1(SecureCryptoUtils::randomBytes(6).toHex());
    // The file name is built from the new id, not from the name the client sent. A media type
    // containing "png" gives .png; any other type gives .jpg.
    const QString capture = id + (shot->mediaType.contains(QLatin1String("png")) ? QStringLiteral(".png")
                                                                                   : QStringLiteral(".jpg"));
    QDir().mkpath(devFileFolder(server_, kFiles));
    QFile file(QDir(devFileFolder(server_, kFiles)).filePath(capture));
    // A short write counts as a failure too. The record is appended after this check, so a failed
    // write does not leave a resource pointing at it.
    if (!file.open(QIODevice::WriteOnly) || file.write(shot->bytes) != shot->bytes.size()) {
      return ServerReply::refuse(QStringLiteral("截图保存失败"));
    }
    // The price is stored as a number because buy() reads it as one. No pointer into the list is
    // held here, so it does not matter that appending may move its elements.
    resources().push_back(Json{{"id", str(id)},
                               {"title", str(title)},
                               {"showContent", str(showContent)},
                               {"yunPath", str(yunPath)},
                               {"yunPwd", str(field("yunPwd"))},
                               {"capture", str(capture)},
                               {"gold", price.toLongLong()},
                               {"createUser", str(nicknameOf(caller))},
                               {"createUserId", str(caller.userId)},
                               {"buyCout", 0},
                               {"classId", str(classId)},
                               {"createTime", accounts::nowSeconds()}});
    file_->save();
    server_.log(QStringLiteral("资源上传 %1：%2（%3 金币）").arg(id, title, price));
    return ServerReply::ok(Json{{"id", str(id)}});
  }

  DevServer& server_;
  AccountStore& accounts_;
  GoldLedger& ledger_;
  // Holds the "resources", "purchases" and "reports" keys. Changes stay in memory until save(), so
  // each handler that alters them calls it before replying.
  std::unique_ptr<StateFile> file_;
};

}  // namespace

// The server keeps the area alive, which the routes need because they call back into it.
void installResourceRoutes(DevServer& server) { server.keep(std::make_unique<ResourceArea>(server)).install(); }

}  // namespace pellbrook::devserver
