#pragma once

#include <QString>
#include <QStringList>

inline constexpr char kWrongAdminPassword[] = "parola ADMIN incorecta!!!!";
inline constexpr char kWrongCurrentPassword[] = "Parola curenta nu corespunde.....";
inline constexpr char kUnconfirmedPassword[] = "Parola introdusa nu este verificata.....";
inline constexpr char kShortPassword[] = "Parola trebuie sa contina cel putin 8 caractere.....";
inline constexpr char kPasswordSaved[] = "Parola salvata cu success.....";
inline constexpr char kSettingsSaved[] =
    "Salvat cu success.... va rugam inchideti si redeschideti APP";

// New passwords shorter than this many UTF-16 code units are refused.
inline constexpr int kMinimumPasswordLength = 8;

// The agent item to select for a stored agent identifier: the first whose code equals it
// exactly; -1 for none, also for an empty identifier. A mere "contains" would let "12" pick
// "112.A" and file orders under another agent.
int AgentItemIndex(const QStringList& items, const QString& agentId);

// The message of the first check a password change fails, in the order the user is told; empty
// when the change may go ahead.
QString PasswordChangeRefusal(const QString& storedPassword, const QString& current,
                              const QString& newPassword, const QString& confirmation);

// What a save does with one device choice (printer or scanner).
struct DeviceSaveChoice {
    // The search marker goes: the search is answered by this save.
    bool clearsMarker = false;
    // The listed device whose name and identifier are written; -1 writes none.
    int listedIndex = -1;
};

// A choice is saved after a search of this visit or an earlier one (searchDone) when the agent
// picked an item with a name in this visit; an item the program selected is no choice, and the
// stored device stays. The device is the one the search listed at that index, while the choice
// still shows its name; a choice refilled since (listing dropped) writes nothing.
DeviceSaveChoice DeviceToSave(bool searchDone, bool picked, const QStringList& listedNames,
                              int selected, const QString& selectedText);
