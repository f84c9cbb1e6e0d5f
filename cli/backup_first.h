// The automatic backup a command takes before it replaces a whole profile or
// the whole configuration (profiles/backups.h).
#pragma once

#include "cli/cli_session.h"

namespace cli {

// Reads the keyboard (when the session has not yet) and backs up what it
// holds. False, with the reason on stderr, when it could not: the command
// must then write nothing.
bool BackUpFirst(CliSession& session);

}  // namespace cli
