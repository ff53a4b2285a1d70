/*
 * Sends the gold requests over the client that the base class supplies and hands back the
 * undecoded replies; GoldService checks and reads them.
 */
#include "data/areas/gold/gold_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> GoldApiService::addForDailyPunch() {
  return client().post(QStringLiteral("/v1/gold/add-for-daily-punch"), Json::object());
}

// The page size is fixed at 20 rows, so the page number is all a caller chooses.
QCoro::Task<ApiResponse> GoldApiService::history(int pageIndex) {
  return client().get(QStringLiteral("/v1/gold/history"),
                      {{QStringLiteral("pageIndex"), QString::number(pageIndex)},
                       {QStringLiteral("pageSize"), QStringLiteral("20")}});
}

QCoro::Task<ApiResponse> GoldApiService::addForComment() {
  return client().post(QStringLiteral("/v1/gold/add-for-comment"), Json::object());
}

QCoro::Task<ApiResponse> GoldApiService::addForDouyin() {
  return client().post(QStringLiteral("/v1/gold/add-for-douyin"), Json::object());
}

}  // namespace pellbrook
