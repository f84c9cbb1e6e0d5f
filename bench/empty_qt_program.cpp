// The yardstick of the tray program's figures: an empty Qt Widgets program
// started the same way. It says "ready" once its event loop runs, shows a
// window when it reads "show" on its standard input, and ends on "quit".
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(1240, 768);
  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64] = {};
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    const std::string command(line, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || command.rfind("quit", 0) == 0) QApplication::quit();
    if (command.rfind("show", 0) == 0) window.show();
  });
  return QApplication::exec();
}
