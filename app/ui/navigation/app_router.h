#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "ui/navigation/route.h"

namespace pellbrook {

// The app's router: a route table, a root navigator and one navigator per shell
// branch. Pages are reached by location (path, query) plus an `extra` object.
//
// - go(location): shows the location's whole route chain; a location inside the
//   shell shows the shell with that branch (other branches keep their stacks).
// - push(location): puts the location's page on top; pushForResult completes
//   with what the page passes to pop (null when it is popped without a result).
//   With the shell shown, a page of any branch goes on the stack of the tab
//   shown: it belongs to the tab it was opened from.
// - pop, canPop, replace, goBranch.
// A location no route matches shows the not-found page; a builder that cannot
// build its page (wrong `extra`) shows the app-wide error page.
class AppRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the bootstrap")
  Q_PROPERTY(QString location READ location NOTIFY locationChanged)
  Q_PROPERTY(QString path READ path NOTIFY locationChanged)
  Q_PROPERTY(bool shellShown READ shellShown NOTIFY stacksChanged)
  Q_PROPERTY(int currentBranch READ currentBranch NOTIFY stacksChanged)
  Q_PROPERTY(QVariantList rootPages READ rootPages NOTIFY stacksChanged)
  Q_PROPERTY(int rootPageCount READ rootPageCount NOTIFY stacksChanged)
  Q_PROPERTY(bool canPop READ canPop NOTIFY stacksChanged)
  // The page the user sees: {id, page, arguments, location}.
  Q_PROPERTY(QVariantMap visibleEntry READ visibleEntryInfo NOTIFY stacksChanged)
  // Raised by every change of any stack; views read it to re-evaluate.
  Q_PROPERTY(int revision READ revision NOTIFY stacksChanged)

 public:
  static inline const QString kNotFoundPage = QStringLiteral("NotFoundPage");
  static inline const QString kPageBuildErrorPage = QStringLiteral("PageBuildErrorPage");
  static inline const QString kShellPage = QStringLiteral("MainShell");

  explicit AppRouter(nav::RouteTable table, const QString& initialLocation = {});
  ~AppRouter() override;

  // The visible page's location (path and query) and its path alone.
  QString location() const;
  QString path() const;
  bool shellShown() const { return shellOnRoot_ && overlay_.empty(); }
  int currentBranch() const { return currentBranch_; }
  int revision() const { return revision_; }
  bool canPop() const;

  // Pages of the root navigator, bottom first ({id, page, arguments, location});
  // with the shell shown the first entry is the shell.
  QVariantList rootPages() const;
  // How many pages rootPages() lists, without describing them.
  int rootPageCount() const { return (shellOnRoot_ ? 1 : 0) + static_cast<int>(overlay_.size()); }
  // Pages of one shell branch, bottom first.
  Q_INVOKABLE QVariantList branchPages(int branch) const;
  // The page on top of what the user sees.
  nav::PageSpec visiblePage() const;
  // The page pop() would uncover (empty when nothing is below).
  nav::PageSpec pageBelowVisible() const;
  QVariantMap visibleEntryInfo() const;

  Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
  QCoro::Task<QVariant> pushForResult(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE bool pop(const QVariant& result = {});
  // Shows a page that has no route of its own over everything, at the current location.
  Q_INVOKABLE void pushPage(const QString& page, const QVariantMap& arguments);
  // The same, completing with what the page passes to pop (null without a result).
  QCoro::Task<QVariant> pushPageForResult(const QString& page, const QVariantMap& arguments);
  Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {});
  // Shows a shell branch; with resetToRoot its stack goes back to its root page.
  Q_INVOKABLE void goBranch(int branch, bool resetToRoot = false);

  // The user's back gesture (Alt+Left, the back key): pops like pop(), but is
  // refused while anything holds back (a modal gate). Returns whether it popped.
  Q_INVOKABLE bool back();
  // `holder` refuses back until it releases it or goes away.
  void holdBack(QObject* holder);
  void releaseBack(QObject* holder);
  bool backHeld() const;

  // While the entry `entryId` is the page shown, pop() and back() leave it in
  // place and call `handler` instead: the page decides how it is left. Ends
  // when `owner` releases it or goes away.
  void interceptPop(int entryId, QObject* owner, std::function<void()> handler);
  void releasePop(QObject* owner);
  // The id of the page the user sees (0 without one).
  int visibleEntryId() const;

  void dispose();
  bool disposed() const { return disposed_; }

 signals:
  void locationChanged();
  void stacksChanged();


 public:
  // The pending result of one pushed page (internal to the router).
  struct Completion;

 private:
  struct Entry {
    int id = 0;
    QString location;
    nav::PageSpec page;
    std::shared_ptr<Completion> completion;
  };
  struct Resolved {
    QString location;  // after redirects
    std::optional<nav::RouteMatch> match;
    nav::RouteState state;
  };

  Resolved resolve(const QString& location, const QVariant& extra) const;
  std::vector<Entry> entriesFor(const Resolved& resolved);
  Entry leafEntry(const Resolved& resolved);
  Entry makeEntry(const QString& location, nav::PageSpec page);
  nav::PageSpec buildPage(const nav::Route& route, const nav::RouteState& state) const;
  void ensureBranchBuilt(int branch);
  void showShell();
  void finish(Entry& popped, const QVariant& result);
  void changed(const QString& previousLocation);
  const Entry* visibleEntry() const;
  static QVariantMap describe(const Entry& entry);

  nav::RouteTable table_;
  std::vector<Entry> overlay_;  // root pages above the shell (or all of them without it)
  std::vector<std::vector<Entry>> branches_;
  int currentBranch_ = 1;
  bool shellOnRoot_ = false;
  int nextId_ = 1;
  int revision_ = 0;
  bool disposed_ = false;
  std::vector<QPointer<QObject>> backHolders_;
  struct PopInterceptor {
    int entryId = 0;
    QPointer<QObject> owner;
    std::function<void()> handler;
  };
  std::vector<PopInterceptor> popInterceptors_;
};

// The app's route table (pages of areas that do not exist yet are placeholders).
nav::RouteTable buildRouteTable();
std::shared_ptr<AppRouter> createRouter();

}  // namespace pellbrook
