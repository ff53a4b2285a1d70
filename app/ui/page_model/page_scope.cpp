#include "ui/page_model/page_scope.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace pellbrook {
namespace {

// Kept on the context's object (a component's own context takes no new
// properties), or as a property of a context without one (an engine's root
// context, as tests use it).
constexpr char kScopeProperty[] = "pellbrookPageScope";

PageScope* scopeIn(const QVariant& value) { return qobject_cast<PageScope*>(value.value<QObject*>()); }

}  // namespace

PageScope::PageScope(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {}

void PageScope::install(QQmlContext* context, PageScope* scope) {
  if (!context) return;
  const QVariant value = QVariant::fromValue<QObject*>(scope);
  if (QObject* holder = context->contextObject()) {
    holder->setProperty(kScopeProperty, value);
  } else {
    context->setContextProperty(QString::fromLatin1(kScopeProperty), value);
  }
}

PageScope* PageScope::of(const QObject* object) {
  QQmlContext* context = object ? qmlContext(object) : nullptr;
  for (QQmlContext* c = context; c; c = c->parentContext()) {
    if (QObject* holder = c->contextObject()) {
      const QVariant value = holder->property(kScopeProperty);
      if (value.isValid()) return scopeIn(value);
    }
  }
  return context ? scopeIn(context->contextProperty(QString::fromLatin1(kScopeProperty))) : nullptr;
}

}  // namespace pellbrook
