#pragma once

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "data/areas/favorites/favorites_providers.h"
#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"
#include "data/areas/favorites/favorite_filters.h"

namespace pellbrook {

// "收藏夹": the current subject's favourite questions, narrowed by chapter,
// past paper and knowledge point of that subject; a card opens the question's
// preview, practises it alone or removes it from the favourites.
class FavoritesPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The base's status is "empty" when there are no favourites at all.
  // The cards that pass the filters: {id, html, subtitle, chapterLine, removing}
  Q_PROPERTY(QVariantList questions READ questions NOTIFY changed)
  Q_PROPERTY(bool filterExpanded READ filterExpanded NOTIFY changed)
  Q_PROPERTY(bool filtered READ filtered NOTIFY changed)
  // Chapter, past paper, knowledge point: {label, hint, status, errorText,
  // searchText, selectedId, selectedName, matches: [{id, name}]}
  Q_PROPERTY(QVariantList selectors READ selectors NOTIFY changed)
  // The favourites service is there (the hearts show a spinner until it is).
  Q_PROPERTY(QString serviceStatus READ serviceStatus NOTIFY changed)

 public:
  // How many matches a selector lists under its field.
  static constexpr int kMatchLimit = 8;

  explicit FavoritesPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  FavoritesPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList questions() const;
  bool filterExpanded() const;
  bool filtered() const;
  QVariantList selectors() const;
  QString serviceStatus() const;
  std::vector<Question> filteredQuestions() const;

  // The app bar's "刷新", which is also the error view's "重试".
  Q_INVOKABLE void refresh() { retry(); }
  Q_INVOKABLE void toggleFilterPanel();
  Q_INVOKABLE void setSearchText(int selector, const QString& text);
  // Chooses an item of the selector (its search text is cleared, so the
  // choice shows under the field).
  Q_INVOKABLE void choose(int selector, const QString& id);
  Q_INVOKABLE void clearSelection(int selector);
  Q_INVOKABLE void practise(const QString& questionId);
  Q_INVOKABLE void openPreview(const QString& questionId);
  Q_INVOKABLE void removeFavorite(const QString& questionId);
  QCoro::Task<> removeFavoriteTask(QString questionId);

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;
  void signedInUserChanged() override;

 private:
  struct Item {
    QString id;
    QString name;
  };
  struct Catalogue {
    QString status = QStringLiteral("loading");
    QString errorText;
    std::vector<Item> items;
  };

  void update();
  void loadCatalogues();
  QCoro::Task<> loadCatalogue(int selector, QString subjectId, int run);
  // A selection that is not among the current subject's items is dropped.
  void dropForeignSelection(int selector);
  const Question* find(const QString& questionId) const;
  const FavoriteFilters& filters() const;
  void setFilters(FavoriteFilters filters);

  std::vector<Question> all_;
  Catalogue catalogues_[3];
  QString catalogueSubject_;
  int catalogueRun_ = 0;
  QSet<QString> removing_;
};

}  // namespace pellbrook
