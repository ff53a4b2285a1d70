#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "core/platform/frame_scheduler.h"
#include "core/platform/preferences_store.h"
#include "core/state/container.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {

// Owns the one provider container and the one router of the running app and
// can rebuild both in place (restartApp). The view below it is identified by
// `generation`: a new generation discards every page and builds the tree anew.
class AppBootstrap : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the start-up host")
  Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
  Q_PROPERTY(pellbrook::AppRouter* router READ router NOTIFY generationChanged)

 public:
  // `extraOverrides` join the preferences and analytics overrides in every
  // container (tests).
  AppBootstrap(std::shared_ptr<PreferencesStore> preferences, FrameScheduler afterNextFrame,
               std::vector<state::Override> extraOverrides = {}, QObject* parent = nullptr);
  ~AppBootstrap() override;

  int generation() const { return generation_; }
  AppRouter* router() const { return router_.get(); }
  state::Container& container() { return *container_; }
  // Holders outlive a restart safely: the old container is disposed, not freed.
  std::shared_ptr<state::Container> sharedContainer() const { return container_; }
  const std::shared_ptr<PreferencesStore>& preferences() const { return preferences_; }
  void afterNextFrame(std::function<void()> callback) { afterNextFrame_(std::move(callback)); }

 signals:
  void generationChanged();

 private:
  std::shared_ptr<state::Container> createContainer() const;
  void restartApp();

  std::shared_ptr<PreferencesStore> preferences_;
  FrameScheduler afterNextFrame_;
  std::vector<state::Override> extraOverrides_;
  std::shared_ptr<state::Container> container_;
  std::shared_ptr<AppRouter> router_;
  int generation_ = 0;
};

}  // namespace pellbrook
