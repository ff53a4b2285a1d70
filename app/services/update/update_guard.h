#pragma once

#include <QObject>
#include <QString>

#include <set>

namespace pellbrook {

// Process-wide switch that says whether the app may be ended for an update
// now: not while a page holds an activity token, and not while a mock exam or
// a full-screen web practice page is the current route.
class UpdateGuard : public QObject {
  Q_OBJECT
 public:
  // Opaque: only beginActivity makes them.
  class Activity {
   public:
    Activity() = default;
    bool operator<(const Activity& other) const { return id_ < other.id_; }
    bool operator==(const Activity& other) const { return id_ == other.id_; }
    bool valid() const { return id_ != 0; }

   private:
    friend class UpdateGuard;
    explicit Activity(quint64 id) : id_(id) {}
    quint64 id_ = 0;
  };

  static UpdateGuard& instance();

  bool canRestart() const;
  const QString& currentPath() const { return currentPath_; }
  // Stores a different path and notifies; the same path changes nothing.
  void setCurrentPath(const QString& path);
  // The app root feeds the router's path (without query) here.
  void setCurrentRoutePath(const QString& path) { setCurrentPath(path); }
  const QString& currentRoutePath() const { return currentPath_; }

  Activity beginActivity();
  void endActivity(const Activity& activity);
  bool hasActivities() const { return !activities_.empty(); }

  // Tests: no tokens, empty path.
  void resetForTesting();

 signals:
  void changed();

 private:
  UpdateGuard() = default;
  QString currentPath_;
  std::set<Activity> activities_;
  quint64 nextId_ = 1;
};

}  // namespace pellbrook
