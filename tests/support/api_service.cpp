/*
 * Creates the shared `ApiService` on the first call and returns that same object afterwards.
 */
#include "support/api_service.h"

namespace pellbrook {

ApiService& apiService() {
  static ApiService service(apiClient());
  return service;
}

}  // namespace pellbrook
