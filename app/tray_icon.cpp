#include "app/tray_icon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFont>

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
  Remove();
}

void CTrayIcon::Create(const QString& tooltip, std::function<QString(int)> menuText) {
  tooltip_ = tooltip;
  menuText_ = std::move(menuText);
  created_ = true;
  if (shown_ == 0) shown_ = kIconNoKeyboard;
  Build();
}

void CTrayIcon::Build() {
  // No host now: the program runs on without an icon until one appears.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  menu_ = std::make_unique<QMenu>();
  for (int command : {kTrayOpenCommand, kTrayAboutCommand, kTrayExitCommand}) {
    QAction* action = menu_->addAction(QString());
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { command_(command); });
    if (command == kTrayOpenCommand) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
      menu_->setDefaultAction(action);
    }
  }
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
    for (QAction* action : menu_->actions())
      if (menuText_) action->setText(menuText_(action->data().toInt()));
  });
  icon_ = std::make_unique<QSystemTrayIcon>(icons_[shown_]);
  icon_->setToolTip(tooltip_);
  icon_->setContextMenu(menu_.get());
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::Activated);
  icon_->show();
}

void CTrayIcon::HostAppeared() {
  if (!created_) return;
  // Qt chose how to reach a host when the icon was made: make it anew.
  if (icon_) icon_->hide();
  icon_.reset();
  menu_.reset();
  Build();
}

void CTrayIcon::Remove() {
  created_ = false;
  if (icon_) icon_->hide();
  icon_.reset();
  menu_.reset();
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
