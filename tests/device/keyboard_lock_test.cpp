// One program at a time on the keyboard: the lock file's flock keeps holders
// apart (two locks on one file stand for two programs), whichever user runs
// them; the holder is named; the thread that holds it may take it again; and
// every program finds the same file.
#include "device/keyboard_lock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "device/keyboard_lock_place.h"
#include "device/lock_holder.h"
#include "tests/support/sim_process.h"

namespace {

using Result = device::KeyboardLock::Result;
using std::chrono::milliseconds;

class KeyboardLockTest : public ::testing::Test {
 protected:
  // Each test has its own temporary folder, so no two tests share a lock file.
  std::string Path() const { return folder.path() + "/keyboard.lock"; }
  testsupport::TempFolder folder;
};

TEST_F(KeyboardLockTest, ASecondHolderWaitsItsLimitAndLearnsWhoHoldsIt) {
  // first gives up at once and second waits up to 60 ms; both open the same path within one
  // process.
  device::KeyboardLock first(Path(), milliseconds(0));
  device::KeyboardLock second(Path(), milliseconds(60));
  ASSERT_EQ(first.Acquire(), Result::kHeld);
  ASSERT_EQ(first.Acquire(), Result::kHeld) << "again, by the thread that holds it";
  // The hold is counted: two Acquires need two Releases before another holder gets in.
  first.Release();
  EXPECT_EQ(second.Acquire(), Result::kBusy) << "still held once";
  // The holder description names this process, which holds the lock through first.
  EXPECT_NE(second.Holder().find("process " + std::to_string(getpid())), std::string::npos)
      << second.Holder();
  first.Release();
  EXPECT_EQ(second.Acquire(), Result::kHeld);
  // The roles swap: first cannot take what second now holds.
  EXPECT_EQ(first.Acquire(), Result::kBusy);
  second.Release();
}

TEST_F(KeyboardLockTest, AWaiterTakesTheLockOnceItIsFreeAndCanBeCancelled) {
  device::KeyboardLock first(Path());
  // second waits up to ten seconds, so an earlier result comes from the callback or a release.
  device::KeyboardLock second(Path(), std::chrono::seconds(10));
  ASSERT_EQ(first.Acquire(), Result::kHeld);
  std::atomic<bool> cancel = false;
  // The callback sets the flag and returns true, the assignment's value, so the wait ends with
  // kCancelled.
  EXPECT_EQ(second.Acquire([&] { return cancel = true; }), Result::kCancelled);

  // Releases after 50 ms, while second is already waiting in an Acquire without a callback.
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(50));
    first.Release();
  });
  EXPECT_EQ(second.Acquire(), Result::kHeld);
  releaser.join();
  second.Release();
}

TEST_F(KeyboardLockTest, OtherThreadsOfTheProcessWaitForTheHolder) {
  // One lock object used by several threads: only the thread that holds it may take it again.
  device::KeyboardLock lock(Path(), milliseconds(40));
  ASSERT_EQ(lock.Acquire(), Result::kHeld);
  Result other = Result::kHeld;
  // The other thread waits its 40 ms and is busy.
  std::thread([&] { other = lock.Acquire(); }).join();
  EXPECT_EQ(other, Result::kBusy);
  lock.Release();
  // Once released another thread takes it, and lets go before join so the lock is free at the end.
  std::thread([&] {
    other = lock.Acquire();
    if (other == Result::kHeld) lock.Release();
  }).join();
  EXPECT_EQ(other, Result::kHeld);
}

TEST_F(KeyboardLockTest, ALockFileBehindALinkIsNotUsed) {
  // The link's target need not exist; the link alone makes the file unusable.
  ASSERT_EQ(symlink("/tmp/elsewhere", Path().c_str()), 0);
  device::KeyboardLock lock(Path());
  EXPECT_EQ(lock.Acquire(), Result::kUnusable);
}

TEST_F(KeyboardLockTest, ALockFileIsMadeForEveryUserWhateverTheUmask) {
  // With umask 077 a plain create gives 0600; restoring the umask before any assert keeps a failed
  // one from leaving it set.
  const mode_t umaskBefore = umask(077);
  device::KeyboardLock lock(Path());
  const Result result = lock.Acquire();
  umask(umaskBefore);
  ASSERT_EQ(result, Result::kHeld) << lock.problem();
  struct stat info;
  ASSERT_EQ(stat(Path().c_str(), &info), 0);
  // Exactly 0644, so other users can open the file to lock it.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  lock.Release();
}

TEST_F(KeyboardLockTest, SomethingElseThanAFileIsNotUsed) {
  ASSERT_EQ(mkfifo(Path().c_str(), 0644), 0);  // opening it must not wait for a writer
  device::KeyboardLock lock(Path());
  EXPECT_EQ(lock.Acquire(), Result::kUnusable);
  EXPECT_NE(lock.problem().find("is not a regular file"), std::string::npos) << lock.problem();
}

// A clean-up that removes the file while a program keeps it open leaves that
// program with a lock nobody else sees; it takes the file in place instead.
TEST_F(KeyboardLockTest, ALockFileRemovedAndMadeAgainIsTakenAfresh) {
  device::KeyboardLock first(Path(), milliseconds(0));
  device::KeyboardLock second(Path(), milliseconds(0));
  // first keeps the file open after its release, and the unlink removes the path under it.
  ASSERT_EQ(first.Acquire(), Result::kHeld);
  first.Release();
  ASSERT_EQ(unlink(Path().c_str()), 0);
  ASSERT_EQ(second.Acquire(), Result::kHeld);
  // first is busy, so it locked the new file at the path, not the removed one it had open.
  EXPECT_EQ(first.Acquire(), Result::kBusy);
  second.Release();
}

// quorvanectl and the tray program find the file here.
TEST(KeyboardLockPathTest, ASimulatorChosenByItsVariableKeepsTheLockBesideIt) {
  testsupport::TempFolder folder;
  const std::string simulator = folder.path() + "/not/yet/made";
  // A folder that does not exist yet.
  setenv("CORVIAL_SIM_DIR", simulator.c_str(), 1);
  std::string problem = "unset";
  // The lock goes beside the simulator, the folder is created and the problem is cleared from its
  // placeholder to empty.
  EXPECT_EQ(device::KeyboardLock::DefaultPath(&problem), simulator + "/quorvane-0c45-5004.lock");
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(std::filesystem::is_directory(simulator));
  // Unset so later tests do not find the simulator chosen.
  unsetenv("CORVIAL_SIM_DIR");
}

TEST(KeyboardLockPathTest, RealKeyboardsShareALockFolderAndSimulatedOnesUseTheirs) {
  struct Case {
    const char* name;
    std::function<void(const std::string& root, device::LockFolders&)> arrange;
    std::string path;  // under the root
    bool simulated;
    std::string problem;
  };
  // Gives an arrange step that deletes one folder under the root.
  const auto remove = [](const char* name) {
    return [name](const std::string& root, device::LockFolders&) {
      std::filesystem::remove(root + "/" + name);
    };
  };
  // A real keyboard uses the first shared folder; a chosen simulator or a device file under /sim
  // moves the lock there; each unusable shared folder is named in the problem and the next is
  // tried, down to /run; with nothing left the path is empty.
  const std::vector<Case> cases = {
      {"a real keyboard", [](const std::string&, device::LockFolders&) {},
       "/lock/quorvane-0c45-5004.lock", false, ""},
      {"the simulator chosen",
       [](const std::string&, device::LockFolders& f) { f.simulatorChosen = true; },
       "/sim/quorvane-0c45-5004.lock", true, ""},
      {"a simulated keyboard plugged in",
       [](const std::string& root, device::LockFolders&) {
         std::filesystem::create_directories(root + "/sim/kbd");
         std::ofstream(root + "/sim/kbd/device") << "";
       },
       "/sim/quorvane-0c45-5004.lock", true, ""},
      {"only a simulator's leftovers",
       [](const std::string& root, device::LockFolders&) {
         // A dot-named folder with a device file and a folder without one count as no simulator,
         // so the lock stays in /lock.
         std::filesystem::create_directories(root + "/sim/.kbd.gone");
         std::ofstream(root + "/sim/.kbd.gone/device") << "";
         std::filesystem::create_directories(root + "/sim/unfinished");
       },
       "/lock/quorvane-0c45-5004.lock", false, ""},
      {"no shared lock folder", remove("lock"), "/tmp/quorvane-0c45-5004.lock", false,
       "/lock is missing, so the keyboard lock is in /tmp"},
      {"a folder where anyone may swap the file",
       [](const std::string& root, device::LockFolders&) { chmod((root + "/lock").c_str(), 0777); },
       "/tmp/quorvane-0c45-5004.lock", false,
       "anyone may replace the files in /lock (it is writable by all, not sticky), so the "
       "keyboard lock is in /tmp"},
      {"something else in the file's place",
       [](const std::string& root, device::LockFolders&) {
         std::filesystem::create_directories(root + "/lock/quorvane-0c45-5004.lock");
       },
       "/tmp/quorvane-0c45-5004.lock", false,
       "/lock/quorvane-0c45-5004.lock is not a regular file, so the keyboard lock is in /tmp"},
      {"no shared folder at all",
       [](const std::string& root, device::LockFolders&) {
         std::filesystem::remove(root + "/lock");
         std::filesystem::remove(root + "/tmp");
       },
       "/run/quorvane-0c45-5004.lock", false,
       "/lock is missing; /tmp is missing, so the keyboard lock is in /run, where it keeps "
       "apart only the programs that share that folder"},
      {"nowhere",
       [](const std::string& root, device::LockFolders& f) {
         std::filesystem::remove(root + "/lock");
         // Drops /tmp from the shared list and clears runtime, though /tmp itself stays on disk.
         f.shared.pop_back();
         f.runtime.clear();
       },
       "", false, "/lock is missing, and there is no runtime folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder folder;
    const std::string& root = folder.path();
    // mkdir's mode is cut by the umask, so the two shared folders get the sticky 01777 of /tmp
    // from chmod afterwards.
    for (const char* name : {"/lock", "/tmp", "/sim", "/run"}) mkdir((root + name).c_str(), 0700);
    chmod((root + "/lock").c_str(), 01777);
    chmod((root + "/tmp").c_str(), 01777);
    device::LockFolders folders;
    folders.shared = {root + "/lock", root + "/tmp"};
    folders.simulator = root + "/sim";
    folders.runtime = root + "/run";
    c.arrange(root, folders);
    device::LockPlace place = device::ChooseLockPlace(folders);
    // Each occurrence of the root is cut from path and problem, so expectations do not depend on
    // the temporary folder; a problem may name several folders.
    for (std::string* text : {&place.path, &place.problem})
      for (std::size_t at; (at = text->find(root)) != std::string::npos;)
        text->erase(at, root.size());
    EXPECT_EQ(place.path, c.path);
    EXPECT_EQ(place.simulated, c.simulated);
    EXPECT_EQ(place.problem, c.problem);
  }
}

// /proc/locks as the kernel writes it: the holder of the file's inode on the
// file's device, not a waiter, nor a lock of another kind.
TEST(LockHolderTest, TheKernelsListNamesTheHolder) {
  testsupport::TempFolder folder;
  const std::string file = folder.path() + "/quorvane-0c45-5004.lock";
  std::ofstream(file) << "";
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  char device[32];
  // The device written as /proc/locks writes it, major and minor in two-digit hex, then the inode:
  // here is this file, elsewhere its inode on another device, other the next inode.
  std::snprintf(device, sizeof device, "%02x:%02x:", major(info.st_dev), minor(info.st_dev));
  const std::string here = device + std::to_string(info.st_ino);
  const std::string elsewhere = "ff:07:" + std::to_string(info.st_ino);
  const std::string other = device + std::to_string(info.st_ino + 1);
  struct Case {
    const char* name;
    std::string locks;
    long pid;  // 0: none
  };
  // POSIX locks, other inodes and waiter lines marked -> are passed over; a lone match on another
  // device counts, two such matches name no holder, and a match on this device wins over one
  // elsewhere.
  const std::vector<Case> cases = {
      {"among others",
       "1: POSIX  ADVISORY  WRITE 11 " + here +
           " 0 EOF\n"
           "2: FLOCK  ADVISORY  WRITE 12 " +
           other +
           " 0 EOF\n"
           "3: FLOCK  ADVISORY  WRITE 4242 " +
           here +
           " 0 EOF\n"
           "3: -> FLOCK  ADVISORY  WRITE 13 " +
           here + " 0 EOF\n",
       4242},
      {"only a waiter", "3: -> FLOCK  ADVISORY  WRITE 13 " + here + " 0 EOF\n", 0},
      {"the same inode on another device only",
       "1: FLOCK  ADVISORY  WRITE 4242 " + elsewhere + " 0 EOF\n", 4242},
      {"the same inode on two other devices",
       "1: FLOCK  ADVISORY  WRITE 4242 " + elsewhere +
           " 0 EOF\n"
           "2: FLOCK  ADVISORY  WRITE 14 fe:09:" +
           std::to_string(info.st_ino) + " 0 EOF\n",
       0},
      {"the same inode on this and another device",
       "1: FLOCK  ADVISORY  WRITE 14 " + elsewhere +
           " 0 EOF\n"
           "2: FLOCK  ADVISORY  WRITE 4242 " +
           here + " 0 EOF\n",
       4242},
      {"nothing held", "", 0},
  };
  const std::string proc = folder.path() + "/proc";
  // A proc folder of the test's own, where process 4242's comm gives the program's name.
  std::filesystem::create_directories(proc + "/4242");
  std::ofstream(proc + "/4242/comm") << "quorvanectl\n";
  passwd* me = getpwuid(geteuid());
  ASSERT_NE(me, nullptr);
  const std::string user = me->pw_name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites locks, the ofstream truncating the last case's text.
    std::ofstream(proc + "/locks") << c.locks;
    // The holder is described by its comm name, its pid and the test's own user name.
    const std::optional<device::LockHolder> holder = device::FindLockHolder(file, proc);
    ASSERT_EQ(holder.has_value(), c.pid != 0);
    if (holder) {
      EXPECT_EQ(device::DescribeLockHolder(*holder),
                "quorvanectl, process " + std::to_string(c.pid) + " of user " + user);
    }
  }
}

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kFlock = "/usr/bin/flock";
constexpr uid_t kNobody = 65534;

std::vector<std::string> AsNobody(std::vector<std::string> command) {
  // setpriv switches real and effective ids and drops supplementary groups before running the
  // command.
  std::vector<std::string> all = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  all.insert(all.end(), command.begin(), command.end());
  return all;
}

// Root, in a sticky folder as /run/lock is, takes a lock file another user
// made: opened without O_CREAT, which fs.protected_regular (where it is on)
// refuses even to root. And the lock keeps that user's programs out, and
// theirs keeps root out.
TEST(KeyboardLockUsersTest, RootAndAnotherUserShareALockFileInAStickyFolder) {
  // Only root can act as another user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
  for (const char* tool : {kSetpriv, kFlock})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing";
  const passwd* nobody = getpwuid(kNobody);
  ASSERT_NE(nobody, nullptr);
  const std::string nobodyName = nobody->pw_name;
  testsupport::TempFolder folder;
  // The other user must be able to pass through the temporary folder to the shared one.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const std::string shared = folder.path() + "/lock";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  // World-writable and sticky, as /run/lock is.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string path = shared + "/quorvane-0c45-5004.lock";
  // The other user creates the empty file with umask 022; sh receives the path as $0.
  ASSERT_EQ(
      testsupport::RunProgram(AsNobody({"/bin/sh", "-c", "umask 022 && : > \"$0\"", path})).status,
      0);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The file must belong to the other user, or the case would not be covered.
  ASSERT_EQ(info.st_uid, kNobody);

  device::KeyboardLock lock(path, milliseconds(0));
  ASSERT_EQ(lock.Acquire(), Result::kHeld) << lock.problem();
  // flock without waiting exits 3 on a conflict, and 0 once it got the lock and ran /bin/true.
  const std::vector<std::string> tryLock =
      AsNobody({kFlock, "--nonblock", "--conflict-exit-code", "3", path, "/bin/true"});
  EXPECT_EQ(testsupport::RunProgram(tryLock).status, 3) << "while root holds it";
  lock.Release();
  EXPECT_EQ(testsupport::RunProgram(tryLock).status, 0) << "once root has let go";

  const std::string stop = shared + "/stop";
  // flock holds the lock as the other user while its shell polls every 50 ms for the stop file;
  // --close keeps the lock's descriptor out of the shell, so flock itself is the holder.
  testsupport::RunningProgram holder(
      AsNobody({kFlock, "--close", path, "/bin/sh", "-c",
                "while [ ! -e \"$0\" ]; do sleep 0.05; done", stop}));
  // The holder starts asynchronously, so the test waits until the lock names one.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !lock.Holder().empty(); }));
  EXPECT_EQ(lock.Acquire(), Result::kBusy);
  EXPECT_EQ(lock.Holder().rfind("flock, process ", 0), 0u) << lock.Holder();
  EXPECT_NE(lock.Holder().find(" of user " + nobodyName), std::string::npos) << lock.Holder();
  // The stop file ends the shell; flock exits 0 and its lock goes with it, so root can take the
  // lock again.
  std::ofstream(stop) << "";
  EXPECT_EQ(holder.Wait().status, 0);
  EXPECT_EQ(lock.Acquire(), Result::kHeld);
  lock.Release();
}

}  // namespace
