// The main menu's reference downloads end whichever way their replies fail to come.
#include "support/AppFixture.h"
#include "support/ShortStall.h"

#include "common/GatewayExchange.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"
#include "shell/Unit1.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>

using namespace std::chrono_literals;

namespace {

// Every way a reference download can end without its replies must still end it: waiting panel
// down, the gateway message, only "Setari" usable.
class DownloadEndTest : public AppFixture {
protected:
    void TearDown() override {
        SetTaskFaultForTests({});
        SetApplicationQuitting(false);
    }

    static void ExpectFailedDownload() {
        EXPECT_EQ(OpenMessages(), QStringList{kGatewayFailure});
        EXPECT_EQ(MenuEnabled(), (std::vector<bool>{false, false, true, false}));
        EXPECT_FALSE(Form1->Panel2->isVisible());
    }

    static std::vector<bool> MenuEnabled() {
        return {Form1->Button1->isEnabled(), Form1->Button2->isEnabled(),
                Form1->Button3->isEnabled(), Form1->Button4->isEnabled()};
    }
};

void ThrowOutOfMemory() {
    throw std::bad_alloc();
}

} // namespace

TEST_F(DownloadEndTest, StartupDownloadEndsAsFailedWhenNoReplyComesOrTheTaskThrows) {
    // Scaled: a slow run may take that long before the gateway has even read the request.
    const ShortStall stall(std::chrono::milliseconds(ScaledMs(300)));
    const std::string products = R"([["1","a","Lentila A","x","590","1.000","L"]])";
    const struct {
        const char* name;
        std::function<void(DevGateway&)> arrange;
        size_t requests; // each of the three is still sent
    } cases[] = {
        {"gateway never answers", [](DevGateway& g) { g.SetSilent(true); }, 3},
        {"product reply stops half-way",
         [&](DevGateway& g) { g.SetReply("id=produs", {.body = products, .breakOff = true}); }, 3},
        {"the task throws", [](DevGateway&) { SetTaskFaultForTests(ThrowOutOfMemory); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(gateway);
        StartApplication();
        ASSERT_TRUE(WaitForDownload(20000));
        ExpectFailedDownload();
        EXPECT_EQ(gateway.Requests().size(), c.requests);
        TearDownApplication();
        SetTaskFaultForTests({});
        gateway.SetSilent(false);
        gateway.ClearReplies();
        gateway.ClearRequests();
    }
}

TEST_F(DownloadEndTest, NewOrderDownloadEndsAsFailedWhenTheTaskThrows) {
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    // No printer is set: the start-up printer search says so once it ends.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }, ScaledMs(5000)));
    CloseAllMessages();
    SetTaskFaultForTests(ThrowOutOfMemory);
    Form1->Button1->click();
    ASSERT_TRUE(WaitForDownload());
    ExpectFailedDownload();
    EXPECT_FALSE(Form3->IsShown());
}

TEST_F(DownloadEndTest, ClosingTheWindowEndsTheLoopAndTheDownloadWithoutTouchingTheForms) {
    gateway.SetSilent(true);
    StartApplication();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, ScaledMs(10000)));
    // The stall limit stays at its 30 s: the download ends only because the loop has ended.
    QTimer::singleShot(0, host, &QWidget::close);
    RunEventLoop();
    EXPECT_TRUE(ApplicationQuitting());
    EXPECT_FALSE(host->isVisible());
    // The next two requests failed at once, and the result was never applied.
    EXPECT_EQ(gateway.Requests().size(), 1u);
    EXPECT_TRUE(Form1->DownloadRunning());
    EXPECT_TRUE(OpenMessages().isEmpty());
}
