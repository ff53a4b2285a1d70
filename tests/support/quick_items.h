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

}  // namespace pellbrook::test
