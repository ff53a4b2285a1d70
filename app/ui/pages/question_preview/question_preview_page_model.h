#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// What the question previews share: the title and the practice title the
// opening page hands over, and their load, which drives the page's status
// ("loading", "error" or "ready"). A load that a newer one overtook shows nothing.
class QuestionPreviewPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString practiceTitle READ practiceTitle WRITE setPracticeTitle NOTIFY argumentsChanged)

 public:
  const QString& title() const { return title_; }
  void setTitle(const QString& title) { setArgument(title_, title); }
  const QString& practiceTitle() const { return practiceTitle_; }
  void setPracticeTitle(const QString& title) { setArgument(practiceTitle_, title); }

  virtual QCoro::Task<> load() = 0;

 signals:
  void argumentsChanged();
  void changed();

 protected:
  // `what` names the load in the log should it fail unexpectedly.
  QuestionPreviewPageModel(QString what, QObject* parent) : PageModel(parent), what_(std::move(what)) {}
  QuestionPreviewPageModel(QString what, std::shared_ptr<state::Container> container, AppRouter* router,
                           QString title, QString practiceTitle, QObject* parent);

  void pageReady() override { reload(); }
  // Loads again (the error view's "重试", a new argument).
  void reload() override;

  // Takes a new argument value; true when it differs from the old one.
  template <class T>
  bool setArgument(T& field, const T& value) {
    if (value == field) return false;
    field = value;
    emit argumentsChanged();
    return true;
  }
  // Shows the spinner; what it returns identifies this load.
  int startLoading();
  bool isLatestLoad(int load) const { return load == generation_; }
  // Ends the latest load: ready, or the error `failure` when it is not empty.
  void finishLoading(const QString& failure);

 private:
  QString what_;
  QString title_;
  QString practiceTitle_;
  int generation_ = 0;
};

}  // namespace pellbrook
