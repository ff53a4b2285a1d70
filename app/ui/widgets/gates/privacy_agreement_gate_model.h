#pragma once

#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// Nothing of the app is built until the user has accepted the user agreement
// and the privacy policy; declining quits. The stored flag is read once after
// the first frame (a missing flag is written as false); the status is
// "loading" until then, "ready" after.
class PrivacyAgreementGateModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showDialog READ showDialog NOTIFY changed)
  Q_PROPERTY(bool accepted READ accepted NOTIFY changed)

 public:
  explicit PrivacyAgreementGateModel(QObject* parent = nullptr);
  // Tests: this container, and what "quit" does; nothing starts by itself
  // (call ensureAgreement()).
  PrivacyAgreementGateModel(std::shared_ptr<state::Container> container, std::function<void()> quit,
                            QObject* parent = nullptr);

  bool showDialog() const { return showDialog_; }
  bool accepted() const { return accepted_; }

  // Reads the stored flag; runs once.
  QCoro::Task<> ensureAgreement();
  Q_INVOKABLE void accept();
  Q_INVOKABLE void decline();
  // Opens an agreement document in a web page on the gate's own navigator;
  // the dialog is hidden until that page closes (documentClosed).
  Q_INVOKABLE void openDocument(const QString& title, const QUrl& url);
  Q_INVOKABLE void documentClosed();

  QCoro::Task<> acceptAndStore();

 signals:
  void changed();
  // The gate's navigator shows the document page.
  void documentRequested(const QString& title, const QUrl& url);

 protected:
  // After the first frame, as the window shows the gate's empty page first.
  void pageReady() override;

 private:
  void set(bool showDialog, bool accepted);

  std::function<void()> quit_;
  bool checkStarted_ = false;
  bool showDialog_ = false;
  bool accepted_ = false;
};

}  // namespace pellbrook
