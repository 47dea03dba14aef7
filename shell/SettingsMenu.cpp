#include "Unit1.h"

#include "SettingsChecks.h"
#include "SettingsFile.h"
#include "SettingsPassword.h"
#include "Unit2.h"
#include "state/AppState.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

namespace {
// The leading U+001F makes the input query mask the entry.
const QString kAdminPrompt = QChar(0x1F) + QStringLiteral("Va rog introduceti parola ADMIN...");
} // namespace

void TForm1::Button3Click() {
    // The reload holds whatever the prompt's outcome.
    const SettingsFile file;
    const QString agentId = file.ReadString(kSettingIdAgent);
    SetComboItems(Form2->ComboBox2, {file.ReadString(kSettingNumePrint)});
    // The stored name is no search result: a marker left by an unsaved visit must not save it.
    Form2->ListedPrinters.clear();
    Form2->Edit5->setText(file.ReadString(kSettingUrl));
    InputQuery(QStringLiteral("Parola ADMIN"), kAdminPrompt, false,
               [agentId](bool ok, const QString& entered) {
                   if (Form1)
                       Form1->AdminPasswordCheck(ok, entered, agentId);
               });
}

void TForm1::AdminPasswordCheck(bool ok, const QString& entered, const QString& agentId) {
    if (!ok)
        return;
    if (!PasswordMatches(App().SettingsPassword, entered)) {
        ShowMessage(QString::fromUtf8(kWrongAdminPassword));
        return;
    }
    TForm2* form = Form2;
    form->BeginVisit();
    form->SelectDeviceByProgram(form->ComboBox2, 0);
    // A download under way is refilling the agent list: the choice is filled when it applies.
    if (downloadRunning_)
        form->AwaitAgentList(agentId);
    else
        form->FillAgentChoice(App().AgentList, agentId);
    form->Panel1->hide();
    form->Panel5->show();
    form->Show();
}
