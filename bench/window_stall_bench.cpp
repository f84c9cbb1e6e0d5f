// How long the main window's thread goes without handling its events while
// the keyboard is read or written, at a millisecond a report as over USB:
// the window, in this process on Qt's offscreen platform, against the real
// libCorvial.so and a real simulated keyboard. A 1 ms timer on the window's
// thread notes the longest gap between its ticks during each operation.
// Beside it, a thread sends PING over the instance socket every 10 ms and
// notes the longest answer: the window's thread as a second start or
// quorvanectl sees it. Each operation runs plain, with a bank event in its
// middle, and with five clients connected to the socket that say nothing.
// Then the CPU time of one step of the live effect preview, for every effect.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/instance_server.h"
#include "app/main_window.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `start`, then the event loop until `done`; the longest gap between
// two ticks of a 1 ms timer meanwhile, in milliseconds.
double LongestStall(const std::function<void()>& start, const std::function<bool()>& done) {
  double longest = 0;
  Clock::time_point last = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  ticker.start();
  last = Clock::now();
  start();
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (!done() && Clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  // The tail: whatever the completion does on the window's thread.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return longest;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Figures {
  double stall = 0;    // ms
  double ping = 0;     // ms, the longest PING answer
  double elapsed = 0;  // ms
  long reports = 0;
};

// PING every 10 ms from a thread of its own while `measuring`; the longest
// answer since the last Take.
class Pinger {
 public:
  explicit Pinger(std::string folder) : folder_(std::move(folder)), thread_([this] { Loop(); }) {}
  ~Pinger() {
    stop_ = true;
    thread_.join();
  }
  void Start() {
    longest_ = 0;
    measuring_ = true;
  }
  double Take() {
    measuring_ = false;
    return longest_ / 1000.0;
  }

 private:
  void Loop() {
    while (!stop_) {
      if (measuring_) {
        const Clock::time_point sent = Clock::now();
        app::SendToRunningInstance(folder_, app::InstanceRequest::kPing);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
        if (measuring_ && took > longest_) longest_ = took;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string folder_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> measuring_{false};
  std::atomic<long> longest_{0};
  std::thread thread_;
};

// A client that connects to the instance socket and says nothing.
int SilentClient(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testsupport::TempFolder folder;
  mkdir((folder.path() + "/run").c_str(), 0700);
  setenv("CORVIAL_SIM_DIR", (folder.path() + "/sim").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder.path() + "/run").c_str(), 1);
  QApplication application(argc, argv);
  settings::LanguageTable languages(QUORVANE_PROGRAM_DIR, nullptr, [] { return uint16_t{0x0409}; });
  settings::InstallLanguageTable(&languages);
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state");
  sim.Control("latency 1");

  app::CQuorvaneDlg::Options options;
  options.programFolder = QUORVANE_PROGRAM_DIR;
  auto window = std::make_unique<app::CQuorvaneDlg>(options);
  window->Initialise();
  app::SingleInstance instance(folder.path() + "/run");
  instance.TryClaim();
  app::InstanceServer server(instance, [&](app::InstanceRequest request) {
    window->HandleRequest(static_cast<int>(request));
  });
  Pinger pinger(folder.path() + "/run");
  auto idle = [&] { return window->ready() && !window->busy(); };
  auto received = [&] {
    const std::string stats = sim.Control("stats");
    return std::stol(stats.substr(stats.find('=') + 1));
  };
  // One operation: its stall, how long it took and how many reports it sent.
  auto measure = [&](const std::function<void()>& start, const std::function<bool()>& done,
                     long leastReports) {
    Figures figures;
    const long before = received();
    const Clock::time_point began = Clock::now();
    pinger.Start();
    figures.stall =
        LongestStall(start, [&] { return received() - before >= leastReports && done(); });
    figures.ping = pinger.Take();
    figures.elapsed = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    figures.reports = received() - before;
    return figures;
  };

  // The first arrival also builds the window and shows it.
  const Figures opening = measure([] {}, [&] { return window->isVisible() && idle(); }, 30);
  const std::string backup = folder.path() + "/backup.fwc";
  std::filesystem::copy_file(folder.path() + "/data/M710LTX_204-Q/$Profile0", backup);
  int slot = 1;
  // Each operation, with `mid` sent to the simulator before it starts.
  auto operations = [&](const std::string& mid) -> std::vector<std::pair<std::string, Figures>> {
    auto before = [&] {
      if (!mid.empty()) sim.Control(mid);
    };
    std::vector<std::pair<std::string, Figures>> rows;
    // A full read is the settings, the default map, three key maps and the
    // macro area: more than 30 reports.
    rows.emplace_back("arrival (full read)", measure(
                                                 [&] {
                                                   sim.Control("unplug");
                                                   QCoreApplication::processEvents(
                                                       QEventLoop::AllEvents, 300);
                                                   before();
                                                   sim.Control("plug");
                                                 },
                                                 idle, 30));
    slot = (slot + 1) % 3;
    const int target = slot;
    rows.emplace_back("profile switch",
                      measure(
                          [&] {
                            before();
                            window->Control(app::kFirstProfileButton + target)->click();
                          },
                          [&] { return idle() && window->shownSlot() == target; }, 1));
    // Restore: three key maps and the macro area between their brackets.
    rows.emplace_back("restore (all three profiles)", measure(
                                                          [&] {
                                                            before();
                                                            window->Restore(backup);
                                                          },
                                                          idle, 3 * 7));
    rows.emplace_back("apply of all three profiles",
                      measure(
                          [&] {
                            before();
                            window->transfer().RequestAllProfiles();
                            window->session().SetApplyPending(true);
                            window->Control(app::kApplyButton)->click();
                          },
                          [&] { return idle() && !window->IsApplyPending(); }, 3 * 7));
    rows.emplace_back(
        "defaults (and apply)",
        measure(
            [&] {
              before();
              skin::SetMessageSeam([](const QString&, const QString&,
                                      QMessageBox::StandardButtons) { return QMessageBox::Yes; });
              window->Control(app::kDefaultButton)->click();
              skin::SetMessageSeam({});
            },
            idle, 7));
    return rows;
  };

  std::printf(
      "the window's thread at 1 ms a report               longest stall  longest PING    took  "
      "reports\n");
  auto print = [](const std::string& name, const Figures& figures) {
    std::printf("  %-48s %6.1f ms   %6.1f ms  %6.0f ms  %6ld\n", name.c_str(), figures.stall,
                figures.ping, figures.elapsed, figures.reports);
  };
  print("first arrival, window opens", opening);
  for (const auto& [name, figures] : operations("")) print(name, figures);
  // A bank event in the middle: after the tenth report.
  for (const auto& [name, figures] : operations("after 10 event bank"))
    print(name + ", bank event", figures);
  std::vector<int> silent;
  for (int i = 0; i < 5; ++i) silent.push_back(SilentClient(instance.socketPath()));
  for (const auto& [name, figures] : operations("")) print(name + ", 5 silent clients", figures);
  for (int fd : silent)
    if (fd >= 0) close(fd);

  // The live preview: one step of each effect and the repaint of the key
  // buttons it changed, in CPU time of the window's thread.
  auto& panel = window->lightingPanel();
  if (!panel.LightingMode()) {
    QWidget* lightingSwitch = panel.Control(lighting::panel::kLightingSwitch);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2),
                      lightingSwitch->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                        lightingSwitch->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(lightingSwitch, &press);
    QCoreApplication::sendEvent(lightingSwitch, &release);
    LongestStall([] {}, [&] { return idle() && panel.LightingMode(); });
  }
  window->show();
  LongestStall([] {}, [&] { return window->isVisible(); });
  lighting::panel::EffectPreview& preview = *panel.preview();
  // Its timer runs too (the window is shown in lighting mode), so the
  // keys are drawn as while the preview animates; its own few steps in
  // these 10 ms runs count in the figures.
  std::printf("\nthe live preview: one step and the repaint of what changed, CPU per step\n");
  for (int effect : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}) {
    lighting::PreviewInput input;
    input.effect = effect;
    input.mainColour = 0x3060F0;
    input.multicolour = effect % 2 == 0;
    preview.SetInput(input);
    preview.Restart();
    constexpr int kSteps = 200;
    const double before = ThreadCpuMs();
    for (int step = 0; step < kSteps; ++step) {
      preview.Step();
      QCoreApplication::processEvents();
    }
    std::printf("  effect %2d  %6.3f ms\n", effect, (ThreadCpuMs() - before) / kSteps);
  }

  window->Close();
  window.reset();
  settings::InstallLanguageTable(nullptr);
  return 0;
}
