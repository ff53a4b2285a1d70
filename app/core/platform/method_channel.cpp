/*
 * Delivers the missing-implementation error through the returned task: the unreachable co_return
 * makes invokeMethod a coroutine.
 */
#include "core/platform/method_channel.h"

namespace pellbrook {

QCoro::Task<QVariant> UnimplementedMethodChannel::invokeMethod(QString method, QVariant) {
  throw MissingPlatformImplementation(method, name_);
  co_return QVariant();
}

}  // namespace pellbrook
