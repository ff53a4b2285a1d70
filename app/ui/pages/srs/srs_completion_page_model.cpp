/*
 * Turns a map of study counters into display rows and leaves the page by popping the router. The
 * rows are built from the map whenever rows() is called, so setCounters() only stores the map and
 * emits changed().
 */
#include "ui/pages/srs/srs_completion_page_model.h"

namespace pellbrook {

SrsCompletionPageModel::SrsCompletionPageModel(QObject* parent) : PageModel(parent) {}

SrsCompletionPageModel::SrsCompletionPageModel(std::shared_ptr<state::Container> container, QVariantMap counters,
                                               AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), counters_(std::move(counters)) {
  componentComplete();
}

void SrsCompletionPageModel::setCounters(const QVariantMap& counters) {
  // Equal counters emit nothing, so writing the same map again does not make the bindings rebuild
  // the rows.
  if (counters == counters_) return;
  counters_ = counters;
  emit changed();
}

QVariantList SrsCompletionPageModel::rows() const {
  // A counter missing from the map gives an invalid QVariant, whose toLongLong() is 0: the row
  // then reads "0 分钟" instead of staying blank.
  const auto row = [this](const char* key, const QString& label, const QString& unit, const char* tone) {
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("valueText"), QString::number(counters_.value(QString::fromLatin1(key)).toLongLong()) + unit},
                       {QStringLiteral("tone"), QString::fromLatin1(tone)}};
  };
  return {row("studyMinutes", QStringLiteral("学习时长"), QStringLiteral(" 分钟"), "blue"),
          row("newCards", QStringLiteral("新学卡片"), QStringLiteral(" 张"), "green"),
          row("reviewCards", QStringLiteral("复习卡片"), QStringLiteral(" 张"), "orange"),
          row("totalDays", QStringLiteral("累计学习"), QStringLiteral(" 天"), "red")};
}

void SrsCompletionPageModel::continueStudy() {
  if (router()) router()->pop();
}

void SrsCompletionPageModel::backHome() {
  if (!router()) return;
  router()->pop();
  router()->pop();
}

}  // namespace pellbrook
