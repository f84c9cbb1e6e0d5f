// Pictures decoded ahead on a thread of their own: each handed out once,
// waited for while still under way, and the window told when all are done.
#include "skin/picture_prefetch.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/sim_process.h"

namespace {

TEST(PicturePrefetchTest, ImagesComeDecodedOnceAndTheEndIsAnnounced) {
  testsupport::TempFolder folder;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    QImage image(300 + i, 200, QImage::Format_RGB32);
    image.fill(QColor(10 * i, 20, 30));
    paths.push_back(folder.path() + "/" + std::to_string(i) + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(paths.back())));
  }
  skin::PicturePrefetch prefetch;
  EXPECT_FALSE(prefetch.WhenDecoded([] {})) << "nothing under way";
  std::atomic<bool> announced = false;
  prefetch.Start(paths);
  // Either still decoding (then told once done) or already finished.
  const bool waiting = prefetch.WhenDecoded([&] { announced = true; });
  // The last one, asked for first, is waited for.
  EXPECT_EQ(prefetch.Take(paths[3]).width(), 303);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(prefetch.Take(paths[static_cast<std::size_t>(i)]).pixel(0, 0),
              QColor(10 * i, 20, 30).rgb());
  if (waiting) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!announced && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(announced);
  }
  // Handed out and forgotten: asked again, decoded again; a missing file
  // is a null image.
  EXPECT_EQ(prefetch.Take(paths[0]).width(), 300);
  EXPECT_TRUE(prefetch.Take(folder.path() + "/missing.png").isNull());
  EXPECT_FALSE(prefetch.WhenDecoded([] {}));
}

}  // namespace
