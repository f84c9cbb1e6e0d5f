// How the simulator is driven: control lines and the command line.
#include "sim/control_command.h"

#include <gtest/gtest.h>

#include "sim/command_line.h"

namespace {

using sim::ControlCommand;
using Kind = ControlCommand::Kind;

// Every field a command does not use is expected to be zero. Surrounding blanks and a carriage
// return are ignored; an event takes a name or a hexadecimal code with or without 0x, so "1810" is
// 0x1810; a status takes a hexadecimal byte and a count; latency is given in milliseconds and
// stored in microseconds, so 0.5 becomes 500.
TEST(sim_control_command, ParsesEveryCommand) {
  struct Case {
    const char* line;
    Kind kind;
    int count;
    uint8_t status;
    uint16_t code;
    int latencyUs;
  };
  const Case cases[] = {
      {"plug", Kind::kPlug, 0, 0, 0, 0},
      {"  unplug \r", Kind::kUnplug, 0, 0, 0, 0},
      {"event bank", Kind::kEvent, 0, 0, 0x02FF, 0},
      {"event lighting", Kind::kEvent, 0, 0, 0x0401, 0},
      {"event activity-on", Kind::kEvent, 0, 0, 0x1811, 0},
      {"event activity-off", Kind::kEvent, 0, 0, 0x1810, 0},
      {"event 0x02ff", Kind::kEvent, 0, 0, 0x02FF, 0},
      {"event 0xABCD", Kind::kEvent, 0, 0, 0xABCD, 0},
      {"event 1810", Kind::kEvent, 0, 0, 0x1810, 0},
      {"drop 3", Kind::kDrop, 3, 0, 0, 0},
      {"wrong 0", Kind::kWrong, 0, 0, 0, 0},
      {"status ff 2", Kind::kErrorStatus, 2, 0xFF, 0, 0},
      {"status fe 1", Kind::kErrorStatus, 1, 0xFE, 0, 0},
      {"latency 1", Kind::kLatency, 0, 0, 0, 1000},
      {"latency 0.5", Kind::kLatency, 0, 0, 0, 500},
      {"latency 0", Kind::kLatency, 0, 0, 0, 0},
      {"unplug-after 7", Kind::kUnplugAfter, 7, 0, 0, 0},
      {"clear-faults", Kind::kClearFaults, 0, 0, 0, 0},
      {"dump", Kind::kDump, 0, 0, 0, 0},
      {"stats", Kind::kStats, 0, 0, 0, 0},
      {"quit", Kind::kQuit, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto command = sim::ParseControlCommand(c.line, &error);
    // A case that fails to parse stops the test here with the parser's error, since the fields
    // below could not be read.
    ASSERT_TRUE(command) << c.line << ": " << error;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->count, c.count) << c.line;
    EXPECT_EQ(command->status, c.status) << c.line;
    EXPECT_EQ(command->code, c.code) << c.line;
    EXPECT_EQ(command->latencyUs, c.latencyUs) << c.line;
  }
}

// Refused lines cover blanks, unknown words, extra or missing arguments, negative,
// trailing-garbage or eleven-digit counts, status 00, event codes over 16 bits or without digits,
// and latencies that are negative, not numbers, nan or 1e9.
TEST(sim_control_command, RefusesMalformedLines) {
  for (const char* line : {"",
                           "   ",
                           "jump",
                           "plug now",
                           "drop",
                           "drop -1",
                           "drop 1x",
                           "drop 99999999999",
                           "status 00 1",
                           "status ff",
                           "status ff -2",
                           "event",
                           "event 0x12345",
                           "event party",
                           "event 0x",
                           "latency",
                           "latency -1",
                           "latency abc",
                           "latency nan",
                           "latency 1e9",
                           "unplug-after",
                           "dump all"}) {
    std::string error;
    EXPECT_FALSE(sim::ParseControlCommand(line, &error)) << "'" << line << "'";
    // Every refusal must also explain itself through the error text.
    EXPECT_NE(error, "") << line;
  }
}

// The inner command is parsed whole into deferred while the number after "after" is its own count:
// here 5 belongs to after and 3 to the status inside it.
TEST(sim_control_command, AfterCarriesTheCommandItDefers) {
  std::string error;
  auto refuse = sim::ParseControlCommand("after 5 status ff 3", &error);
  ASSERT_TRUE(refuse) << error;
  EXPECT_EQ(refuse->kind, Kind::kAfter);
  EXPECT_EQ(refuse->count, 5);
  ASSERT_TRUE(refuse->deferred);
  EXPECT_EQ(refuse->deferred->kind, Kind::kErrorStatus);
  EXPECT_EQ(refuse->deferred->status, 0xFF);
  EXPECT_EQ(refuse->deferred->count, 3);

  struct Case {
    const char* line;
    int count;
    Kind deferred;
  };
  const Case cases[] = {
      {"after 1 unplug", 1, Kind::kUnplug},
      {"after 3\tdrop 1 ", 3, Kind::kDrop},
      {"after 4 wrong 1", 4, Kind::kWrong},
      {"after 2 latency 50", 2, Kind::kLatency},
      {"after 6 unplug-after 2", 6, Kind::kUnplugAfter},
      {"after 7 event bank", 7, Kind::kEvent},
      {"after 9 clear-faults", 9, Kind::kClearFaults},
  };
  for (const auto& c : cases) {
    auto command = sim::ParseControlCommand(c.line, &error);
    ASSERT_TRUE(command) << c.line << ": " << error;
    EXPECT_EQ(command->kind, Kind::kAfter) << c.line;
    EXPECT_EQ(command->count, c.count) << c.line;
    ASSERT_TRUE(command->deferred) << c.line;
    EXPECT_EQ(command->deferred->kind, c.deferred) << c.line;
  }
}

// Everything after the word, trimmed of outer blanks and the carriage return, is the path, so
// inner spaces survive.
TEST(sim_control_command, LoadTakesTheRestOfTheLineAsItsPath) {
  std::string error;
  auto load = sim::ParseControlCommand(" load /tmp/a b.state \r", &error);
  ASSERT_TRUE(load) << error;
  EXPECT_EQ(load->kind, Kind::kLoad);
  EXPECT_EQ(load->path, "/tmp/a b.state");
}

// After needs a positive count and a valid command to defer; plug, quit, dump, stats, config, load
// and a nested after are refused as deferred commands, and load with no path is refused on its
// own.
TEST(sim_control_command, RefusesBadAfterAndLoad) {
  for (const char* line :
       {"after", "after 2", "after 0 drop 1", "after -1 drop 1", "after x drop 1", "after 2 drop",
        "after 2 jump", "after 2 plug", "after 2 quit", "after 2 dump", "after 2 stats",
        "after 2 config", "after 2 load /x", "after 2 after 1 drop 1", "load"}) {
    std::string error;
    EXPECT_FALSE(sim::ParseControlCommand(line, &error)) << "'" << line << "'";
    EXPECT_NE(error, "") << line;
  }
}

// These arguments select serve mode; firmware is read as hexadecimal with 0x, effects as a comma
// list, and each given option becomes an override.
TEST(sim_command_line, ServeOptionsAndOverrides) {
  std::string error;
  auto line = sim::ParseCommandLine(
      {"--dir", "/d", "--state", "/s", "--name", "kb", "--firmware", "0x0107", "--macro-units",
       "64", "--effects", "3,1,2", "--trace", "/t", "--control", "/c"},
      &error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->mode, sim::CommandLine::Mode::kServe);
  EXPECT_EQ(line->name, "kb");
  EXPECT_EQ(line->overrides.firmware, 0x0107);
  EXPECT_EQ(line->overrides.macroUnits, 64);
  EXPECT_EQ(line->overrides.effects, (std::vector<uint8_t>{3, 1, 2}));
  EXPECT_EQ(line->tracePath, "/t");
  EXPECT_EQ(line->controlPath, "/c");

  // With neither firmware, macro units nor effects given, Any reports no override.
  auto plain = sim::ParseCommandLine({"--dir", "/d", "--state", "/s"}, &error);
  ASSERT_TRUE(plain) << error;
  EXPECT_FALSE(plain->overrides.Any());
}

// Both --dir and --state must be given with values; macro units 0 and 256, firmware 0x10000, an
// empty, 0 or 256 effect, a name starting with a dot or holding a slash, and an unknown option are
// refused, as are --dump and --send given this way.
TEST(sim_command_line, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--dir", "/d"},
      {"--dir", "/d", "--state"},
      {"--dir", "/d", "--state", "/s", "--macro-units", "0"},
      {"--dir", "/d", "--state", "/s", "--macro-units", "256"},
      {"--dir", "/d", "--state", "/s", "--firmware", "0x10000"},
      {"--dir", "/d", "--state", "/s", "--effects", "1,,2"},
      {"--dir", "/d", "--state", "/s", "--effects", "0"},
      {"--dir", "/d", "--state", "/s", "--effects", "1,256"},
      {"--dir", "/d", "--state", "/s", "--name", ".hidden"},
      {"--dir", "/d", "--state", "/s", "--name", "a/b"},
      {"--dir", "/d", "--state", "/s", "--colour", "red"},
      {"--dump"},
      {"--send", "stats"},
  };
  for (const auto& arguments : cases) {
    std::string error;
    EXPECT_FALSE(sim::ParseCommandLine(arguments, &error)) << testing::PrintToString(arguments);
    EXPECT_NE(error, "");
  }
  // A list of 33 effects, 1 through 33, is refused as well.
  std::string error;
  auto effects = std::vector<std::string>{"--dir", "/d", "--state", "/s", "--effects"};
  std::string many;
  for (int i = 1; i <= 33; ++i) many += (i > 1 ? "," : "") + std::to_string(i);
  effects.push_back(many);
  EXPECT_FALSE(sim::ParseCommandLine(effects, &error));
}

}  // namespace
