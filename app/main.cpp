// quorvane: the tray program.
#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/quorvane_app.h"
#include "app/start_options.h"
#include "platform/program_folder.h"
#include "platform/runtime_folder.h"
#include "skin/control_style.h"
#include "skin/file_chooser.h"
#include "skin/message_box.h"

namespace {

// Answers given ahead, for a program run by a test: QUORVANE_MESSAGE_ANSWERS
// holds them in order ("ok,cancel,yes,no"); each message is also printed on
// stderr so the test can read what was asked.
void AnswerMessagesFromEnvironment() {
  const char* list = std::getenv("QUORVANE_MESSAGE_ANSWERS");
  if (list == nullptr) return;
  auto answers = std::make_shared<QStringList>(QString::fromUtf8(list).split(QLatin1Char(',')));
  skin::SetMessageSeam(
      [answers](const QString& text, const QString& caption, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "quorvane: message: %s%s%s\n", caption.toUtf8().constData(),
                     caption.isEmpty() ? "" : ": ", text.toUtf8().constData());
        const QString answer = answers->isEmpty() ? QStringLiteral("ok") : answers->takeFirst();
        if (answer == QLatin1String("cancel")) return QMessageBox::Cancel;
        if (answer == QLatin1String("yes")) return QMessageBox::Yes;
        if (answer == QLatin1String("no")) return QMessageBox::No;
        return QMessageBox::Ok;
      });
}

// Paths chosen ahead, likewise: QUORVANE_FILE_ANSWERS holds them in order,
// separated by ':' or new lines; an empty one cancels. Each request is
// printed as "quorvane: file: open|save <folder>".
void AnswerFileChoosersFromEnvironment() {
  const char* list = std::getenv("QUORVANE_FILE_ANSWERS");
  if (list == nullptr) return;
  static const QRegularExpression separators(QStringLiteral("[:\n]"));
  auto answers = std::make_shared<QStringList>(QString::fromUtf8(list).split(separators));
  skin::SetFileChooserSeam([answers](const skin::FileRequest& request) {
    std::fprintf(stderr, "quorvane: file: %s %s\n", request.save ? "save" : "open",
                 request.folder.toUtf8().constData());
    return answers->isEmpty() ? QString() : answers->takeFirst();
  });
}

// For measuring the start-up (QUORVANE_ANNOUNCE_READY) and for pictures of
// the window (--screenshot): the moment the program is in the tray, and a
// picture of the window once it has opened and read the keyboard.
void WatchForTests(app::CQuorvaneDlg* window, const std::string& screenshot) {
  if (std::getenv("QUORVANE_ANNOUNCE_READY") != nullptr) {
    QObject::connect(window, &app::CQuorvaneDlg::Ready, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
  }
  if (screenshot.empty()) return;
  QObject::connect(window, &app::CQuorvaneDlg::Opened, window, [window, screenshot] {
    // After the read under way, and a moment for the window to be drawn.
    window->session().Run([] {},
                          [window, screenshot] {
                            QTimer::singleShot(500, window, [window, screenshot] {
                              if (window->grab().save(QString::fromStdString(screenshot), "PNG"))
                                std::printf("%s\n", screenshot.c_str());
                              else
                                std::fprintf(stderr, "quorvane: cannot save %s\n",
                                             screenshot.c_str());
                              std::fflush(stdout);
                              window->Close();
                            });
                          });
  });
}

}  // namespace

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
  AnswerMessagesFromEnvironment();
  AnswerFileChoosersFromEnvironment();
  std::string problem;
  const std::string runtime = platform::RuntimeFolder(&problem);
  if (runtime.empty()) std::fprintf(stderr, "quorvane: %s\n", problem.c_str());
  app::CQuorvaneApp program(platform::ProgramFolder(), runtime);
  if (const std::optional<int> code = program.Start(options)) return *code;
  // Both come from the window's queue, after this.
  WatchForTests(program.window(), options.screenshot);
  return QApplication::exec();
}
