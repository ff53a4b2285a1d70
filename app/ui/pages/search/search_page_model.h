#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"
#include "ui/pages/search/search_result_list_model.h"
#include "ui/pages/search/search_results.h"

namespace pellbrook {

// Local search: finds the current subject's questions by a keyword in their
// title, offline. It remembers the last ten terms, folds the blanks of one
// multi-blank question into one result, highlights the keyword, and leads on
// to a preview of one result or a practice over all of them.
class SearchPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The search box.
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  // Newest first.
  Q_PROPERTY(QStringList history READ history NOTIFY changed)
  // A search has reached the database: the results show from then on.
  Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY changed)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  // Roles: title, typeLabel, badgeColor, badgeColorDark, isMultiBlank.
  Q_PROPERTY(QAbstractListModel* results READ results CONSTANT)
  Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY textChanged)

 public:
  explicit SearchPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  SearchPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QStringList history() const { return history_; }
  bool hasSearched() const { return hasSearched_; }
  bool searching() const { return searching_; }
  SearchResultListModel* results() const { return results_; }
  int resultCount() const { return results_->rowCount(); }
  QString summary() const;
  QString noResultsText() const;
  const std::vector<search::SearchResultGroup>& groups() const { return results_->groups(); }

  // Searches the box's text.
  Q_INVOKABLE void search();
  // A history chip: its term goes into the box and is searched.
  Q_INVOKABLE void searchHistoryTerm(const QString& term);
  Q_INVOKABLE void clearHistory();
  // The preview of one result.
  Q_INVOKABLE void openResult(int row);
  // Practises every result, group after group, starting at result `row`.
  Q_INVOKABLE void practiseFrom(int row);
  // A result's title as styled text, `keyword` bold in `color`.
  Q_INVOKABLE QString highlightedTitle(int row, const QString& keyword, const QColor& color) const;
  Q_INVOKABLE QColor highlightColor(bool dark) const { return search::highlightColor(dark); }

  // Tests: the whole search of a term (what the actions above start).
  QCoro::Task<> performSearch(QString term);
  QCoro::Task<> loadHistory();

 signals:
  void changed();
  void textChanged();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> saveHistory(QString term);
  void showGroups(std::vector<search::SearchResultGroup> groups);

  QString text_;
  QStringList history_;
  bool hasSearched_ = false;
  bool searching_ = false;
  SearchResultListModel* results_ = new SearchResultListModel(this);
  bool historyLoaded_ = false;  // shown from the store, or changed here since
  int run_ = 0;  // a newer search makes an older one's rows stale
};

}  // namespace pellbrook
