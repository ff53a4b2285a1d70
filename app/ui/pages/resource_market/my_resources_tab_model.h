#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include "data/areas/resources/resource_records.h"
#include "ui/page_model/page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// "我的购买" (`kind` "purchased") or "我的上传" ("uploaded"): the signed-in
// user's resources as cards, each with its address and extraction code.
// Its status is the list's; a failure reads "加载失败: " and the friendly
// text. A bought card opens its share.
class MyResourcesTabModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
  // The cards, keyed by id.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  // What an empty list says.
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY kindChanged)

 public:
  explicit MyResourcesTabModel(QObject* parent = nullptr);
  MyResourcesTabModel(std::shared_ptr<state::Container> container, AppRouter* router, QString kind,
                      QObject* parent = nullptr);

  QString kind() const { return kind_; }
  void setKind(const QString& kind);
  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  QString emptyText() const;

  // "打开" of a bought card: the share to the clipboard, then the cloud-disk
  // client, or, when there is none, the share's own page in the app (the
  // service's web home for an address that is no web page), its title
  // naming the extraction code.
  Q_INVOKABLE void open(const QString& id);

 signals:
  void kindChanged();
  void changed();

 protected:
  void pageReady() override;
  void reload() override;
  void signedInUserChanged() override;

 private:
  bool purchased() const { return kind_ == QLatin1String("purchased"); }
  void update();

  QString kind_ = QStringLiteral("purchased");
  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
  std::vector<ResourceItem> items_;
};

}  // namespace pellbrook
