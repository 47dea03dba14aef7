// The form host: the form stack's hooks, and an exception in a show hook.
#include "platform/ui/FormHost.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Records its hooks in a shared log, as "create A", "show A", "close A".
class LoggingForm : public Form {
public:
    LoggingForm(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
    bool throwOnShow = false;

protected:
    void FormCreate() override { *log_ << "create " + name_; }
    void FormShow() override {
        *log_ << "show " + name_;
        if (throwOnShow)
            throw std::runtime_error("show failed");
    }
    void FormClose() override { *log_ << "close " + name_; }

private:
    QString name_;
    QStringList* log_;
};

class FormHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<FormHost>();
        for (const char* name : {"A", "B", "C"}) {
            forms.push_back(new LoggingForm(name, &log));
            host->AddForm(forms.back());
        }
    }
    void TearDown() override {
        CloseAllMessages();
        host.reset();
    }
    QWidget* Page() const { return host->findChild<QStackedWidget*>()->currentWidget(); }

    QStringList log;
    std::unique_ptr<FormHost> host;
    std::vector<LoggingForm*> forms;
};
} // namespace

TEST_F(FormHostTest, ClosingTheTopFormShowsTheOneBeneathAgain) {
    LoggingForm* a = forms[0];
    LoggingForm* b = forms[1];
    LoggingForm* c = forms[2];
    EXPECT_EQ(FormHost::Current(), host.get());
    EXPECT_EQ(host->size(), QSize(1024, 768));
    EXPECT_EQ(log, (QStringList{"create A", "create B", "create C"}));
    log.clear();

    a->Show();
    EXPECT_TRUE(host->isVisible());
    b->Show();
    c->Show();
    EXPECT_EQ(Page(), c);
    // Closing a form beneath the top changes nothing on screen.
    b->Close();
    EXPECT_EQ(Page(), c);
    c->Close();
    EXPECT_EQ(Page(), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(c->IsShown());
    // Showing a form already on the stack brings it to the top.
    b->Show();
    a->Show();
    EXPECT_EQ(host->ShownForms(), (QList<Form*>{b, a}));
    a->Close();
    EXPECT_EQ(log, (QStringList{"show A", "show B", "show C", "close B", "close C", "show A",
                                "show B", "show A", "close A", "show B"}));
}

TEST_F(FormHostTest, AnExceptionInAShowHookIsReported) {
    forms[1]->throwOnShow = true;
    forms[0]->Show();
    forms[1]->Show();
    EXPECT_EQ(host->TopForm(), forms[1]);
    EXPECT_EQ(OpenMessages(), QStringList{"show failed"});
}
