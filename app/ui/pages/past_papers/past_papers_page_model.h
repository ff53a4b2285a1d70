#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// "历年真题": the type and year chips over the current subject's past papers;
// a paper opens its attempt page. The list and the choices live in the
// providers of the past-paper list, so they outlive the page.
class PastPapersPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // {value, label, selected} per chip, in order.
  Q_PROPERTY(QVariantList typeChips READ typeChips NOTIFY changed)
  Q_PROPERTY(QVariantList yearChips READ yearChips NOTIFY changed)
  // {id, name, typeTag, tagColor, progressText, accuracyText} per paper.
  Q_PROPERTY(QVariantList papers READ papers NOTIFY changed)

 public:
  explicit PastPapersPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a container of their own.
  PastPapersPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList typeChips() const { return typeChips_; }
  QVariantList yearChips() const { return yearChips_; }
  QVariantList papers() const { return papers_; }

  Q_INVOKABLE void selectType(int value);
  // The random-year chip, pressed while it is chosen, draws another year.
  Q_INVOKABLE void selectYear(int value);
  Q_INVOKABLE void openPaper(const QString& id);

 signals:
  void changed();

 protected:
  // The list reloads itself when another user signs in (the notifier follows
  // the user); the page only shows what it publishes.
  void pageReady() override;
  // The error view's "重新加载": a forced load.
  void reload() override;

 private:
  void update();

  QVariantList typeChips_;
  QVariantList yearChips_;
  QVariantList papers_;
};

}  // namespace pellbrook
