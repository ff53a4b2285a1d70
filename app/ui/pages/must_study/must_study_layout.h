/*
 * Gives QML the compact-width threshold as a constant and the frame margin and column count for a
 * given window width, all taken from the plain view rules so that both sides share the same
 * numbers.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/pages/must_study/must_study_view_rules.h"

namespace pellbrook {

// The must-study pages' sizes by window width, for their QML.
class MustStudyLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double compactWidth READ compactWidth CONSTANT)
 public:
  explicit MustStudyLayout(QObject* parent = nullptr) : QObject(parent) {}
  static double compactWidth() { return kMustStudyCompactWidth; }
  Q_INVOKABLE int frameMargin(double windowWidth) const { return mustStudyFrameMargin(windowWidth); }
  Q_INVOKABLE int gridColumns(double windowWidth) const { return mustStudyGridColumns(windowWidth); }
};

}  // namespace pellbrook
