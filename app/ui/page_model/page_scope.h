#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"

class QQmlContext;

namespace pellbrook {

// What every page model of one app generation works with: its provider
// container and its router. The app root puts its scope into its QML context;
// every object created in a context below it (pages, dialogs, delegates,
// gates) finds it there, whatever item it is drawn in.
class PageScope : public QObject {
  Q_OBJECT
 public:
  PageScope(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  const std::shared_ptr<state::Container>& container() const { return container_; }
  AppRouter* router() const { return router_; }

  // Makes `scope` the one of everything created in `context` or below it.
  static void install(QQmlContext* context, PageScope* scope);
  // The scope of the QML context `object` was created in (or of one above
  // it); null for an object made in C++ or outside any app root.
  static PageScope* of(const QObject* object);

 private:
  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
};

}  // namespace pellbrook
