/*
 * Starts Onboard detached, so the dialog never waits on it; without Onboard, in a GNOME session
 * with gsettings found, switches GNOME's screen keyboard setting on and succeeds only when
 * gsettings exits with 0.
 */
#include "editors/on_screen_keyboard.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace editors {

bool StartOnScreenKeyboard() {
  const QString onboard = QStandardPaths::findExecutable(QStringLiteral("onboard"));
  if (!onboard.isEmpty()) return QProcess::startDetached(onboard, {});
  // GNOME Shell shows its keyboard once the accessibility setting is on.
  const QStringList desktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  // The desktop variable may list several names separated by colons, such as "ubuntu:GNOME"; any
  // entry equal to GNOME, ignoring case, qualifies.
  if (desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive) && !gsettings.isEmpty()) {
    return QProcess::execute(
               gsettings,
               {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.a11y.applications"),
                QStringLiteral("screen-keyboard-enabled"), QStringLiteral("true")}) == 0;
  }
  return false;
}

}  // namespace editors
