// Recording key strokes: what is recorded, swallowed or passed on, and the
// pause before each recorded event, with an injected millisecond tick.
#include "editors/macro_recorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/key_table.h"

namespace {

using editors::MacroRecorder;
using editors::RecordedEvent;

// An ordinary key code used for the presses and releases below.
constexpr model::KeyCode kA = 0x01E;

// The clock lambda reads now and the sink appends to events; both capture this, so the recorder
// always reads and writes this object's fields.
struct Recording {
  // Starts away from zero so that every pause must be measured from Start rather than from zero.
  uint32_t now = 1000;
  std::vector<RecordedEvent> events;
  MacroRecorder recorder{[this] { return now; },
                         [this](const RecordedEvent& event) { events.push_back(event); }};
};

TEST(MacroRecorderTest, PausesAreMeasuredWithTheOptionOnAndFiftyWithItOff) {
  for (const bool measure : {true, false}) {
    Recording r;
    r.recorder.Start(measure);
    r.now += 120;
    EXPECT_TRUE(r.recorder.OnKey(kA, false, false));
    r.now += 300;
    EXPECT_TRUE(r.recorder.OnKey(kA, true, false));
    // With measuring off, every recorded pause is 50 whatever time has passed.
    const uint32_t first = measure ? 120 : 50, second = measure ? 300 : 50;
    EXPECT_EQ(r.events, (std::vector<RecordedEvent>{{kA, false, first}, {kA, true, second}}))
        << "measure " << measure;
  }
}

TEST(MacroRecorderTest, AHeldKeyIsOnePressAndOneRelease) {
  Recording r;
  r.recorder.Start(true);
  EXPECT_TRUE(r.recorder.OnKey(kA, false, false));
  // X11 repeats a held key as release and press pairs, both marked.
  for (int i = 0; i < 20; ++i) {
    r.now += 33;
    EXPECT_TRUE(r.recorder.OnKey(kA, true, true)) << "swallowed";
    EXPECT_TRUE(r.recorder.OnKey(kA, false, true)) << "swallowed";
  }
  r.now += 10;
  r.recorder.OnKey(kA, true, false);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[1].pause, 20u * 33 + 10) << "the whole hold";
}

TEST(MacroRecorderTest, PrintScreenWithoutItsPressGetsOneTwoMillisecondsBefore) {
  Recording r;
  r.recorder.Start(true);
  r.now += 500;
  // A release with no press before it: the recorder puts a press, paused 2, ahead of it, and the
  // release keeps the 500 since Start.
  r.recorder.OnKey(model::kKeyPrintScreen, true, false);
  EXPECT_EQ(r.events, (std::vector<RecordedEvent>{{model::kKeyPrintScreen, false, 2},
                                                  {model::kKeyPrintScreen, true, 500}}));
  // When the press does arrive, nothing is made up.
  r.events.clear();
  r.now += 40;
  r.recorder.OnKey(model::kKeyPrintScreen, false, false);
  r.now += 60;
  r.recorder.OnKey(model::kKeyPrintScreen, true, false);
  EXPECT_EQ(r.events, (std::vector<RecordedEvent>{{model::kKeyPrintScreen, false, 40},
                                                  {model::kKeyPrintScreen, true, 60}}));
}

TEST(MacroRecorderTest, MultimediaAndUnknownKeysReachTheDesktopAndNothingIsKeptWhenIdle) {
  Recording r;
  // false means the key is passed on, as it is whenever the recorder is not started or has been
  // stopped.
  EXPECT_FALSE(r.recorder.OnKey(kA, false, false)) << "not recording";
  r.recorder.Start(true);
  // The first entry of the media table serves as a multimedia key.
  const model::KeyCode volumeUp = model::MediaTable()[0].code;
  EXPECT_FALSE(r.recorder.OnKey(volumeUp, false, false));
  EXPECT_FALSE(r.recorder.OnKey(model::kNoKey, false, false));
  r.recorder.Stop();
  EXPECT_FALSE(r.recorder.OnKey(kA, false, false));
  EXPECT_TRUE(r.events.empty());
}

TEST(MacroRecorderTest, TheTickMayWrap) {
  Recording r;
  // The tick passes its top: 0x10 − 0xFFFFFF00 in unsigned 32-bit arithmetic is 0x100 + 0x10 =
  // 0x110.
  r.now = 0xFFFFFF00u;
  r.recorder.Start(true);
  r.now = 0x10;
  r.recorder.OnKey(kA, false, false);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].pause, 0x110u);
}

}  // namespace
