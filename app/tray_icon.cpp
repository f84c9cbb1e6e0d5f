#include "app/tray_icon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFont>
#include <QGuiApplication>
#include <QThread>

namespace app {
namespace {

// Tray hosts of the StatusNotifierItem kind register this name on the
// session bus; its (re)appearance is the platform's "TaskbarCreated".
constexpr const char* kTrayWatcherService = "org.kde.StatusNotifierWatcher";

}  // namespace

CTrayIcon::CTrayIcon(const std::string& skinFolder, std::function<void(int)> command,
                     QObject* parent)
    : QObject(parent), command_(std::move(command)) {
  const QString folder = QString::fromStdString(skinFolder);
  icons_[kIconNoKeyboard] = QIcon(folder + QStringLiteral("/tray_none.png"));
  icons_[kIconKeyboard] = QIcon(folder + QStringLiteral("/tray_attached.png"));
  icons_[kIconActivity] = QIcon(folder + QStringLiteral("/tray_activity.png"));
  // No polling: the bus says when a host appears or restarts.
  if (QDBusConnection::sessionBus().isConnected()) {
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(kTrayWatcherService),
                                            QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { HostAppeared(); });
  }
}

CTrayIcon::~CTrayIcon() {
  Release();
  // Once no event loop runs (the program ending) nothing is handling their
  // events, and a deferred deletion would never come.
  if (QThread::currentThread()->loopLevel() == 0)
    for (const QPointer<QObject>& object : released_) delete object.data();
}

void CTrayIcon::Create(const QString& tooltip, std::function<QString(int)> menuText) {
  tooltip_ = tooltip;
  menuText_ = std::move(menuText);
  created_ = true;
  if (shown_ == 0) shown_ = kIconNoKeyboard;
  Build();
}

void CTrayIcon::Build() {
  // On X11 it is made even with no tray yet: Qt adds the icon to an XEmbed
  // tray that appears later by itself. Elsewhere only a StatusNotifierItem
  // host shows it, and one that appears later makes it anew (HostAppeared).
  if (!QSystemTrayIcon::isSystemTrayAvailable() &&
      QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  auto* menu = new QMenu;
  for (int command : {kTrayOpenCommand, kTrayAboutCommand, kTrayExitCommand}) {
    QAction* action = menu->addAction(QString());
    action->setData(command);
    // Queued on this object, which outlives the menu: Exit releases the
    // menu that is still handling the click that chose it.
    connect(
        action, &QAction::triggered, this, [this, command] { command_(command); },
        Qt::QueuedConnection);
    if (command == kTrayOpenCommand) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
      menu->setDefaultAction(action);
    }
  }
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* action : menu->actions())
      if (menuText_) action->setText(menuText_(action->data().toInt()));
  });
  auto* icon = new QSystemTrayIcon(icons_[shown_]);
  icon->setToolTip(tooltip_);
  icon->setContextMenu(menu);
  // Queued as well: the click's command runs after the icon's own event.
  connect(icon, &QSystemTrayIcon::activated, this, &CTrayIcon::Activated, Qt::QueuedConnection);
  icon->show();
  icon_ = icon;
  menu_ = menu;
}

void CTrayIcon::HostAppeared() {
  if (!created_) return;
  // Qt chose how to reach a host when the icon was made: make it anew.
  Release();
  Build();
}

void CTrayIcon::Remove() {
  created_ = false;
  Release();
}

void CTrayIcon::Release() {
  if (icon_) icon_->hide();
  if (menu_) menu_->hide();
  // The icon first: it refers to its menu.
  for (QObject* object :
       {static_cast<QObject*>(icon_.data()), static_cast<QObject*>(menu_.data())}) {
    if (object == nullptr) continue;
    object->deleteLater();
    released_.emplace_back(object);
  }
  icon_.clear();
  menu_.clear();
  std::erase_if(released_, [](const QPointer<QObject>& object) { return object.isNull(); });
}

void CTrayIcon::SetIcon(int id) {
  if (!created_ || id == shown_ || icons_.find(id) == icons_.end()) return;
  shown_ = id;
  if (icon_) icon_->setIcon(icons_[id]);
}

void CTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  // A host that activates with one click calls that the primary action.
  if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
    command_(kTrayOpenCommand);
}

}  // namespace app
