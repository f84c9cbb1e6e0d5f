// Decoding a window's pictures ahead of its first showing. The main window
// is built when it first opens, on the keyboard's arrival; decoding its
// full-window pictures then would hold up its thread for tens of
// milliseconds. Started when the arrival begins, the decoding runs on a
// thread of its own while the keyboard is read, and the window takes the
// images when it is built.
#pragma once

#include <QImage>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skin {

class PicturePrefetch {
 public:
  PicturePrefetch() = default;
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;
  ~PicturePrefetch();

  // Starts decoding `paths`, from any thread; only the first call counts.
  void Start(std::vector<std::string> paths);
  // The image at `path`: the one decoded ahead (waiting for it when it is
  // still under way), else decoded now; null when it cannot be decoded. An
  // image is handed out once and then forgotten.
  QImage Take(const std::string& path);
  // While decoding is under way: keeps `then` to run (on the decoding
  // thread) once it is done, and returns true. Otherwise returns false and
  // never runs it. So a window can wait for its pictures without blocking.
  bool WhenDecoded(std::function<void()> then);

 private:
  std::mutex mutex_;
  std::condition_variable decoded_;
  bool started_ = false;
  bool running_ = false;
  std::function<void()> then_;
  std::vector<std::string> pending_;  // not decoded yet, in order
  std::map<std::string, QImage> images_;
  std::thread thread_;
};

}  // namespace skin
