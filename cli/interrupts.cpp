/*
 * Counts stop requests. OnStopSignal records each SIGINT, SIGTERM or SIGHUP in sig_atomic_t
 * variables. StopRequested maps the count to a StopRequest, and InterruptSignal reports the first
 * signal.
 */
#include "cli/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace cli {
namespace {

volatile std::sig_atomic_t requests = 0;
volatile std::sig_atomic_t lastSignal = 0;

extern "C" void OnStopSignal(int signal) {
  if (lastSignal == 0) lastSignal = signal;
  requests = requests + 1;
  // The third signal exits at once with 128 plus the signal number, the usual shell convention.
  if (requests >= 3) _exit(128 + signal);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls that a signal interrupts carry on, so the work continues until it
  // checks StopRequested.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

device::StopRequest StopRequested() {
  switch (requests) {
    case 0:
      return device::StopRequest::kNone;
    case 1:
      return device::StopRequest::kFinishCurrent;
    default:
      return device::StopRequest::kNow;
  }
}

int InterruptSignal() {
  return lastSignal;
}

}  // namespace cli
