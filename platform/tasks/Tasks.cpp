#include "Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
std::atomic<int> runningTasks{0};
std::function<void(std::exception_ptr)> uiErrorHandler;
std::function<void()> taskFault;

// Our own mutex and condition variable make every hand-over visible to thread sanitizers; one
// pair serves all of them, so setting the quitting flag can wake every waiting worker.
std::mutex handOverMutex;
std::condition_variable handOverDone;
std::atomic<bool> quitting{false};

void RunReportingErrors(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        if (uiErrorHandler)
            uiErrorHandler(std::current_exception());
    }
}
} // namespace

void SetUiErrorHandler(std::function<void(std::exception_ptr)> handler) {
    uiErrorHandler = std::move(handler);
}

void SetTaskFaultForTests(std::function<void()> fault) {
    taskFault = std::move(fault);
}

void RunTask(std::function<void()> work, std::function<void()> failed,
             std::function<void()> apply) {
    ++runningTasks;
    QThreadPool::globalInstance()->start([work = std::move(work), failed = std::move(failed),
                                          apply = std::move(apply), fault = taskFault] {
        try {
            if (fault)
                fault();
            work();
        } catch (...) {
            try {
                failed();
            } catch (...) {
            }
        }
        Synchronize(apply);
        --runningTasks;
    });
}

void Synchronize(const std::function<void()>& fn) {
    if (quitting)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        RunReportingErrors(fn);
        return;
    }
    if (!app)
        return;
    enum class State { Waiting, Running, Done, Abandoned };
    // Shared with the queued call, which may still be delivered after this worker has given up
    // waiting; it then runs nothing (fn is gone with this frame).
    auto state = std::make_shared<State>(State::Waiting);
    QMetaObject::invokeMethod(
        app,
        [state, &fn] {
            {
                std::lock_guard lock(handOverMutex);
                if (*state != State::Waiting)
                    return;
                if (quitting) {
                    *state = State::Abandoned;
                    handOverDone.notify_all();
                    return;
                }
                *state = State::Running;
            }
            RunReportingErrors(fn);
            std::lock_guard lock(handOverMutex);
            *state = State::Done;
            handOverDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handOverMutex);
    // Once fn runs, it runs to its end.
    handOverDone.wait(lock, [&] {
        return *state == State::Done || *state == State::Abandoned ||
               (*state == State::Waiting && quitting);
    });
    if (*state == State::Waiting)
        *state = State::Abandoned;
}

void SetApplicationQuitting(bool on) {
    {
        std::lock_guard lock(handOverMutex);
        quitting = on;
    }
    handOverDone.notify_all();
}

bool ApplicationQuitting() {
    return quitting;
}

int RunEventLoop() {
    QCoreApplication* app = QCoreApplication::instance();
    const QMetaObject::Connection connection =
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { SetApplicationQuitting(); });
    const int result = QCoreApplication::exec();
    QObject::disconnect(connection);
    SetApplicationQuitting();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

void WaitForTasks() {
    while (runningTasks.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
