// The game as the window bench's child process: the real application object
// and main window (TFormMain from its layout), driven through the menu's
// own actions as a player would, a lost game restarted at once (Restart).
// bench_window runs itself as one, bench_window --child MODE N:
//
//   startup T0   the times from T0 (the parent's probe::NowNs() just before
//                it started this process) to main, the application object,
//                the built window and the end of its first paint; then ends
//   rate S       Start, Faster five times (500 ... 1 ms); the ticks, CPU
//                share and restarts over S seconds, and the peak resident
//                memory (VmHWM) after them
//   slow S       Start (500 ms); the CPU time from the end of the first tick
//                to the end of the tick S seconds later
//   idle S       no game; the CPU time and the timer events over S seconds
//   keys P       Start, at P ms (500 or 1); tells the key-to-screen probe
//                (KeyProbe.h) every state of the field and every key until
//                it is ended
//
// Every mode but startup waits 1 s after the first paint for the window
// manager to settle. Figures go to standard output as "name value" lines.
#pragma once

namespace probe {
struct ChildArgs;
}

// Runs the child for Args (probe::ParseChild) to its end; the process's
// exit code: 0, or 2 for an unknown mode (said on standard error, with no
// figures).
int GameChild(int argc, char** argv, const probe::ChildArgs& Args);
