#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include "data/areas/cheats/cheat_records.h"
#include "data/areas/cheats/cheats_service.h"
#include "ui/page_model/paged_list_page_model.h"

namespace pellbrook {

// "秘籍": study-tip articles under three tabs (all, general, the current
// subject's) in one of three server orders. A tab filters what is loaded; an
// order, a pull and a return from an article load again, the last asked for
// winning. A failed load with nothing to show is the error view with "重试";
// over articles already shown it is a snack bar and the articles stay.
class CheatsPageModel : public PagedListPageModel<CheatList> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
  Q_PROPERTY(QString categoryId READ categoryId NOTIFY changed)
  Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
  Q_PROPERTY(QString sortBy READ sortBy NOTIFY changed)
  // The cards of the chosen tab: {id, title, preview, pinned, pinnedTone, badge, badgeTone, viewCount, likeCount, liked}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // A load runs over articles already shown (a pull, another order).
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  // How far the list is pulled past its top to load again.
  static constexpr qreal kPullDistance = 64;

  explicit CheatsPageModel(QObject* parent = nullptr);
  CheatsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~CheatsPageModel() override;

  QVariantList categories() const;
  QString categoryId() const { return categoryId_; }
  static QVariantList sortChoices();
  QString sortBy() const;
  QVariantList rows() const { return rows_; }
  bool refreshing() const;

  // A tab: filters what is loaded, no request.
  Q_INVOKABLE void chooseCategory(const QString& categoryId);
  // An order: loads again, unless it is the chosen one.
  Q_INVOKABLE void chooseSort(const QString& sortBy);
  // The list was let go `overshoot` pixels past its top.
  Q_INVOKABLE void released(qreal overshoot);
  Q_INVOKABLE void openCheat(const QString& cheatId);

 signals:
  void changed();

 protected:
  std::shared_ptr<CheatList> makeList() override;
  void listChanged() override;
  // A pull or "重试": the subject read again, the tabs built anew (the chosen
  // one stays), the articles loaded again.
  void reload() override;
  // Back from an article: its counts and like may have changed.
  void pageShownAgain() override;
  // Only the like marks are the user's: the articles are asked for again.
  void signedInUserChanged() override;
  QString listFailureWords() const override { return QStringLiteral("秘籍列表加载失败，请稍后重试"); }

 private:
  void buildCategories();

  std::vector<CheatCategory> categories_;
  QString categoryId_ = QString::fromLatin1(cheat_category::kAll);
  QVariantList rows_;
};

}  // namespace pellbrook
