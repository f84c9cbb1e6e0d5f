// quorvane: the tray program.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/quorvane_app.h"
#include "app/start_options.h"
#include "platform/program_folder.h"
#include "platform/runtime_folder.h"
#include "skin/control_style.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const app::StartOptions options = app::ParseStartOptions(arguments);
  if (options.help) {
    std::fputs(app::StartUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("quorvane %s\n", QUORVANE_VERSION);
    return 0;
  }
  QApplication application(argc, argv);
  // The dark look of the standard controls on the skinned windows.
  skin::ApplyControlStyle(&application);
  // The window hides rather than closes; only Close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  std::string problem;
  const std::string runtime = platform::RuntimeFolder(&problem);
  if (runtime.empty()) std::fprintf(stderr, "quorvane: %s\n", problem.c_str());
  app::CQuorvaneApp program(platform::ProgramFolder(), runtime);
  if (const std::optional<int> code = program.Start(options)) return *code;
  return QApplication::exec();
}
