// The user's runtime folder: where the program keeps its lock files and
// sockets, private to the user and gone at logout.
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/quorvane, or /tmp/quorvane-<uid> without an existing
// runtime folder. Created (mode 0700) when missing. Empty, with the reason in
// `error`, when it cannot be created or is not the user's own private
// folder: a lock or socket there could be taken over by someone else.
std::string RuntimeFolder(std::string* error = nullptr);

}  // namespace platform
