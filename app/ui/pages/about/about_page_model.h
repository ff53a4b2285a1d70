#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The about page: the app's version and build number, an update check, and
// the way to the licences.
class AboutPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString version READ version NOTIFY changed)
  Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY changed)

 public:
  explicit AboutPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  AboutPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  const QString& version() const { return version_; }
  const QString& buildNumber() const { return buildNumber_; }

  // Starts a check (one that runs already is joined, not repeated) and asks
  // for the update dialog, which follows the check.
  Q_INVOKABLE void checkForUpdates();
  Q_INVOKABLE void openLicences();

 signals:
  void changed();
  // The page shows the update dialog.
  void updateDialogRequested();

 protected:
  void pageReady() override;

 private:
  QString version_ = QStringLiteral("loading...");
  QString buildNumber_ = QStringLiteral("loading...");
};

}  // namespace pellbrook
