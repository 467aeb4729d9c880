#pragma once

// SIGTERM, SIGINT and SIGHUP (a logout, a window manager, Ctrl-C) close the game the way its
// own quit does: the handler only notes the signal in Application, the host's frame loop ends
// after the frame under way, and the program saves and exits as usual.
namespace StopSignals {
// Installs the handlers; a second call changes nothing.
void Install();
// "SIGTERM" for SIGTERM ...; "signal N" for another number.
const char* Name(int signal);
}  // namespace StopSignals
