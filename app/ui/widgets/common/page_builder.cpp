#include "ui/widgets/common/page_builder.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

namespace pellbrook {

QQuickItem* PageBuilder::build(const QUrl& url, QQuickItem* parent, const QVariantMap& properties) const {
  QQmlContext* context = parent ? qmlContext(parent) : nullptr;
  QQmlEngine* engine = context ? context->engine() : nullptr;
  if (!engine) return nullptr;
  auto* component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous);
  if (!component->isReady()) {
    qmlWarning(parent, component->errors());
    delete component;
    return nullptr;
  }
  QObject* object = component->beginCreate(context);
  auto* page = qobject_cast<QQuickItem*>(object);
  if (!page) {
    if (object) {
      component->completeCreate();
      delete object;
    }
    qmlWarning(parent, component->errors());
    delete component;
    return nullptr;
  }
  QVariantMap declared;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    if (page->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0) declared.insert(it.key(), it.value());
  }
  component->setInitialProperties(page, declared);
  // In place before it completes: the page's bindings to its parent's size
  // see the right one from the start.
  page->setParentItem(parent);
  page->setSize(parent->size());
  page->setParent(parent);
  QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
  component->completeCreate();
  // The page's type stays alive as long as the page.
  component->setParent(page);
  return page;
}

}  // namespace pellbrook
