#include "Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {
std::atomic<int> runningTasks{0};
std::function<void(std::exception_ptr)> uiErrorHandler;
std::function<void()> taskFault;

// Debian's Qt is not built for thread sanitizers, which then see no order through Qt's event
// queue or its thread pool. So every hand-over goes through a queue and a condition variable of
// our own; Qt only wakes the receiving thread. One mutex serves all of them, so setting the
// quitting flag can wake every waiting worker.
std::mutex handOverMutex;
std::condition_variable handOverDone;
std::atomic<bool> quitting{false};

// Work handed to the pool; each runner QThreadPool starts takes one.
std::deque<std::function<void()>> pendingWork;

enum class HandOverState { Waiting, Running, Done, Abandoned };
struct HandOver {
    const std::function<void()>* fn;
    HandOverState state = HandOverState::Waiting;
};
// Calls waiting for the user-interface thread; each queued wake-up takes one. A worker that
// gives up waiting takes its own entry out again (its fn is gone with that frame).
std::deque<std::shared_ptr<HandOver>> pendingCalls;

// Tasks get a pool of their own. Qt's painting hands work to the global pool and the
// user-interface thread waits for it; with tasks in that pool too, a task waiting in
// Synchronize for the user-interface thread could hold the last free thread (one on a
// single-core device) and the two would wait for each other for ever. Tasks mostly wait for
// the network, so the pool is not sized by the processor count.
constexpr int kTaskThreads = 16;

QThreadPool& TaskPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kTaskThreads);
        return p;
    }();
    return *pool;
}

void RunReportingErrors(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        if (uiErrorHandler)
            uiErrorHandler(std::current_exception());
    }
}

void RunOnePendingTask() {
    {
        std::function<void()> job;
        {
            std::lock_guard lock(handOverMutex);
            if (pendingWork.empty())
                return;
            job = std::move(pendingWork.front());
            pendingWork.pop_front();
        }
        job();
    }
    // Only after the task's state has gone with job, so WaitForTasks outlives none of it.
    --runningTasks;
}

void RunOnePendingCall() {
    std::shared_ptr<HandOver> call;
    {
        std::lock_guard lock(handOverMutex);
        if (pendingCalls.empty())
            return;
        call = std::move(pendingCalls.front());
        pendingCalls.pop_front();
        if (quitting) {
            call->state = HandOverState::Abandoned;
            handOverDone.notify_all();
            return;
        }
        call->state = HandOverState::Running;
    }
    RunReportingErrors(*call->fn);
    std::lock_guard lock(handOverMutex);
    call->state = HandOverState::Done;
    handOverDone.notify_all();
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
    {
        std::lock_guard lock(handOverMutex);
        pendingWork.push_back([work = std::move(work), failed = std::move(failed),
                               apply = std::move(apply), fault = taskFault]() mutable {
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
            // The task's state goes with its parts on the user-interface thread, after apply:
            // texts it shares with the controls then never lose their last user on a worker,
            // as Qt counts them inside its own code, where a thread sanitizer sees no order.
            Synchronize([&] {
                const std::function<void()> last = std::move(apply);
                work = nullptr;
                failed = nullptr;
                last();
            });
        });
    }
    TaskPool().start(&RunOnePendingTask);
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
    auto call = std::make_shared<HandOver>(HandOver{&fn});
    {
        std::lock_guard lock(handOverMutex);
        pendingCalls.push_back(call);
    }
    QMetaObject::invokeMethod(app, &RunOnePendingCall, Qt::QueuedConnection);
    std::unique_lock lock(handOverMutex);
    // Once fn runs, it runs to its end.
    handOverDone.wait(lock, [&] {
        return call->state == HandOverState::Done || call->state == HandOverState::Abandoned ||
               (call->state == HandOverState::Waiting && quitting);
    });
    if (call->state == HandOverState::Waiting) {
        // Given up on quitting: its wake-up then finds nothing of it.
        call->state = HandOverState::Abandoned;
        std::erase(pendingCalls, call);
    }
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
    TaskPool().waitForDone();
    return result;
}

void WaitForTasks() {
    while (runningTasks.load() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
