#include "Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {
std::atomic<int> runningTasks{0};
std::function<void(std::exception_ptr)> uiErrorHandler;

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

void RunTask(std::function<void()> work) {
    ++runningTasks;
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // A task reports its outcome through its own state; nothing may escape the pool.
        }
        --runningTasks;
    });
}

void Synchronize(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        RunReportingErrors(fn);
        return;
    }
    // Our own mutex and condition variable make the hand-over visible to thread sanitizers.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QMetaObject::invokeMethod(
        app,
        [&] {
            RunReportingErrors(fn);
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void WaitForTasks() {
    while (runningTasks.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
