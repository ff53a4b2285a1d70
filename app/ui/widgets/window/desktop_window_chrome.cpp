/*
 * Lets several page parts ask for title-bar colours and buttons, and works out whose request
 * counts. A registrar gathers the values of one part and, after the frame, hands them to the model
 * as a registration keyed by the registrar's own address. The model compares activation numbers on
 * each read, so nothing has to be recomputed when a registration goes. At the end both sides go
 * quiet: a disposed model ignores registrations, and a destroyed registrar withdraws its own and
 * disarms a sync still queued.
 */
#include "ui/widgets/window/desktop_window_chrome.h"

#include <QQuickItem>

namespace pellbrook {

// --- chrome model -------------------------------------------------------------

void DesktopWindowChromeModel::registerOwner(const void* owner, const QList<DesktopWindowAction*>& actions,
                                             bool active, std::optional<DesktopWindowChromeStyleData> style) {
  if (disposed_) return;
  Registration registration;
  for (DesktopWindowAction* action : actions) registration.actions << QPointer<DesktopWindowAction>(action);
  registration.style = std::move(style);
  registration.active = active;
  // Registering again takes a new number, so an active owner that merely changes a colour becomes
  // the newest. With A at 1 and B at 2, another sync of A gives it 3 and its colours win.
  registration.order = active ? ++activationCounter_ : 0;
  registrations_[owner] = std::move(registration);
  emit changed();
}

void DesktopWindowChromeModel::unregisterOwner(const void* owner) {
  if (disposed_) return;
  if (registrations_.erase(owner) > 0) emit changed();
}

std::optional<DesktopWindowChromeStyleData> DesktopWindowChromeModel::style() const {
  const Registration* newest = nullptr;
  for (const auto& [owner, r] : registrations_) {
    if (r.active && (!newest || r.order > newest->order)) newest = &r;
  }
  // The winner's style is returned even when it is empty; older registrations are not consulted
  // then.
  return newest ? newest->style : std::nullopt;
}

QList<DesktopWindowAction*> DesktopWindowChromeModel::actions() const {
  const Registration* newest = nullptr;
  for (const auto& [owner, r] : registrations_) {
    // Unlike style(), this passes over registrations without actions, so colours and buttons can
    // come from different owners: if A (1) has buttons and B (2) only colours, B gives the colours
    // and A the buttons.
    if (r.active && !r.actions.isEmpty() && (!newest || r.order > newest->order)) newest = &r;
  }
  QList<DesktopWindowAction*> out;
  if (newest) {
    for (const auto& action : newest->actions) {
      // Registrations hold actions by weak pointer, so one destroyed since it was registered is
      // left out.
      if (action) out << action.data();
    }
  }
  return out;
}

void DesktopWindowChromeModel::dispose() {
  disposed_ = true;
  registrations_.clear();
  // Listeners are cut off without a last signal, so they are not told that the registrations have
  // been cleared.
  disconnect(this, &DesktopWindowChromeModel::changed, nullptr, nullptr);
}

QColor DesktopWindowChromeModel::styleBackground() const {
  const auto s = style();
  return s ? s->background : QColor();
}
QColor DesktopWindowChromeModel::styleForeground() const {
  const auto s = style();
  return s ? s->foreground : QColor();
}
QColor DesktopWindowChromeModel::styleButtonHover() const {
  const auto s = style();
  return s ? s->buttonHover : QColor();
}

QList<QObject*> DesktopWindowChromeModel::actionObjects() const {
  QList<QObject*> out;
  for (DesktopWindowAction* a : actions()) out << a;
  return out;
}

// --- registrar ----------------------------------------------------------------

DesktopWindowChromeRegistrar::DesktopWindowChromeRegistrar(QObject* parent)
    : QObject(parent), afterFrame_(eventLoopFrameScheduler()) {}

// The flag is shared with a sync that may still be queued. It outlives the registrar and makes
// that sync return without touching it.
DesktopWindowChromeRegistrar::~DesktopWindowChromeRegistrar() {
  *alive_ = false;
  if (registeredWith_) registeredWith_->unregisterOwner(this);
}

void DesktopWindowChromeRegistrar::setChrome(DesktopWindowChromeModel* chrome) {
  if (chrome_ == chrome) return;
  // Leaving one frame for another: gone from the old one at once.
  if (registeredWith_ && registeredWith_ != chrome) {
    registeredWith_->unregisterOwner(this);
    registeredWith_ = nullptr;
  }
  chrome_ = chrome;
  emit chromeChanged();
  scheduleSync();
}

void DesktopWindowChromeRegistrar::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  scheduleSync();
}

void DesktopWindowChromeRegistrar::setBackground(const QColor& c) {
  if (background_ == c) return;
  background_ = c;
  emit styleChanged();
  scheduleSync();
}
void DesktopWindowChromeRegistrar::setForeground(const QColor& c) {
  if (foreground_ == c) return;
  foreground_ = c;
  emit styleChanged();
  scheduleSync();
}
void DesktopWindowChromeRegistrar::setButtonHoverColor(const QColor& c) {
  if (buttonHover_ == c) return;
  buttonHover_ = c;
  emit styleChanged();
  scheduleSync();
}

void DesktopWindowChromeRegistrar::setActions(const QList<DesktopWindowAction*>& actions) {
  actions_ = actions;
  emit actionsChanged();
  scheduleSync();
}

void DesktopWindowChromeRegistrar::scheduleSync() {
  if (syncScheduled_) return;
  // Several changes cost one sync: setting background and foreground together queues a single
  // call, which reads both when it runs.
  syncScheduled_ = true;
  afterFrame_([this, alive = alive_] {
    if (*alive) sync();
  });
}

// Climbs the QObject parents to the first visual item and then that item's visual parents, because
// the two trees can differ. An item without the property gives an invalid variant, hence a null
// model, and the climb goes on.
DesktopWindowChromeModel* DesktopWindowChromeRegistrar::frameChromeAbove() const {
  for (QObject* o = parent(); o; o = o->parent()) {
    auto* item = qobject_cast<QQuickItem*>(o);
    if (!item) continue;
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      const QVariant chrome = i->property("desktopWindowChrome");
      if (auto* model = chrome.value<DesktopWindowChromeModel*>()) return model;
    }
    return nullptr;
  }
  return nullptr;
}

void DesktopWindowChromeRegistrar::sync() {
  // Cleared before registering, so a change made by a listener during the registration queues
  // another sync and is not lost.
  syncScheduled_ = false;
  // The latest values, with the model the part belongs to now.
  DesktopWindowChromeModel* target = chrome_ ? chrome_.data() : frameChromeAbove();
  if (registeredWith_ && registeredWith_ != target) {
    registeredWith_->unregisterOwner(this);
    registeredWith_ = nullptr;
  }
  // The old registration has been withdrawn by now, so a part moved out of its frame ends up
  // registered nowhere.
  if (!target || target->disposed()) return;
  registeredWith_ = target;
  // A style is passed even when no colour was set, so an active registrar that is the newest hides
  // the colours of older ones. Colours not set stay invalid.
  const DesktopWindowChromeStyleData style{background_, foreground_, QColor(Qt::transparent), buttonHover_};
  target->registerOwner(this, actions_, active_, style);
}

QQmlListProperty<DesktopWindowAction> DesktopWindowChromeRegistrar::actionList() {
  return QQmlListProperty<DesktopWindowAction>(this, nullptr, &appendAction, &actionCount, &actionAt,
                                               &clearActions);
}

// QML fills the list through these callbacks, one action at a time. Three appends in a row emit
// three signals but still lead to one registration, because scheduleSync ignores the later
// requests.
void DesktopWindowChromeRegistrar::appendAction(QQmlListProperty<DesktopWindowAction>* list,
                                                DesktopWindowAction* action) {
  auto* self = static_cast<DesktopWindowChromeRegistrar*>(list->object);
  self->actions_ << action;
  emit self->actionsChanged();
  self->scheduleSync();
}
qsizetype DesktopWindowChromeRegistrar::actionCount(QQmlListProperty<DesktopWindowAction>* list) {
  return static_cast<DesktopWindowChromeRegistrar*>(list->object)->actions_.size();
}
DesktopWindowAction* DesktopWindowChromeRegistrar::actionAt(QQmlListProperty<DesktopWindowAction>* list,
                                                            qsizetype i) {
  return static_cast<DesktopWindowChromeRegistrar*>(list->object)->actions_.at(i);
}
void DesktopWindowChromeRegistrar::clearActions(QQmlListProperty<DesktopWindowAction>* list) {
  auto* self = static_cast<DesktopWindowChromeRegistrar*>(list->object);
  self->actions_.clear();
  emit self->actionsChanged();
  self->scheduleSync();
}

}  // namespace pellbrook
