#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/resources/resource_api_service.h"
#include "data/areas/resources/resource_records.h"

namespace pellbrook {

// The market's wrapper over the shared client; tests point it at a server of their own.
inline const auto resourceApiServiceProvider =
    apiServiceOnSharedClient<ResourceApiService>("resourceApiServiceProvider");

// The resource market on the server. A list read needs `success` true and
// `data`; a refusal or an error is logged at error level (the call's prefix)
// and thrown, so that a caller tells a failure from an empty list. An
// element of a list that is no object is skipped and logged, the rest kept.
class ResourceService {
 public:
  explicit ResourceService(std::shared_ptr<ResourceApiService> api) : api_(std::move(api)) {}
  virtual ~ResourceService() = default;

  // One page (10 rows, `pageIndex` from 0); `classId` and `title` are sent
  // as "" when unset.
  virtual QCoro::Task<std::vector<ResourceItem>> getResources(std::optional<QString> categoryId, int pageIndex,
                                                              std::optional<QString> title);
  virtual QCoro::Task<std::vector<ResourceCategory>> getCategories();
  virtual QCoro::Task<std::vector<ResourceItem>> getUploadedResources();
  virtual QCoro::Task<std::vector<ResourceItem>> getPurchasedResources();
  // The bought resource, read from the reply's `msg`. Fails only with a
  // ServiceError: the server's `msg` without its blanks, "购买失败", or an
  // error's text without "Exception: ".
  virtual QCoro::Task<ResourceItem> buyResource(QString id);
  // Reports a bought resource whose share no longer works. Done only when
  // the server took the report; else it throws in the server's words, or
  // "反馈提交失败，请稍后重试".
  virtual QCoro::Task<> reportInvalid(QString id);
  // Uploads the form with the screenshot at `filePath`; fails in the
  // server's `msg`, else "上传失败", or with the error that stopped it.
  virtual QCoro::Task<bool> createResource(QString classId, QString filePath, QString price, QString title,
                                           QString yunPath, QString showContent);

 private:
  std::shared_ptr<ResourceApiService> api_;
};

extern const state::Provider<std::shared_ptr<ResourceService>> resourceServiceProvider;

}  // namespace pellbrook
