/*
 * Turns the market's replies into records and its refusals into ServiceError. The four list
 * methods share one path: listRead() awaits the request, readList() checks the reply and converts
 * its elements, and a ListTexts supplies the wording. Buying, reporting and uploading check their
 * replies themselves. Failed list reads, purchases and uploads are logged here, while
 * reportInvalid() leaves its failure to the caller.
 */
#include "data/areas/resources/resource_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// How a list read words its log lines and its failure.
struct ListTexts {
  const char* refusedPrefix;  // a reply that says no
  const char* errorPrefix;    // an error on the way
  const char* fallback;       // the failure without words of the server
};

constexpr ListTexts kResourcesTexts{"获取资源列表失败: ", "获取资源列表异常: ", "获取资源列表失败"};
constexpr ListTexts kCategoriesTexts{"获取分类失败: ", "获取分类异常: ", "获取分类失败"};
constexpr ListTexts kUploadedTexts{"获取上传资源失败: ", "获取上传资源异常: ", "获取上传资源失败"};
constexpr ListTexts kPurchasedTexts{"获取已购资源失败: ", "获取已购资源异常: ", "获取已购资源失败"};

// The text of `msg`, "null" when there is none: how a refusal is logged.
QString loggedMessage(const Json& reply) {
  const Json* msg = presentField(reply, "msg");
  return msg ? textForm(*msg) : QStringLiteral("null");
}

// Either returns the records or throws a ServiceError that it has already logged, which is what
// listRead() relies on. Elements that are not objects are logged and skipped, so the result can be
// shorter than the server's list: an object, a 7 and an object give two records and a log line for
// item 1, counted from 0.
template <class Record>
std::vector<Record> readList(const Json& reply, const ListTexts& texts) {
  Json listed;
  try {
    listed = requireSucceededWithData(reply, QString::fromUtf8(texts.fallback));
  } catch (const ServiceError&) {
    // Logs the server's own `msg`, or "null", rather than the text of the error, which may be the
    // fallback.
    logger().e(QString::fromUtf8(texts.refusedPrefix) + loggedMessage(reply));
    throw;
  }
  const Json* data = &listed;
  if (!data->is_array()) {
    logger().e(QString::fromUtf8(texts.errorPrefix) + QStringLiteral("data 不是列表"));
    throw ServiceError(QString::fromUtf8(texts.fallback));
  }
  std::vector<Record> records;
  for (std::size_t i = 0; i < data->size(); ++i) {
    const Json& element = (*data)[i];
    if (!element.is_object()) {
      logger().e(QString::fromUtf8(texts.errorPrefix) + QStringLiteral("第 %1 项不是对象，已跳过").arg(i));
      continue;
    }
    records.push_back(Record::fromJson(element));
  }
  return records;
}

// Takes the request and the texts by value, so the coroutine owns both while it is suspended.
template <class Record>
QCoro::Task<std::vector<Record>> listRead(QCoro::Task<ApiResponse> request, ListTexts texts) {
  try {
    const ApiResponse reply = co_await request;
    co_return readList<Record>(reply.data, texts);
  } catch (const ServiceError&) {
    // This handler must stand before the general one, or a refusal logged by readList() would be
    // logged a second time as an error on the way.
    throw;  // logged where it was decided
  } catch (...) {
    logger().e(QString::fromUtf8(texts.errorPrefix) + errorText(std::current_exception()));
    throw;
  }
}

}  // namespace

QCoro::Task<std::vector<ResourceItem>> ResourceService::getResources(std::optional<QString> categoryId, int pageIndex,
                                                                     std::optional<QString> title) {
  // No category and no title both become "", which the endpoint method passes on as empty
  // parameters.
  return listRead<ResourceItem>(api_->list(categoryId.value_or(QString()), pageIndex, title.value_or(QString())),
                                kResourcesTexts);
}

QCoro::Task<std::vector<ResourceCategory>> ResourceService::getCategories() {
  return listRead<ResourceCategory>(api_->getClassifies(), kCategoriesTexts);
}

QCoro::Task<std::vector<ResourceItem>> ResourceService::getUploadedResources() {
  return listRead<ResourceItem>(api_->uploaded(), kUploadedTexts);
}

QCoro::Task<std::vector<ResourceItem>> ResourceService::getPurchasedResources() {
  return listRead<ResourceItem>(api_->purchased(), kPurchasedTexts);
}

// Gathers every failure as text in `failure` and throws it once at the end, so callers see a
// ServiceError whether the server refused or the request broke off.
QCoro::Task<ResourceItem> ResourceService::buyResource(QString id) {
  std::optional<QString> failure;
  try {
    auto request = api_->buy(id);
    const ApiResponse reply = co_await request;
    Json bought;
    try {
      bought = requireSucceededPayloadInMsg(reply.data, QStringLiteral("购买失败"));
    } catch (const ServiceError& refused) {
      logger().e(QStringLiteral("购买资源失败: ") + refused.message());
      logger().e(QStringLiteral("购买资源异常: ") + refused.message());
      // The refusal is recorded, not rethrown: a throw from here would land in the outer handler,
      // which would log it again and strip its text.
      failure = refused.message();
    }
    if (!failure) co_return ResourceItem::fromJson(bought);
  } catch (...) {
    const QString text = errorText(std::current_exception());
    logger().e(QStringLiteral("购买资源异常: ") + text);
    // Works on a copy, so the log line above keeps the full text. "Exception: timeout" reaches the
    // caller as "timeout".
    failure = QString(text).remove(QStringLiteral("Exception: "));
  }
  // Reached only after one of the handlers has set `failure`, so the optional holds a text. It
  // stands outside the try blocks so that this error is not caught here again.
  throw ServiceError(*failure);
}

// A normal return means the report was accepted; a refusal is thrown.
QCoro::Task<> ResourceService::reportInvalid(QString id) {
  auto request = api_->reportInvalid(id);
  const ApiResponse reply = co_await request;
  requireSucceeded(reply.data, QStringLiteral("反馈提交失败，请稍后重试"));
}

// The result is true or an exception, never false, so callers must handle the throw.
QCoro::Task<bool> ResourceService::createResource(QString classId, QString filePath, QString price, QString title,
                                                  QString yunPath, QString showContent) {
  try {
    auto request = api_->create(classId, filePath, price, title, yunPath, showContent);
    const ApiResponse reply = co_await request;
    try {
      requireSucceeded(reply.data, QStringLiteral("上传失败"));
    } catch (const ServiceError&) {
      logger().e(QStringLiteral("上传资源失败: ") + loggedMessage(reply.data));
      // Goes on to the outer handler, so a refusal leaves two log lines: the server's `msg` here,
      // then the error's text. The caller receives the original exception.
      throw;
    }
    co_return true;
  } catch (...) {
    logger().e(QStringLiteral("上传资源异常: ") + errorText(std::current_exception()));
    throw;
  }
}

// Watches the API service, so a new one gives a new ResourceService to the providers that watch
// this one.
const state::Provider<std::shared_ptr<ResourceService>> resourceServiceProvider(
    [](state::Ref& ref) { return std::make_shared<ResourceService>(ref.watch(resourceApiServiceProvider)); },
    QStringLiteral("resourceServiceProvider"));

}  // namespace pellbrook
