#pragma once

#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/resources/resource_records.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// What the upload form holds when it is sent.
struct ResourceUploadForm {
  QString title;
  QString cloudDisk;
  QString price;
  QString introduction;
  QString categoryId;
  bool hasScreenshot = false;
};

// "上传资源": the form that offers a cloud-disk share in the market. Every
// check runs on submit, on trimmed texts, and only the first failure is
// said. A sent form closes the page; a refused one keeps every input.
// "我的上传" is loaded again after an upload, even when the page was left
// before the reply came.
class ResourceUploadPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
  Q_PROPERTY(QString cloudDisk READ cloudDisk WRITE setCloudDisk NOTIFY fieldsChanged)
  Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY fieldsChanged)
  Q_PROPERTY(QString introduction READ introduction WRITE setIntroduction NOTIFY fieldsChanged)
  Q_PROPERTY(QString categoryId READ categoryId NOTIFY fieldsChanged)
  Q_PROPERTY(QString categoryName READ categoryName NOTIFY fieldsChanged)
  // The prepared screenshot (a local file), empty before one is picked.
  Q_PROPERTY(QUrl screenshotUrl READ screenshotUrl NOTIFY fieldsChanged)
  // The route's entry transition has ended: the body is built.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY changed)
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

 public:
  // The bounds and quality of the screenshot as it is sent.
  static constexpr int kScreenshotBound = 1024;
  static constexpr int kScreenshotQuality = 85;

  explicit ResourceUploadPageModel(QObject* parent = nullptr);
  ResourceUploadPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~ResourceUploadPageModel() override;

  // The first rule `form` breaks, in the form's order, as its message; empty when it passes.
  static QString firstFailure(const ResourceUploadForm& form);

  QString title() const { return title_; }
  QString cloudDisk() const { return cloudDisk_; }
  QString price() const { return price_; }
  QString introduction() const { return introduction_; }
  void setTitle(const QString& text);
  void setCloudDisk(const QString& text);
  void setPrice(const QString& text);
  void setIntroduction(const QString& text);
  QString categoryId() const { return categoryId_; }
  QString categoryName() const { return categoryName_; }
  QUrl screenshotUrl() const;
  bool ready() const { return ready_; }
  bool categoriesLoading() const { return !categories_.has_value(); }
  QVariantList categories() const;
  bool submitting() const { return submitting_; }

  Q_INVOKABLE void chooseCategory(const QString& id, const QString& name);
  // The picker's answer: a picture to prepare, or an empty address when the
  // pick was cancelled (the earlier screenshot stays).
  Q_INVOKABLE void screenshotPicked(const QUrl& file);
  Q_INVOKABLE void submit();

  // The last screenshot preparation has ended (tests wait for it).
  bool preparingScreenshot() const { return preparing_ > 0; }

 signals:
  void fieldsChanged();
  void changed();

 protected:
  void pageReady() override;

 private:
  void setField(QString& field, const QString& text);
  void updateCategories();
  QCoro::Task<> prepareScreenshot(QString path, int run);
  QCoro::Task<> submitTask(ResourceUploadForm form, QString screenshotPath);

  QString title_;
  QString cloudDisk_;
  QString price_;
  QString introduction_;
  QString categoryId_;
  QString categoryName_;
  // Removed with the page (or when another picture replaces it); a send in
  // flight holds it too.
  std::shared_ptr<QTemporaryFile> screenshot_;
  std::optional<std::vector<ResourceCategory>> categories_;
  bool ready_ = false;
  bool submitting_ = false;
  int preparing_ = 0;
  int pickRun_ = 0;
};

}  // namespace pellbrook
