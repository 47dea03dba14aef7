// The dialogs: messages that do not wait, the input query, exceptions shown as messages.
#include "platform/ui/Dialogs.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
class DialogsTest : public ::testing::Test {
protected:
    // Closes every message and rejects every open query, so no dialog carries over into the next
    // test.
    void TearDown() override {
        CloseAllMessages();
        for (QInputDialog* dialog : OpenInputQueries())
            dialog->reject();
    }
    FormHost host;
};
} // namespace

// ShowMessage returns at once: both calls finish before either message is closed. The open
// messages are listed in the order they were shown.
TEST_F(DialogsTest, MessagesDoNotWaitAndStackUp) {
    QStringList order;
    ShowMessage("Salvat cu success.... va rugam inchideti si redeschideti APP");
    order << "after first";
    ShowMessage("parola ADMIN incorecta!!!!");
    order << "after second";
    EXPECT_EQ(order, (QStringList{"after first", "after second"}));
    EXPECT_EQ(OpenMessages(), (QStringList{"Salvat cu success.... va rugam inchideti si "
                                           "redeschideti APP",
                                           "parola ADMIN incorecta!!!!"}));
    CloseAllMessages();
    // Closing may finish only on a later event-loop turn, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([] { return OpenMessages().isEmpty(); }));
}

// The dialog is masked either by the flag or by a prompt starting with character 0x1F. That
// character is removed from the shown label.
TEST_F(DialogsTest, InputQueryHandsItsResultToTheCloseHandler) {
    struct Case {
        QString prompt;
        bool masked;
        bool accept;
        QLineEdit::EchoMode echo;
        QString label;
    } cases[] = {
        {"Nume", false, true, QLineEdit::Normal, "Nume"},
        {"Parola", true, true, QLineEdit::Password, "Parola"},
        {QChar(0x1F) + QString("Va rog introduceti parola ADMIN..."), false, false,
         QLineEdit::Password, "Va rog introduceti parola ADMIN..."},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<bool, QString>> results;
        InputQuery("Parola ADMIN", c.prompt, c.masked,
                   [&](bool ok, const QString& text) { results.emplace_back(ok, text); });
        // The handler does not run while the dialog is still open.
        EXPECT_TRUE(results.empty());
        const QList<QInputDialog*> open = OpenInputQueries();
        ASSERT_EQ(open.size(), 1);
        QInputDialog* dialog = open.first();
        EXPECT_EQ(dialog->windowTitle(), "Parola ADMIN");
        EXPECT_EQ(dialog->labelText(), c.label);
        EXPECT_EQ(dialog->textEchoMode(), c.echo);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, "4821#Lens!");
        if (c.accept)
            dialog->accept();
        else
            dialog->reject();
        // The handler runs once on close. It gets accepted or rejected as ok, and the typed text
        // either way.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].first, c.accept);
        EXPECT_EQ(results[0].second, "4821#Lens!");
        EXPECT_TRUE(QTest::qWaitFor([] { return OpenInputQueries().isEmpty(); }));
    }
}

// The first handler throws, and its guard turns the exception into a message. The second handler
// still runs with checked false, so clicks is 1 plus 10.
TEST_F(DialogsTest, AnExceptionFromAHandlerBecomesAMessage) {
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
        ++clicks;
        throw std::runtime_error("Nu se poate adauga");
    }));
    // The guard passes on as many of the signal's arguments as the handler takes.
    QObject::connect(&button, &QPushButton::clicked, &button,
                     Guarded([&](bool checked) { clicks += checked ? 100 : 10; }));
    button.click();
    EXPECT_EQ(clicks, 11);
    EXPECT_EQ(OpenMessages(), QStringList{"Nu se poate adauga"});

    // An exception that is not a std::exception is shown as "Unknown error".
    RunHandler([] { throw 42; });
    EXPECT_EQ(OpenMessages().last(), "Unknown error");
}

TEST_F(DialogsTest, AnExceptionFromSynchronizedWorkBecomesAMessage) {
    // The exception comes from the third function given to RunTask. It appears as a message only
    // after WaitForTasks has let the task finish.
    RunTask([] {}, [] {}, [] { throw std::runtime_error("Eroare la sincronizare"); });
    WaitForTasks();
    EXPECT_EQ(OpenMessages(), QStringList{"Eroare la sincronizare"});
}
