// What every window and dialog asks of the program, in one place: device
// work run off the window's thread, a message, a question, the help. The
// keyboard session fills it; the dialogs get it instead of each their own
// set of callbacks for the same things.
#pragma once

#include <QString>
#include <functional>

namespace skin {

struct WindowServices {
  // `work` on the device worker, then `done` on the window's thread, in the
  // order handed over.
  std::function<void(std::function<void()> work, std::function<void()> done)> run;
  // A message with OK.
  std::function<void(const QString& text)> tell;
  // A question with Yes and No (No the default): whether Yes was chosen.
  std::function<bool(const QString& text)> ask;
  // Opens the help.
  std::function<void()> help;
};

}  // namespace skin
