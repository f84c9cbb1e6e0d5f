#include "app/tray_icon.h"

#include <QAction>
#include <QFont>
#include <QTimer>

namespace app {
namespace {

// How often to look for a tray host that was not there: a panel started
// after the program, or restarted. Only while none is known.
constexpr int kHostCheckMilliseconds = 5000;

}  // namespace

CTrayIcon::CTrayIcon(const std::string& skinFolder, std::function<void(int)> command,
                     QObject* parent)
    : QObject(parent), command_(std::move(command)) {
  const QString folder = QString::fromStdString(skinFolder);
  icons_[kIconNoKeyboard] = QIcon(folder + QStringLiteral("/tray_none.png"));
  icons_[kIconKeyboard] = QIcon(folder + QStringLiteral("/tray_attached.png"));
  icons_[kIconActivity] = QIcon(folder + QStringLiteral("/tray_activity.png"));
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
  hostSeen_ = QSystemTrayIcon::isSystemTrayAvailable();
  if (!hostSeen_) {
    // No host now: the program runs on, and looks again later.
    QTimer::singleShot(kHostCheckMilliseconds, this, [this] { CheckForHost(); });
    return;
  }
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

void CTrayIcon::CheckForHost() {
  if (!created_ || icon_) return;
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
