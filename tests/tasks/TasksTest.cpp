// Tasks: work off the user-interface thread, its apply, failures and quitting.
#include "platform/tasks/Tasks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records what the failure handler and the apply saw. Start shares it with both callbacks through
// a shared_ptr, so it outlives the task.
struct Exchange {
    bool success = true;
    bool applied = false;
    bool appliedOnUiThread = false;
    bool failedCalled = false;
};

class TasksTest : public testing::Test {
protected:
    void TearDown() override {
        SetApplicationQuitting(false);
        SetTaskFaultForTests({});
    }
};

// RunTask takes the work, then the failure handler, then the apply. The tests below show that the
// failure handler runs only when the work throws, and the apply runs after either outcome.
void Start(const std::shared_ptr<Exchange>& e, std::function<void()> work) {
    RunTask(
        std::move(work),
        [e] {
            e->failedCalled = true;
            e->success = false;
        },
        [e] {
            e->applied = true;
            e->appliedOnUiThread = QThread::currentThread() == qApp->thread();
        });
}

} // namespace

// Any throw, including a non-standard int, ends in the failure handler and then the apply on the
// user-interface thread.
TEST_F(TasksTest, ApplyRunsOnTheUserInterfaceThreadAlsoAfterAThrow) {
    const struct {
        const char* name;
        std::function<void()> work;
        bool success;
    } cases[] = {
        {"work ends", [] {}, true},
        {"out of memory", [] { throw std::bad_alloc(); }, false},
        {"a standard exception", [] { throw std::runtime_error("x"); }, false},
        {"anything else", [] { throw 42; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = std::make_shared<Exchange>();
        Start(e, c.work);
        WaitForTasks();
        EXPECT_TRUE(e->applied);
        EXPECT_TRUE(e->appliedOnUiThread);
        EXPECT_EQ(e->success, c.success);
        EXPECT_EQ(e->failedCalled, !c.success);
    }
}

// The failure handler throwing 2 does not stop the apply from running.
TEST_F(TasksTest, AFailureHandlerThatThrowsStillLeavesTheApply) {
    auto applied = std::make_shared<std::atomic<bool>>(false);
    RunTask([] { throw 1; }, [] { throw 2; }, [applied] { *applied = true; });
    WaitForTasks();
    EXPECT_TRUE(*applied);
}

// The fault runs instead of the work, so worked stays false while failure and apply still follow.
TEST_F(TasksTest, AFaultForTestsMakesEveryTaskFail) {
    SetTaskFaultForTests([] { throw std::bad_alloc(); });
    auto e = std::make_shared<Exchange>();
    bool worked = false;
    Start(e, [&worked] { worked = true; });
    WaitForTasks();
    EXPECT_FALSE(worked);
    EXPECT_FALSE(e->success);
    EXPECT_TRUE(e->applied);
}

// The main thread blocks on a future and processes no events, so only the quitting flag can return
// Synchronize. processEvents afterwards shows the call was dropped, not merely delayed.
TEST_F(TasksTest, QuittingReleasesAWaitingWorkerAndItsWorkNeverRuns) {
    std::atomic<bool> ran{false};
    std::promise<void> aboutToWait;
    // No event is processed here until the worker has returned: only the flag can release it.
    auto worker = std::async(std::launch::async, [&] {
        aboutToWait.set_value();
        Synchronize([&] { ran = true; });
    });
    aboutToWait.get_future().wait();
    SetApplicationQuitting();
    ASSERT_EQ(worker.wait_for(10s), std::future_status::ready);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// Once quitting is set, Synchronize runs nothing from either thread, and a task's apply is skipped
// as well.
TEST_F(TasksTest, AfterQuittingSynchronizeRunsNothingOnAnyThread) {
    SetApplicationQuitting();
    bool ran = false;
    Synchronize([&] { ran = true; });
    std::async(std::launch::async, [&] { Synchronize([&] { ran = true; }); }).wait();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);

    auto e = std::make_shared<Exchange>();
    Start(e, [] {});
    WaitForTasks();
    EXPECT_FALSE(e->applied);
}

// The 50 ms timeout shows that Synchronize blocks until the user-interface thread pumps events.
// The loop pumps 5 ms at a time until the worker returns.
TEST_F(TasksTest, WithoutQuittingSynchronizeWaitsForTheEventLoop) {
    std::atomic<bool> ran{false};
    auto worker = std::async(std::launch::async, [&] { Synchronize([&] { ran = true; }); });
    EXPECT_EQ(worker.wait_for(50ms), std::future_status::timeout);
    while (worker.wait_for(0s) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(ran);
}

// Plain (not atomic) state written by work and read by apply: the hand-overs alone must order
// them, which the thread-sanitized run checks.
TEST_F(TasksTest, EveryApplyRunsOnceAndSeesItsOwnWork) {
    // Each of the 24 tasks writes i*7 into its own shared value, and its apply reads it once.
    constexpr int kTasks = 24;
    std::vector<int> results(kTasks, -1);
    std::vector<int> applied(kTasks, 0);
    for (int i = 0; i < kTasks; ++i) {
        auto value = std::make_shared<int>(0);
        RunTask([value, i] { *value = i * 7; }, [] {},
                [value, i, &results, &applied] {
                    results[i] = *value;
                    ++applied[i];
                });
    }
    WaitForTasks();
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(results[i], i * 7) << i;
        EXPECT_EQ(applied[i], 1) << i;
    }
}

// Qt's painting waits on the user-interface thread for work it hands to its global pool; a
// task waiting for the user-interface thread must not hold that pool's last thread.
TEST_F(TasksTest, ATaskLeavesQtsOwnPoolFree) {
    // Qt's pool is cut to one thread. The task then waits up to 500 x 10 ms = 5 s for a job on
    // that pool. If the task held the pool's only thread, the job could not start and
    // waitForDone(2000) would fail. The old thread count is restored afterwards.
    QThreadPool* qtPool = QThreadPool::globalInstance();
    const int threads = qtPool->maxThreadCount();
    qtPool->setMaxThreadCount(1);
    std::atomic<bool> started{false};
    std::atomic<bool> qtJobRan{false};
    RunTask(
        [&] {
            started = true;
            for (int i = 0; i < 500 && !qtJobRan; ++i)
                std::this_thread::sleep_for(10ms);
        },
        [] {}, [] {});
    // The test waits until the task is running, so the Qt job is queued while the task is busy.
    while (!started)
        std::this_thread::sleep_for(1ms);
    qtPool->start([&] { qtJobRan = true; });
    EXPECT_TRUE(qtPool->waitForDone(2000));
    WaitForTasks();
    qtPool->setMaxThreadCount(threads);
    EXPECT_TRUE(qtJobRan);
}

// Each callback holds a copy of the state, and the test then drops its own. The destructor records
// which thread released the last reference, and the test expects the user-interface thread.
TEST_F(TasksTest, TheTaskStateGoesOnTheUserInterfaceThreadOnceApplied) {
    enum Gone { NotYet, OnUiThread, OnWorker };
    // Each part holds the state, as the exchanges' parts do; it goes with the last of them.
    struct State {
        std::atomic<int>* gone = nullptr;
        ~State() { *gone = QThread::currentThread() == qApp->thread() ? OnUiThread : OnWorker; }
    };
    std::atomic<int> gone{NotYet};
    auto state = std::make_shared<State>();
    state->gone = &gone;
    RunTask([state] {}, [state] {}, [state] {});
    state.reset();
    WaitForTasks();
    EXPECT_EQ(gone, OnUiThread);
}
