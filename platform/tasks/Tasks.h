#pragma once

#include <exception>
#include <functional>

// Runs work on the default thread pool; returns at once.
void RunTask(std::function<void()> work);

// Runs fn on the user-interface thread and blocks the calling worker until it has run.
// Called on the user-interface thread itself, it runs fn directly.
void Synchronize(const std::function<void()>& fn);

// Waits (keeping the event loop running) until every task started by RunTask has ended.
// For tests and shutdown only.
void WaitForTasks();

// Receives an exception that escaped work handed to the user-interface thread by Synchronize.
// The user-interface layer installs its error report here; by default the exception is dropped.
void SetUiErrorHandler(std::function<void(std::exception_ptr)> handler);
