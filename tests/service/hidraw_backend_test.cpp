// The hidraw backend against a made-up system (fake_hidraw_system.h):
// discovery and hot-plug through udev, permissions, report descriptors,
// transfers and a keyboard that goes in the middle of one. Most tests turn
// the library thread's loop by hand, with the fake's clock; the last runs
// the real library thread.
#include "service/hidraw_backend.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "service/corvial_abi.h"
#include "service/service_core.h"
#include "tests/service/fake_hidraw_system.h"
#include "tests/service/hid_descriptor_samples.h"

namespace hidrawtest {
namespace {

using corvial::DeviceInfo;
using corvial::HidrawBackend;
using corvial::kHidrawAccessRetryInterval;
using corvial::kHidrawAccessRetryPeriod;
using corvial::kHidrawRecheckDelay;
using corvial::kHidrawSettleTime;
using namespace std::chrono_literals;

using Usage = std::pair<uint16_t, uint16_t>;
// The (usage page, usage) pairs in the order a full keyboard's interfaces must be listed:
// configuration, consumer, indicator. Keyboard() plugs them in this order, and the scrambled
// keyboard must be sorted into it.
const std::vector<Usage> kAllThree = {{0xFF1C, 0x0092}, {0x000C, 0x0001}, {0x0008, 0x0089}};

// The keyboard as it comes: configuration, consumer and indicator nodes
// hidraw<first>, hidraw<first + 1>, hidraw<first + 2>.
FakeUsbKeyboard Keyboard(const std::string& port, const std::string& serial, int first = 0) {
  // Vendor and product keep the FakeUsbKeyboard defaults, 0x0C45 and 0x5004, which the listing
  // tests expect; Keyboard("1-3", "", 3) plugs nodes hidraw3, hidraw4 and hidraw5.
  FakeUsbKeyboard keyboard;
  keyboard.port = port;
  keyboard.serial = serial;
  keyboard.interfaces = {{"hidraw" + std::to_string(first), kConfigDescriptor},
                         {"hidraw" + std::to_string(first + 1), kConsumerDescriptor},
                         {"hidraw" + std::to_string(first + 2), kIndicatorDescriptor}};
  return keyboard;
}

std::vector<Usage> Usages(const DeviceInfo& device) {
  // Keeps listing order, so a device's whole interface list compares against kAllThree in a single
  // EXPECT.
  std::vector<Usage> usages;
  for (const auto& interface : device.interfaces) {
    usages.emplace_back(interface.usagePage, interface.usage);
  }
  return usages;
}

// A 64-byte configuration report.
Bytes Request(uint8_t seed, uint8_t reportId = 4) {
  Bytes report(64);
  // Byte i is seed + i, wrapping at 256, and byte 0 is then overwritten with the report id;
  // Request(1) is {4, 2, 3, ..., 64}. Different seeds therefore give reports that compare unequal.
  for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<uint8_t>(seed + i);
  report[0] = reportId;
  return report;
}

// One InputReport call as recorded; the defaulted == lets a whole vector of them be compared at
// once.
struct Report {
  uint64_t id;
  std::size_t index;
  Bytes bytes;
  bool operator==(const Report&) const = default;
};

// The backend, its fake system, and what it reported.
class Rig : public corvial::BackendEvents {
 public:
  // The tests read `devices` right after Start and count no change for it, so the startup listing
  // arrives through this argument rather than through DevicesChanged.
  bool Start() { return backend.Start(devices); }

  // One turn of the library thread's loop, without waiting. Returns the
  // poll time-out the backend asked for.
  int Turn() {
    std::vector<pollfd> fds;
    // Returns the poll time-out in milliseconds, or -1 when nothing is timed; the tests compare
    // this value against the backend's interval constants.
    const int timeout = backend.CollectPollFds(fds);
    ::poll(fds.data(), fds.size(), 0);
    // The zero time-out only picks up what is ready now, and the fake clock decides which timers
    // are due, so a turn never blocks.
    backend.HandleReady(fds, *this);
    return timeout;
  }
  // The time-out the backend would poll with now.
  int Timeout() {
    std::vector<pollfd> fds;
    return backend.CollectPollFds(fds);
  }
  // Lets `total` pass in steps, a turn after each.
  void Pass(std::chrono::milliseconds total, std::chrono::milliseconds step = 50ms) {
    // The clock moves before each turn. With 50 ms steps, Pass(120ms) turns three times and moves
    // the clock 150 ms in all, so the last turn always lands at or past `total`.
    for (auto passed = 0ms; passed < total; passed += step) {
      system->Advance(step);
      Turn();
    }
  }
  std::size_t Send(std::size_t index, const Bytes& bytes, std::size_t reportSize) {
    // Always addresses the first listed device; devices.at throws if nothing is listed.
    return backend.Send(devices.at(0).id, index, bytes.data(), bytes.size(), reportSize);
  }

  // Each call replaces the whole list, and the counter lets the tests require exactly one change
  // per arrival, departure or relisting.
  void DevicesChanged(std::vector<DeviceInfo> list) override {
    devices = list;
    ++changes;
  }
  void InputReport(uint64_t id, std::size_t index, const unsigned char* data,
                   std::size_t length) override {
    // The bytes are copied into the record so they can be compared after the callback has
    // returned.
    reports.push_back({id, index, Bytes(data, data + length)});
  }

  // Declared before `backend` because members are initialized in declaration order and the
  // backend's initializer takes this pointer; both share the one fake that the test drives.
  std::shared_ptr<FakeHidrawSystem> system = std::make_shared<FakeHidrawSystem>();
  HidrawBackend backend{system};
  std::vector<DeviceInfo> devices;
  int changes = 0;
  std::vector<Report> reports;
};

TEST(service_hidraw_backend, ListsEachKeyboardOnceWithItsInterfacesInTheProgramsOrder) {
  Rig rig;
  // Nodes in another order, and a boot keyboard node the library leaves alone.
  FakeUsbKeyboard scrambled;
  scrambled.port = "1-4";
  scrambled.interfaces = {{"hidraw0", kIndicatorDescriptor},
                          {"hidraw1", kBootKeyboardDescriptor},
                          {"hidraw2", kConsumerDescriptor},
                          {"hidraw3", kConfigDescriptor}};
  rig.system->Plug(scrambled);
  // The serial " KB 0001/x\n" must become the name "serial:KB_0001_x": trimmed at both ends, with
  // the inner space and the slash turned into underscores.
  rig.system->Plug(Keyboard("1-2", " KB 0001/x\n", 4));
  // After trimming this serial equals the previous one, so the second keyboard must be told apart
  // by its port: "serial:KB_0001_x@1-6".
  rig.system->Plug(Keyboard("1-6", "KB 0001/x", 7));  // the same serial again
  FakeUsbKeyboard usbIds = Keyboard("1-5", "", 10);
  usbIds.hidIdProperty = false;
  // Without HID_ID the ids must come from the USB device, and with no serial the keyboard is named
  // by its port, "usb:1-5".
  rig.system->Plug(usbIds);
  FakeUsbKeyboard other = Keyboard("1-3", "", 13);
  other.vendor = 0x046D;
  // With a different vendor this keyboard is not listed, and its first node is never even opened.
  rig.system->Plug(other);

  ASSERT_TRUE(rig.Start());
  ASSERT_EQ(rig.devices.size(), 4u);
  // The expected order is ascending by name, whatever order the keyboards were plugged in.
  const char* names[] = {"serial:KB_0001_x", "serial:KB_0001_x@1-6", "usb:1-4", "usb:1-5"};
  for (std::size_t i = 0; i < 4; ++i) {
    const DeviceInfo& device = rig.devices[i];
    EXPECT_EQ(device.name, names[i]);
    EXPECT_EQ(device.vendor, 0x0C45);
    EXPECT_EQ(device.product, 0x5004);
    EXPECT_EQ(Usages(device), kAllThree) << device.name;
    EXPECT_NE(device.id, 0u);
    // Ids must be nonzero and pairwise distinct.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(device.id, rig.devices[j].id);
  }
  EXPECT_EQ(rig.system->Opens("hidraw1"), 0);   // boot keyboard
  EXPECT_EQ(rig.system->Opens("hidraw13"), 0);  // another maker's device

  // Nothing timed while nothing happens: the wake-up, the monitor and the
  // twelve nodes are all it waits on.
  std::vector<pollfd> fds;
  EXPECT_EQ(rig.backend.CollectPollFds(fds), -1);
  // The four listed keyboards contribute three program nodes each; the boot node and the other
  // maker's three nodes add nothing.
  EXPECT_EQ(fds.size(), 14u);
}

TEST(service_hidraw_backend, PlugAndUnplugAreOneArrivalAndOneDepartureEach) {
  Rig rig;
  ASSERT_TRUE(rig.Start());
  EXPECT_TRUE(rig.devices.empty());

  rig.system->Plug(Keyboard("1-2", ""));
  rig.Turn();
  ASSERT_EQ(rig.changes, 1);
  ASSERT_EQ(rig.devices.size(), 1u);
  const DeviceInfo first = rig.devices[0];
  EXPECT_EQ(Usages(first), kAllThree);

  rig.system->Unplug("1-2");
  // Two turns are allowed for the departure to be noticed, and exactly one change is expected
  // across both.
  rig.Turn();
  rig.Turn();
  EXPECT_EQ(rig.changes, 2);
  EXPECT_TRUE(rig.devices.empty());
  // A departure starts a timed look again; once its full delay has passed with nothing plugged, no
  // change may appear.
  rig.Pass(kHidrawRecheckDelay);  // the look again finds nothing
  EXPECT_EQ(rig.changes, 2);

  rig.system->Plug(Keyboard("1-2", ""));
  rig.Turn();
  EXPECT_EQ(rig.changes, 3);
  ASSERT_EQ(rig.devices.size(), 1u);
  EXPECT_EQ(rig.devices[0].name, first.name);
  // The same port with no serial gives the same name, but each attachment gets a fresh id, so an
  // id from before the unplug names a different attachment.
  EXPECT_NE(rig.devices[0].id, first.id);
  // After a plain re-plug nothing is left timed.
  EXPECT_EQ(rig.Timeout(), -1);
}

TEST(service_hidraw_backend, AKeyboardIsListedWhenWholeOrSettled) {
  Rig rig;
  ASSERT_TRUE(rig.Start());

  // A node udev hasn't finished with waits for its event.
  FakeUsbKeyboard keyboard = Keyboard("1-2", "");
  // The node exists in the tree but is not yet initialized, so the keyboard stays unlisted until
  // an "add" for hidraw0 marks it initialized.
  keyboard.interfaces[0].initialized = false;
  rig.system->Plug(keyboard);
  rig.Turn();
  EXPECT_EQ(rig.changes, 0);
  rig.system->Announce("add", "hidraw0");
  rig.Turn();
  ASSERT_EQ(rig.changes, 1);
  EXPECT_EQ(Usages(rig.devices.at(0)), kAllThree);

  // A keyboard showing only some of its interfaces is listed once none has
  // come for a while, and listed anew, under a fresh id, when one comes late.
  FakeUsbKeyboard partial = Keyboard("1-3", "", 3);
  const FakeInterface late = partial.interfaces[2];
  partial.interfaces.pop_back();
  rig.system->Plug(partial);
  rig.Turn();
  EXPECT_EQ(rig.changes, 1);
  // With the indicator interface missing, the backend waits for more by asking for a time-out of
  // exactly kHidrawSettleTime.
  EXPECT_EQ(rig.Timeout(), kHidrawSettleTime.count());
  // One millisecond short of the settle time nothing is listed; the listing appears exactly at it.
  rig.system->Advance(kHidrawSettleTime - 1ms);
  rig.Turn();
  EXPECT_EQ(rig.changes, 1);
  rig.system->Advance(1ms);
  rig.Turn();
  ASSERT_EQ(rig.changes, 2);
  ASSERT_EQ(rig.devices.size(), 2u);
  const DeviceInfo settled = rig.devices[1];
  EXPECT_EQ(Usages(settled), (std::vector<Usage>{kAllThree[0], kAllThree[1]}));

  // The late interface relists the keyboard as one change, under the same name but a new id.
  rig.system->AddInterface("1-3", late);
  rig.Turn();
  ASSERT_EQ(rig.changes, 3);
  EXPECT_EQ(rig.devices.at(1).name, settled.name);
  EXPECT_NE(rig.devices.at(1).id, settled.id);
  EXPECT_EQ(Usages(rig.devices.at(1)), kAllThree);
}

TEST(service_hidraw_backend, EventsLostByTheMonitorAreMadeUpByLookingAgain) {
  Rig rig;
  ASSERT_TRUE(rig.Start());
  // With announce false the monitor hears nothing; the reported loss alone must prompt a full
  // look, and that look finds the keyboard.
  rig.system->Plug(Keyboard("1-2", ""), false);
  rig.system->LoseEvents();
  rig.Turn();
  ASSERT_EQ(rig.devices.size(), 1u);
  EXPECT_EQ(Usages(rig.devices[0]), kAllThree);

  // A monitor that keeps failing is given up for a timed look.
  rig.system->LoseEvents(8);
  for (int i = 0; i < 8; ++i) rig.Turn();
  EXPECT_EQ(rig.Timeout(), corvial::kHidrawRescanInterval.count());
  // This keyboard is never announced, so only the timed look can find it.
  rig.system->Plug(Keyboard("1-3", "", 3), false);
  rig.Pass(corvial::kHidrawRescanInterval);
  EXPECT_EQ(rig.devices.size(), 2u);
}

TEST(service_hidraw_backend, AnInterfaceRefusedForLackOfPermissionIsTriedForTwoSeconds) {
  struct Case {
    const char* what;
    int refusals;
    std::vector<Usage> usages;
    std::vector<std::string> refused;
  };
  // Two refusals are followed by a successful third open, making three opens. A thousand refusals
  // outlast the retry period, so hidraw0 is given up and reported by its /dev path, and the
  // keyboard is listed without the configuration interface.
  const Case cases[] = {
      {"refused twice, then opened", 2, kAllThree, {}},
      {"refused throughout", 1000, {kAllThree[1], kAllThree[2]}, {"/dev/hidraw0"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.Start());
    rig.system->RefuseOpens("hidraw0", c.refusals);
    rig.system->Plug(Keyboard("1-2", ""));
    rig.Turn();
    // Not listed while the node may still open; the retry is timed by the
    // poll, not slept.
    EXPECT_EQ(rig.changes, 0) << c.what;
    EXPECT_EQ(rig.Timeout(), kHidrawAccessRetryInterval.count()) << c.what;

    rig.Pass(kHidrawAccessRetryPeriod + 500ms);
    ASSERT_EQ(rig.devices.size(), 1u) << c.what;
    EXPECT_EQ(rig.changes, 1) << c.what;
    EXPECT_EQ(Usages(rig.devices[0]), c.usages) << c.what;
    EXPECT_EQ(rig.backend.RefusedNodes(), c.refused) << c.what;
    EXPECT_EQ(rig.Timeout(), -1) << c.what;  // given up: no more tries
    if (c.refusals == 2) {
      EXPECT_EQ(rig.system->Opens("hidraw0"), 3) << c.what;
    }

    // Unplugging the keyboard clears its entries from RefusedNodes.
    rig.system->Unplug("1-2");
    rig.Turn();
    EXPECT_TRUE(rig.backend.RefusedNodes().empty()) << c.what;
  }
}

TEST(service_hidraw_backend, AnInterfaceWithAnUnusableDescriptorIsNeverOpened) {
  Bytes hostile = kIndicatorDescriptor;
  // Offset 6 is just after Collection (Application), so the oversized count item lands inside the
  // collection, ahead of the Report ID item.
  hostile.insert(hostile.begin() + 6, {0x97, 0xFF, 0xFF, 0xFF, 0xFF});  // Report Count 2^32-1
  struct Case {
    const char* what;
    FakeInterface led;
  };
  // Only the indicator node changes from case to case; the other two interfaces are still listed.
  // Because hidraw2 is never opened, the descriptor read from sysfs must decide before any open.
  // Truncation drops the last three bytes, End Collection among them, and "another usage" is a
  // valid boot keyboard descriptor.
  const Case cases[] = {
      {"truncated",
       {"hidraw2", Bytes(kIndicatorDescriptor.begin(), kIndicatorDescriptor.end() - 3)}},
      {"hostile count", {"hidraw2", hostile}},
      {"unreadable", {"hidraw2", {}, false}},
      {"another usage", {"hidraw2", kBootKeyboardDescriptor}},
  };
  for (const Case& c : cases) {
    Rig rig;
    FakeUsbKeyboard keyboard = Keyboard("1-2", "");
    keyboard.interfaces[2] = c.led;
    rig.system->Plug(keyboard);
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(rig.devices.size(), 1u) << c.what;
    EXPECT_EQ(Usages(rig.devices[0]), (std::vector<Usage>{kAllThree[0], kAllThree[1]})) << c.what;
    EXPECT_EQ(rig.system->Opens("hidraw2"), 0) << c.what;
  }
}

TEST(service_hidraw_backend, OutputReportsCarryTheReportIdAsHidrawTakesIt) {
  struct Case {
    const char* what;
    std::size_t interface;
    Bytes bytes;
    std::size_t reportSize;
    std::size_t sent;
    std::vector<Bytes> written;  // on the interface's node
  };
  Bytes two = Request(0x10);
  const Bytes second = Request(0x20);
  two.insert(two.end(), second.begin(), second.end());
  // reportSize splits the bytes into writes, so 128 bytes become two 64-byte writes. An undeclared
  // id 7 sends nothing. On the consumer interface, which has no report ids, a leading zero is
  // written before the two bytes, yet the call returns 2, the caller's length. Interface 3 does
  // not exist.
  const Case cases[] = {
      {"configuration report as given", 0, Request(1), 64, 64, {Request(1)}},
      {"two reports in order", 0, two, 64, 128, {Request(0x10), second}},
      {"short indicator report", 2, {0x05, 0x01}, 2, 2, {{0x05, 0x01}}},
      {"report id the interface doesn't declare", 0, Request(1, 7), 64, 0, {}},
      {"no report ids: hidraw's leading zero", 1, {0x12, 0x34}, 2, 2, {{0x00, 0x12, 0x34}}},
      {"no such interface", 3, Request(1), 64, 0, {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system->Plug(Keyboard("1-2", ""));
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.Send(c.interface, c.bytes, c.reportSize), c.sent) << c.what;
    // Interfaces 0 to 2 are the only ones with a node to inspect.
    if (c.interface < 3) {
      EXPECT_EQ(rig.system->Written("hidraw" + std::to_string(c.interface)), c.written) << c.what;
    }
  }
  Rig rig;
  rig.system->Plug(Keyboard("1-2", ""));
  ASSERT_TRUE(rig.Start());
  const Bytes report = Request(1);
  // An id that no listed device has sends nothing.
  EXPECT_EQ(rig.backend.Send(rig.devices[0].id + 1, 0, report.data(), 64, 64), 0u);
}

TEST(service_hidraw_backend, InputReportsArriveAsTheNodeDeliversThem) {
  Rig rig;
  rig.system->Plug(Keyboard("1-2", ""));
  ASSERT_TRUE(rig.Start());
  const uint64_t id = rig.devices.at(0).id;
  rig.system->Input("hidraw0", Request(0x40));
  rig.system->Input("hidraw1", {0xFF, 0x02});
  rig.Turn();
  // Each report carries the index of its interface in listing order, and the consumer report
  // arrives as the node gave it, without any added id byte.
  EXPECT_EQ(rig.reports, (std::vector<Report>{{id, 0, Request(0x40)}, {id, 1, {0xFF, 0x02}}}));
}

TEST(service_hidraw_backend, FeatureReportsGoThroughTheIoctlsWithTheirReportId) {
  Rig rig;
  rig.system->Plug(Keyboard("1-2", ""));
  ASSERT_TRUE(rig.Start());
  const uint64_t id = rig.devices.at(0).id;
  rig.system->SetFeatureReply("hidraw0", {0x04, 0x09, 0x08});
  rig.system->SetFeatureReply("hidraw1", {0x00, 0x07});

  unsigned char buffer[65] = {0x04};
  // The return is the reply's length, 3, not the buffer's size, while the ioctl is handed the full
  // buffer size.
  EXPECT_EQ(rig.backend.GetFeature(id, 0, buffer, sizeof buffer), 3);
  EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x04, 0x09, 0x08}));
  buffer[0] = 0x77;  // an interface without ids is asked for report 0
  EXPECT_EQ(rig.backend.GetFeature(id, 1, buffer, sizeof buffer), 2);
  buffer[0] = 0x09;  // an id the interface doesn't declare never reaches it
  EXPECT_EQ(rig.backend.GetFeature(id, 0, buffer, sizeof buffer), -1);

  const Bytes led = {0x05, 0x01, 0x02};
  // A set on the indicator interface with its declared id 5 returns the full length. Id 6 is
  // refused, and on the consumer interface, which declares no ids, a nonzero first byte is refused
  // too.
  EXPECT_EQ(rig.backend.SetFeature(id, 2, led.data(), led.size()), 3);
  const Bytes wrongId = {0x06, 0x01};
  EXPECT_EQ(rig.backend.SetFeature(id, 2, wrongId.data(), wrongId.size()), -1);
  const Bytes unnumbered = {0x01, 0x01};
  EXPECT_EQ(rig.backend.SetFeature(id, 1, unnumbered.data(), unnumbered.size()), -1);

  // Only the accepted calls reached the ioctls: one get on each of hidraw0 and hidraw1, with the
  // consumer's id replaced by 0, and one set on hidraw2.
  const auto config = rig.system->FeatureRequests("hidraw0");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_TRUE(config[0].get);
  EXPECT_EQ(config[0].size, sizeof buffer);
  EXPECT_EQ(config[0].bytes, Bytes{0x04});
  const auto consumer = rig.system->FeatureRequests("hidraw1");
  ASSERT_EQ(consumer.size(), 1u);
  EXPECT_EQ(consumer[0].bytes, Bytes{0x00});
  const auto indicator = rig.system->FeatureRequests("hidraw2");
  ASSERT_EQ(indicator.size(), 1u);
  EXPECT_FALSE(indicator[0].get);
  EXPECT_EQ(indicator[0].bytes, led);
}

TEST(service_hidraw_backend, InputLeftFromEarlierRequestsIsDroppedBeforeTheNextRequest) {
  Rig rig;
  rig.system->Plug(Keyboard("1-2", ""));
  ASSERT_TRUE(rig.Start());
  const uint64_t id = rig.devices.at(0).id;

  // Replies nobody read yet, and a key event on the consumer interface.
  rig.system->Input("hidraw0", Request(0x51));
  rig.system->Input("hidraw0", Request(0x52));
  rig.system->Input("hidraw1", {0xFF, 0x02});
  // A send on the configuration interface first drops that node's queued input, so stale replies
  // are never delivered; the consumer node's queue is left alone, and its key event still arrives.
  EXPECT_EQ(rig.Send(0, Request(0x60), 64), 64u);
  EXPECT_EQ(rig.system->QueuedInput("hidraw0"), 0u);
  rig.system->Input("hidraw0", Request(0x61));  // the reply
  rig.Turn();
  EXPECT_EQ(rig.reports, (std::vector<Report>{{id, 0, Request(0x61)}, {id, 1, {0xFF, 0x02}}}));

  // Reports to the other interfaces leave the configuration input alone.
  rig.reports.clear();
  rig.system->Input("hidraw0", Request(0x70));
  // A send to the indicator interface must not drain the configuration node.
  EXPECT_EQ(rig.Send(2, {0x05, 0x01}, 2), 2u);
  rig.Turn();
  EXPECT_EQ(rig.reports, (std::vector<Report>{{id, 0, Request(0x70)}}));
}

TEST(service_hidraw_backend, AKeyboardLostInTheMiddleOfABlockFailsTheCallAndDeparts) {
  struct Case {
    const char* what;
    int error;
    bool unplugged;
  };
  const Case cases[] = {
      {"unplugged", ENODEV, true},
      {"I/O error, device still there", EIO, false},
      {"stalled, device still there", EPIPE, false},
  };
  Bytes block;
  // Seven 64-byte reports, 448 bytes in all, seeded 0x00 to 0x60.
  for (uint8_t i = 0; i < 7; ++i) {
    const Bytes report = Request(static_cast<uint8_t>(0x10 * i));
    block.insert(block.end(), report.begin(), report.end());
  }
  for (const Case& c : cases) {
    Rig rig;
    rig.system->Plug(Keyboard("1-2", ""));
    ASSERT_TRUE(rig.Start());
    const DeviceInfo before = rig.devices.at(0);
    // The first three writes succeed and the fourth fails; Send must return only the 192 bytes
    // that went through and must not try the last four reports.
    rig.system->FailWrite("hidraw0", 3, c.error, c.unplugged);

    EXPECT_EQ(rig.Send(0, block, 64), 3u * 64) << c.what;
    EXPECT_EQ(rig.system->Written("hidraw0").size(), 3u) << c.what;
    // In all three cases the failed write makes the keyboard depart on the next turn, even when it
    // is still present, and its old id then sends nothing.
    rig.Turn();
    EXPECT_EQ(rig.changes, 1) << c.what;
    EXPECT_TRUE(rig.devices.empty()) << c.what;
    EXPECT_EQ(rig.backend.Send(before.id, 0, block.data(), 64, 64), 0u) << c.what;

    // A keyboard that is still there comes back as a new attachment.
    rig.Pass(kHidrawRecheckDelay);
    EXPECT_EQ(rig.changes, c.unplugged ? 1 : 2) << c.what;
    if (!c.unplugged) {
      ASSERT_EQ(rig.devices.size(), 1u) << c.what;
      EXPECT_EQ(rig.devices[0].name, before.name) << c.what;
      EXPECT_NE(rig.devices[0].id, before.id) << c.what;
    }
  }
}

// The real library thread reads the configuration node while other threads,
// and a callback on the library thread itself, send requests that drain it.
struct Traffic {
  std::shared_ptr<corvial::ServiceCore> core;
  DeviceUnit unit{};
  std::atomic<int> delivered{0};
  std::atomic<int> outOfOrder{0};
  std::atomic<int> lastSequence{-1};
  std::atomic<int> sentFromCallback{0};
};
// Reached only through this global, because the callback is a plain function with no user pointer;
// it is set before Start and cleared after Stop.
Traffic* gTraffic = nullptr;

int TrafficCallback(const DeviceEvent* event) {
  if (corvial::EventKind(*event) != kDeviceEventInputReport) return 1;
  const unsigned char* record = corvial::EventRequestRecord(*event);
  const unsigned char* bytes = corvial::RecordBytes(record);
  // The sequence number sits little-endian in bytes 1 and 2, as the feeder writes it. exchange
  // records it, and any sequence not greater than the previous one counts as out of order.
  const int sequence = bytes[1] | (bytes[2] << 8);
  if (sequence <= gTraffic->lastSequence.exchange(sequence)) ++gTraffic->outOfOrder;
  ++gTraffic->delivered;
  // Every sixteenth delivered report sends a request from inside the callback, so a drain also
  // runs on the library thread while that thread is reading.
  if (sequence % 16 == 0) {
    const Bytes request = Request(0x33);
    if (gTraffic->core->Write(gTraffic->unit, request.data(), 64, 64) == 64) {
      ++gTraffic->sentFromCallback;
    }
  }
  return 1;
}

TEST(service_hidraw_backend, DrainsAndTheLibraryThreadsReadsNeverCollide) {
  auto system = std::make_shared<FakeHidrawSystem>();
  system->Plug(Keyboard("1-2", ""));
  std::vector<std::unique_ptr<corvial::DeviceBackend>> backends;
  backends.push_back(std::make_unique<HidrawBackend>(system));
  Traffic traffic;
  traffic.core = std::make_shared<corvial::ServiceCore>(std::move(backends));
  // Selects the configuration interface, hidraw0, by vendor, product, usage page and usage.
  traffic.unit = corvial::MakeUnit(0x0C45, 0x5004, 0xFF1C, 0x0092);
  gTraffic = &traffic;
  ASSERT_TRUE(traffic.core->Start());
  ASSERT_NE(traffic.core->AddStandingRead(traffic.unit, &TrafficCallback, 1), 0u);

  constexpr int kReports = 3000;
  std::atomic<bool> fed{false};
  // Queues 3000 numbered reports and pauses 20 µs after every eighth, so the queueing interleaves
  // with the writes below.
  std::thread feeder([&] {
    for (int i = 0; i < kReports; ++i) {
      Bytes report = Request(0);
      report[1] = static_cast<uint8_t>(i);
      report[2] = static_cast<uint8_t>(i >> 8);
      system->Input("hidraw0", report);
      if (i % 8 == 0) std::this_thread::sleep_for(20us);
    }
    fed = true;
  });
  // Requests all the while the reports come in.
  int sent = 0;
  int refused = 0;
  // Each write drains queued configuration input, and reports dropped by a drain are never
  // delivered; that is why the test later bounds `delivered` by kReports instead of requiring
  // equality.
  while (!fed) {
    const Bytes request = Request(static_cast<uint8_t>(sent));
    if (traffic.core->Write(traffic.unit, request.data(), 64, 64) == 64) {
      ++sent;
    } else {
      ++refused;
    }
    std::this_thread::sleep_for(20us);
  }
  feeder.join();
  // Waits up to 1000 × 10 ms for the library thread to read what is left before stopping the core.
  for (int i = 0; i < 1000 && system->QueuedInput("hidraw0") > 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  traffic.core->Stop(std::nullopt);
  gTraffic = nullptr;

  EXPECT_EQ(refused, 0);
  EXPECT_EQ(system->QueuedInput("hidraw0"), 0u);
  // Each report was read once, by the library thread (delivered, in order)
  // or by a drain (dropped).
  EXPECT_EQ(system->ReportsRead("hidraw0"), kReports);
  EXPECT_LE(traffic.delivered.load(), kReports);
  EXPECT_EQ(traffic.outOfOrder.load(), 0);
  EXPECT_EQ(system->Written("hidraw0").size(),
            static_cast<std::size_t>(sent + traffic.sentFromCallback.load()));
}

}  // namespace
}  // namespace hidrawtest
