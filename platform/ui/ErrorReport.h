#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

class QString;

// The text an escaped exception is reported with: what() of a std::exception.
QString ExceptionText(std::exception_ptr error);

// The application's default error report: a message dialog with the exception's text.
void ReportException(std::exception_ptr error);

// Runs an event handler; an exception it throws is reported instead of reaching Qt's event loop.
void RunHandler(const std::function<void()>& handler);

// Wraps a handler for connect(): the slot runs it through RunHandler. The wrapper accepts only
// the arguments the handler takes, so Qt passes it a prefix of the signal's arguments.
template <class Handler> auto Guarded(Handler handler) {
    return [handler = std::move(handler)](
               auto&&... args) -> void requires std::invocable<const Handler&, decltype(args)...> {
        RunHandler([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}

// Reports exceptions from work handed to the user-interface thread (Synchronize) the same way.
void InstallErrorReport();
