#pragma once

// Requests to end the program from outside (SIGTERM at logout or shutdown, SIGINT) end it
// cleanly whatever it is doing: open transactions are rolled back, every connection is closed
// and the program exits with status 0 without asking anything, even with a question or an
// edited record on screen.
namespace shell {

// Holds SIGTERM and SIGINT back from every thread, so that neither the database client's own
// handlers nor the default action ever see them. Call it first in main, before any thread
// starts: threads inherit the mask. Programs started later get the signals back.
void BlockTerminationSignals();

// Reads the held signals on the user-interface thread and ends the program there. Needs the
// application object; install it before the first connection opens. A long report preparation,
// which holds that thread, reads them too (rep::CheckEndRequest), so that the end never waits
// for it.
void EndOnTerminationSignals();

// The held request to end the program, taken off the queue: its signal number, or 0 when there
// is none (or the signals are not held).
int TakeTerminationRequest();

} // namespace shell
