/*
 * Pure checks behind the settings form: agent selection, password-change refusals and what saving
 * a device choice writes.
 */
#include "SettingsChecks.h"

#include "SettingsPassword.h"

#include "common/CodedItem.h"

int AgentItemIndex(const QStringList& items, const QString& agentId) {
    if (agentId.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (CodedItemCode(items[i]) == agentId)
            return int(i);
    }
    return -1;
}

QString PasswordChangeRefusal(const QString& storedPassword, const QString& current,
                              const QString& newPassword, const QString& confirmation) {
    // The checks run in a fixed order: a wrong current password is reported even when the new one
    // is also short.
    if (!PasswordMatches(storedPassword, current))
        return QString::fromUtf8(kWrongCurrentPassword);
    if (newPassword != confirmation)
        return QString::fromUtf8(kUnconfirmedPassword);
    if (newPassword.size() < kMinimumPasswordLength)
        return QString::fromUtf8(kShortPassword);
    return {};
}

DeviceSaveChoice DeviceToSave(bool searchDone, bool picked, const QStringList& listedNames,
                              int selected, const QString& selectedText) {
    if (!searchDone || !picked || selected < 0 || selectedText.isEmpty())
        return {};
    // The index counts only while the listing still shows the chosen text there. For example,
    // selected 2 with two listed names gives -1, yet the marker is cleared.
    const bool listed = selected < listedNames.size() && listedNames[selected] == selectedText;
    return {true, listed ? selected : -1};
}
