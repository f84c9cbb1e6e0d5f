// quorvanectl: the keyboard from the command line, on the same code paths as
// the tray program.
#include <cstdio>
#include <cstring>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/interrupts.h"

namespace {

// Printed to stdout when help is asked for, and to stderr together with status 2 on usage
// mistakes.
void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: quorvanectl COMMAND [OPTIONS]\n"
      "\n"
      "commands:\n"
      "  info [--json]                 firmware version, active profile, macro capacity, effects\n"
      "  profile [N]                   show or switch the active profile (1, 2 or 3)\n"
      "  keys [--profile N] [--json]   what every key does in a profile\n"
      "  export FILE                   read the keyboard's whole configuration into a file\n"
      "  import FILE                   write a profile file's configuration into the keyboard\n"
      "  undo                          write the newest automatic backup back\n"
      "  assign KEY ACTION [--profile N]\n"
      "                                give a key another key, a multimedia or keyboard\n"
      "                                function, a macro, or nothing (assign --list: the names)\n"
      "  macro list|show|create|rename|delete|export\n"
      "                                the keyboard's macros\n"
      "  lighting [set|defaults] [--profile N]\n"
      "                                show or change a profile's lighting (effects by\n"
      "                                name, polling rates in Hz)\n"
      "  colours paint|layout [--profile N]\n"
      "                                paint keys of the custom effect, choose or rename\n"
      "                                a colour layout (1 to 10)\n"
      "  doctor [--json]               what a keyboard needs to work here, and what to do about\n"
      "                                each problem (exit status 0: a keyboard is usable)\n"
      "  autostart on|off|status       start the tray program when you log in, or not\n"
      "  help                          this text\n"
      "\n"
      "Profiles are numbered 1 to 3 and keys and effects named as the window shows\n"
      "them. Every command takes --help. With several keyboards attached,\n"
      "--device N chooses the N-th (1, 2, ...); without it the first is used.\n",
      out);
}

// After an interrupt: what was done, and the status a shell expects.
int Interrupted(int status) {
  // A value of 0 means no signal arrived, so the command's own status passes through unchanged.
  const int signal = cli::InterruptSignal();
  if (signal == 0) return status;
  // The wording depends on the stop mode: kNow means the current work was cut short, and any other
  // mode means it was finished first.
  std::fprintf(stderr,
               cli::StopRequested() == device::StopRequest::kNow
                   ? "quorvanectl: interrupted; the work under way on the keyboard was cut "
                     "short and its bracket closed (see above for what the keyboard holds)\n"
                   : "quorvanectl: interrupted; what was under way on the keyboard was finished "
                     "first, and nothing more was done\n");
  // Follows the shell convention of 128 plus the signal number, for example 130 for SIGINT (2).
  return 128 + signal;
}

}  // namespace

int main(int argc, char** argv) {
  cli::GlobalOptions options;
  // Global options are taken out of argv and argc here, so the command lookup below sees only what
  // remains. A bad global option exits with 2.
  if (!cli::TakeGlobalOptions(&argc, argv, &options)) return 2;
  cli::SetGlobalOptions(options);
  // The handlers are installed before any command runs, so every command can see a stop request.
  cli::InstallInterruptHandlers();
  // With no command given, usage goes to stderr and the exit status is 2, as for the other usage
  // errors.
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const char* command = argv[1];
  // Maps each command name to its runner. The runner receives only the arguments that follow the
  // command name.
  const struct {
    const char* name;
    int (*run)(int, char**);
  } commands[] = {
      {"info", &cli::RunInfo},
      {"profile", &cli::RunProfile},
      {"keys", &cli::RunKeys},
      {"export", &cli::RunExport},
      {"import", &cli::RunImport},
      {"undo", &cli::RunUndo},
      {"assign", &cli::RunAssign},
      {"macro", &cli::RunMacro},
      {"lighting", &cli::RunLighting},
      {"colours", &cli::RunColours},
      {"doctor", &cli::RunDoctor},
      {"autostart", &cli::RunAutostart},
      // The other spelling, not listed.
      {"colors", &cli::RunColours},
  };
  // The first exact, case-sensitive match wins, and its status goes through Interrupted so that an
  // interrupt turns into 128 plus the signal.
  for (const auto& c : commands)
    if (std::strcmp(command, c.name) == 0) return Interrupted(c.run(argc - 2, argv + 2));
  // Help is handled outside the table, so it prints to stdout with status 0 and its result is not
  // passed through Interrupted.
  if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  // An unknown command is echoed back with usage on stderr and status 2.
  std::fprintf(stderr, "quorvanectl: unknown command '%s'\n", command);
  PrintUsage(stderr);
  return 2;
}
