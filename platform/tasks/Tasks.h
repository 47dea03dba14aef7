#pragma once

#include <exception>
#include <functional>

// Every background task has three parts. work runs on the tasks' own thread pool and fills the
// task's own state, touching no control; apply then runs on the user-interface thread through
// Synchronize and is the only part that reads that state into the screen. An exception that
// escapes work (std::bad_alloc while filling a large catalogue, say) does not skip apply:
// failed runs first, on the worker, and marks the state as a failed exchange, so apply shows
// the exchange's own failure and takes its waiting panel down. failed should only set a flag.
// Returns at once. The parts and their state are let go on the user-interface thread, after apply.
void RunTask(std::function<void()> work, std::function<void()> failed, std::function<void()> apply);

// Runs fn on the user-interface thread and blocks the calling worker until it has run.
// Called on the user-interface thread itself, it runs fn directly. Once the application is
// quitting it runs nothing and returns at once, also when it was already waiting.
void Synchronize(const std::function<void()>& fn);

// Waits (keeping the event loop running) until every task started by RunTask has ended.
// For tests and shutdown only.
void WaitForTasks();

// Receives an exception that escaped work handed to the user-interface thread by Synchronize.
// The user-interface layer installs its error report here; by default the exception is dropped.
void SetUiErrorHandler(std::function<void(std::exception_ptr)> handler);

// Set when the event loop ends: HTTP requests in flight are cut off and later ones fail at once,
// and Synchronize hands nothing over any more. Tests that set it clear it again.
void SetApplicationQuitting(bool quitting = true);
bool ApplicationQuitting();

// Runs the event loop of the application object; when it ends (aboutToQuit, or exec()
// returning), sets the quitting flag and waits for the tasks, which then end quickly.
// Returns exec()'s result.
int RunEventLoop();

// Tests only: runs at the start of every task's work, so a test can make work throw.
void SetTaskFaultForTests(std::function<void()> fault);
