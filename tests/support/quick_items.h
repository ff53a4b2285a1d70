#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <memory>
#include <string>

namespace pellbrook::test {

// Depth-first search of the visual item tree by objectName (Loader and
// Repeater children are found, unlike with QObject::findChild).
inline QQuickItem* findQuickItem(QQuickItem* root, const QString& objectName) {
  if (!root) return nullptr;
  if (root->objectName() == objectName) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findQuickItem(child, objectName)) return found;
  }
  return nullptr;
}

// The same, among the items that are shown (a page under another, a hidden
// branch of the shell and everything in them are passed over).
inline QQuickItem* findVisibleQuickItem(QQuickItem* root, const QString& objectName) {
  if (!root || !root->isVisible()) return nullptr;
  if (root->objectName() == objectName) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findVisibleQuickItem(child, objectName)) return found;
  }
  return nullptr;
}

// A window made from `qml` (its root is a Window), shown and active; null
// with the reason in `error` when it does not load.
inline std::unique_ptr<QQuickWindow> showQmlWindow(QQmlEngine& engine, const QByteArray& qml, std::string* error) {
  QQmlComponent component(&engine);
  component.setData(qml, QUrl());
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  if (!window || !QTest::qWaitForWindowExposed(window.get())) {
    if (error) *error = component.errorString().toStdString();
    return nullptr;
  }
  // Keyboard focus moves only inside the active window: a test that sends
  // keys before the activation arrives sees them land on the root item.
  window->requestActivate();
  if (!QTest::qWaitForWindowActive(window.get())) {
    if (error) *error = "the window was shown but never became active";
    return nullptr;
  }
  return window;
}

}  // namespace pellbrook::test
