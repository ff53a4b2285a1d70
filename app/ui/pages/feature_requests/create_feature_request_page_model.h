#pragma once

#include <QString>

#include <memory>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The form for a new request: title, description and tags within their
// limits, checked on submit in this order: someone signed in, a title, a
// description. A sent request closes the form; a refused one keeps every field.
class CreateFeatureRequestPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
  Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY fieldsChanged)
  Q_PROPERTY(int titleLimit READ titleLimit CONSTANT)
  Q_PROPERTY(int descriptionLimit READ descriptionLimit CONSTANT)
  Q_PROPERTY(int tagsLimit READ tagsLimit CONSTANT)
  // "12/100": what is typed against the limit.
  Q_PROPERTY(QString titleCounter READ titleCounter NOTIFY fieldsChanged)
  Q_PROPERTY(QString descriptionCounter READ descriptionCounter NOTIFY fieldsChanged)
  Q_PROPERTY(QString tagsCounter READ tagsCounter NOTIFY fieldsChanged)
  Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

 public:
  static constexpr int kTitleLimit = 100;
  static constexpr int kDescriptionLimit = 1000;
  static constexpr int kTagsLimit = 50;

  explicit CreateFeatureRequestPageModel(QObject* parent = nullptr);
  CreateFeatureRequestPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                QObject* parent = nullptr);

  QString title() const { return title_; }
  QString description() const { return description_; }
  QString tags() const { return tags_; }
  // Text beyond a field's limit is cut off.
  void setTitle(const QString& text);
  void setDescription(const QString& text);
  void setTags(const QString& text);
  static int titleLimit() { return kTitleLimit; }
  static int descriptionLimit() { return kDescriptionLimit; }
  static int tagsLimit() { return kTagsLimit; }
  QString titleCounter() const;
  QString descriptionCounter() const;
  QString tagsCounter() const;
  bool submitting() const { return submitting_; }

  Q_INVOKABLE void submit();

 signals:
  void fieldsChanged();
  void submittingChanged();

 private:
  void setField(QString& field, const QString& text, int limit);
  void setSubmitting(bool on);
  QCoro::Task<> submitTask(QString title, QString description, QString tags);

  QString title_;
  QString description_;
  QString tags_;
  bool submitting_ = false;
};

}  // namespace pellbrook
