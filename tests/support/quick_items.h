#pragma once

#include <QQuickItem>
#include <QString>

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

}  // namespace pellbrook::test
