#pragma once

#include <QVariantList>
#include <QVariantMap>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// "学习完成": what a study session gave. The page is built with five counters;
// it shows the last four (`totalCards` is kept but not shown).
class SrsCompletionPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap counters READ counters WRITE setCounters NOTIFY changed)
  // {label, valueText, tone} for each row shown.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit SrsCompletionPageModel(QObject* parent = nullptr);
  SrsCompletionPageModel(std::shared_ptr<state::Container> container, QVariantMap counters, AppRouter* router,
                         QObject* parent = nullptr);

  QVariantMap counters() const { return counters_; }
  void setCounters(const QVariantMap& counters);
  QVariantList rows() const;

  // "继续学习": this page closes.
  Q_INVOKABLE void continueStudy();
  // "返回首页": this page and the one below it close.
  Q_INVOKABLE void backHome();

 signals:
  void changed();

 private:
  QVariantMap counters_;
};

}  // namespace pellbrook
