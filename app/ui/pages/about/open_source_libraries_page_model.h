#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The licence page: every library the app ships, and the licence text of the
// one chosen (the first at the start).
class OpenSourceLibrariesPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString applicationName READ applicationName CONSTANT)
  Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT)
  Q_PROPERTY(QString legalese READ legalese CONSTANT)
  // Rows {name, version, licence}.
  Q_PROPERTY(QVariantList libraries READ libraries CONSTANT)
  Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
  Q_PROPERTY(QString licenceText READ licenceText NOTIFY selectionChanged)

 public:
  using PageModel::PageModel;

  QString applicationName() const { return QStringLiteral("青岚题库"); }
  QString applicationVersion() const { return QStringLiteral("1.0.0"); }
  QString legalese() const { return QStringLiteral("感谢各位开源作者的付出"); }
  QVariantList libraries() const;
  int selectedIndex() const { return selected_; }
  void select(int index);
  QString selectedName() const;
  QString licenceText() const { return text_; }

 signals:
  void selectionChanged();

 protected:
  void pageReady() override { select(0); }

 private:
  int selected_ = -1;
  QString text_;
};

}  // namespace pellbrook
