/*
 * One worker thread decodes the queued paths in order while Take waits on the condition variable
 * for the path it needs. A path leaves `pending_` only once its image is stored, so a path that is
 * not pending is either decoded or was never queued.
 */
#include "skin/picture_prefetch.h"

#include <algorithm>

#include "skin/skin_images.h"

namespace skin {

PicturePrefetch::~PicturePrefetch() {
  {
    std::lock_guard lock(mutex_);
    // With the queue empty the worker stops after the decode it is running, and drops that image,
    // so the join waits for at most one decode.
    pending_.clear();
  }
  if (thread_.joinable()) thread_.join();
}

void PicturePrefetch::Start(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  running_ = true;
  pending_ = std::move(paths);
  thread_ = std::thread([this] {
    for (;;) {
      std::string path;
      {
        std::unique_lock lock(mutex_);
        if (pending_.empty()) {
          running_ = false;
          const std::function<void()> then = std::move(then_);
          lock.unlock();
          if (then) then();
          return;
        }
        // The path is copied, not removed: it stays pending while it is decoded, so Take keeps
        // waiting for it.
        path = pending_.front();
      }
      QImage image = TryLoadImage(path);
      {
        std::lock_guard lock(mutex_);
        // Dropped when the prefetch is ending.
        const auto at = std::find(pending_.begin(), pending_.end(), path);
        if (at != pending_.end()) {
          pending_.erase(at);
          images_[path] = std::move(image);
        }
      }
      decoded_.notify_all();
    }
  });
}

bool PicturePrefetch::WhenDecoded(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  if (!running_) return false;
  then_ = std::move(then);
  return true;
}

QImage PicturePrefetch::Take(const std::string& path) {
  {
    std::unique_lock lock(mutex_);
    decoded_.wait(
        lock, [&] { return std::find(pending_.begin(), pending_.end(), path) == pending_.end(); });
    const auto found = images_.find(path);
    if (found != images_.end()) {
      QImage image = std::move(found->second);
      images_.erase(found);
      return image;
    }
  }
  return TryLoadImage(path);
}

}  // namespace skin
