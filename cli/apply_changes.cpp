/*
 * Sends the session's store to the keyboard the way the window's Apply does, holding the store's
 * mutex throughout. The apply is marked pending before anything is written, and the mark is
 * cleared only when both the device write and the working-file save succeed.
 */
#include "cli/apply_changes.h"

#include <mutex>

namespace cli {

int ApplyChanges(CliSession& session, bool allSlots) {
  session.window().SetApplyPending(true);
  session.WillChangeKeyboard();
  std::lock_guard lock(session.store().mutex());
  std::string saveError;
  const int saved = session.transfer().SaveWorkingFile(false, &saveError);
  // Counted before the apply, so a message the apply itself shows can be told apart from earlier
  // ones.
  const int shown = session.window().messagesShown();
  const int applied = session.transfer().ApplyStoreToDevice(allSlots);
  if (applied != 1) {
    const device::BracketResult& write = session.transfer().LastWrite();
    // A refusal before anything was sent has been reported already.
    if (write.result == 0 && !write.maybePartial && session.link().DeviceCount() > 0 &&
        session.window().messagesShown() != shown)
      return 1;
    return Fail("the keyboard did not take the change: " +
                DescribeDeviceResult(session, write.result));
  }
  if (saved == 0)
    return Fail("the keyboard took the change, but the working profile file could not be saved: " +
                saveError);
  session.window().SetApplyPending(false);
  return 0;
}

}  // namespace cli
