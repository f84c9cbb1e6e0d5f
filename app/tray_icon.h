// The program's icon in the notification area: whether the keyboard is
// attached, the activity picture while it reports activity, Open on the
// primary click (a host's single click counts as the double click), and the
// menu Open / About / Exit in the current language, Open first and bold.
// With no tray host the program runs on without a visible icon; an XEmbed
// tray that appears later shows it (Qt adds it by itself), and when a
// StatusNotifierItem host appears (or restarts) the icon is created anew,
// since Qt decides once, at creation, how to reach the host.
// A chosen entry's command and the click's Open run from the event loop,
// after the menu or the icon has finished with the event: a command may end
// the program or replace the icon. For the same reason the icon and the menu
// are left to the event loop to delete, never deleted inside their own events.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace app {

inline constexpr int kTrayOpenCommand = 32771;
inline constexpr int kTrayAboutCommand = 32773;
inline constexpr int kTrayExitCommand = 32774;
inline constexpr int kIconNoKeyboard = 128;
inline constexpr int kIconKeyboard = 141;
inline constexpr int kIconActivity = 142;

class CTrayIcon : public QObject {
  Q_OBJECT

 public:
  // `skinFolder` holds the three tray pictures; `command` receives the
  // menu's and the click's commands.
  CTrayIcon(const std::string& skinFolder, std::function<void(int command)> command,
            QObject* parent = nullptr);
  ~CTrayIcon() override;

  // Adds the icon with its tooltip (at most 127 characters are shown by
  // some hosts; the whole text is given). Menu texts are asked for each time
  // the menu opens.
  void Create(const QString& tooltip, std::function<QString(int command)> menuText);
  void Remove();
  // Shows the icon of that id (128, 141, 142); nothing when it is shown.
  void SetIcon(int id);
  int shownIcon() const { return shown_; }
  bool created() const { return created_; }
  // Whether Qt found a host to show it in.
  bool visible() const { return icon_ && icon_->isVisible(); }

 private:
  void Build();
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void HostAppeared();
  // Takes the icon off the host now and lets the icon and its menu go once
  // the event loop has finished with them.
  void Release();

  std::map<int, QIcon> icons_;
  std::function<void(int)> command_;
  std::function<QString(int)> menuText_;
  QString tooltip_;
  QPointer<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
  // Released, their deletion still to come.
  std::vector<QPointer<QObject>> released_;
  bool created_ = false;
  int shown_ = 0;
};

}  // namespace app
