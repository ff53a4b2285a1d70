#pragma once

#include <QSet>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/pdf_resources/pdf_resource_rows.h"
#include "ui/page_model/page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// The study-material centre: the current subject's local catalogue and its
// online manifest in one list, with counts, a keyword, category chips, and
// per row a preview (the preview page) and a download (the system browser).
//
// Loads: the manifest and the catalogue load together; a manifest that
// cannot be had leaves the catalogue alone with a notice, a catalogue that
// cannot be read keeps the rows shown with a notice. A subject change starts
// a new load even while the page is not on screen; of the loads started, only
// the last one's result (or failure) is shown.
//
// Actions: each row's preview and download has its own busy mark, so a
// second action never frees the first one's button.
class PdfResourceCenterPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The category the page opens on, by its route name ("paper", "fillBlank",
  // ...); "" for all. Setting it selects it.
  Q_PROPERTY(QString initialCategory READ initialCategory WRITE setInitialCategory NOTIFY changed)
  // The selected chip's category key ("paper", "fill_blank", ...); "" for all.
  Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY changed)
  Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY changed)
  Q_PROPERTY(QString subjectName READ subjectName NOTIFY changed)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
  Q_PROPERTY(int downloadableCount READ downloadableCount NOTIFY changed)
  // The manifest's date, or "本地目录" when it has none.
  Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)
  // {key, label, icon, count, selected}: "全部" then every category.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  // The rows of the selected category that hold the keyword, in list order,
  // keyed by "key": a busy mark changes its own row only.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)

 public:
  explicit PdfResourceCenterPageModel(QObject* parent = nullptr);
  PdfResourceCenterPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                             const QString& initialCategory = {}, QObject* parent = nullptr);
  ~PdfResourceCenterPageModel() override;

  QString initialCategory() const { return initialCategory_; }
  void setInitialCategory(const QString& name);
  QString selectedCategory() const;
  QString keyword() const { return keyword_; }
  void setKeyword(const QString& keyword);
  QString subjectName() const;
  bool refreshing() const { return refreshing_; }
  QString notice() const { return notice_.value_or(QString()); }
  int totalCount() const { return static_cast<int>(rows_.size()); }
  int downloadableCount() const;
  QString updatedText() const;
  QVariantList chips() const;
  RowListModel* rowModel() const { return shownRows_; }
  QVariantList rows() const { return shownRows_->toList(); }

  // A chip; "" for all. Choosing the selected one keeps it.
  Q_INVOKABLE void selectCategory(const QString& key);
  Q_INVOKABLE void clearKeyword() { setKeyword(QString()); }
  // Pull to refresh: the list stays while the header spins.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void preview(const QString& rowKey);
  Q_INVOKABLE void download(const QString& rowKey);

  // Every merged row, for tests.
  const std::vector<PdfResourceViewItem>& allRows() const { return rows_; }
  bool isBusy(const QString& rowKey, const QString& action) const { return busy_.contains(rowKey + action); }

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override { refresh(); }

 private:
  std::optional<QString> currentSubjectId() const;
  void subjectMayHaveChanged();
  QCoro::Task<> loadData(bool refreshing);
  QCoro::Task<> previewTask(PdfResourceViewItem row);
  QCoro::Task<> downloadTask(PdfResourceViewItem row);
  // The download address of an online row; "" for a row without one.
  QCoro::Task<QString> resolveDownloadUrl(PdfResourceViewItem row);
  // Hands an address to the system browser, else copies it.
  void openOrCopy(const QString& address);
  void say(const QString& text);
  const PdfResourceViewItem* rowWithKey(const QString& key) const;
  void setBusy(const QString& mark, bool on);
  void showRows();

  QString initialCategory_;
  std::optional<PdfResourceCategory> selected_;
  QString keyword_;
  bool loading_ = true;
  bool refreshing_ = false;
  bool noSubject_ = false;  // the last load found no subject: "请先选择科目"
  std::optional<QString> loadedSubjectId_;
  std::optional<QString> pendingSubjectId_;
  std::optional<QString> notice_;
  PdfResourceManifest manifest_;
  std::vector<PdfResourceViewItem> rows_;
  RowListModel* shownRows_ = new RowListModel(QStringLiteral("key"), this);
  QSet<QString> busy_;
  quint64 loadSerial_ = 0;
};

}  // namespace pellbrook
