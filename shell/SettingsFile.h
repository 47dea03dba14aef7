#pragma once

#include <QString>

#include <utility>
#include <vector>

struct AppState;

inline constexpr char kSettingsSection[] = "setari";
inline constexpr char kSettingUrl[] = "url";
inline constexpr char kSettingIdAgent[] = "idAgent";
inline constexpr char kSettingNumePrint[] = "numePrint";
inline constexpr char kSettingIdentPrint[] = "IdentPrint";
inline constexpr char kSettingNumeBarCode[] = "numeBarCode";
inline constexpr char kSettingIdentBarCode[] = "IdentBarCode";
inline constexpr char kSettingPass[] = "pass";

// Shown when a save or a password change does not reach the disk; the file's path follows it.
inline constexpr char kSettingsFileUnwritable[] = "Fisierul de setari nu poate fi scris..... ";

// The application's only file: an ini file with the section "setari", in the syntax of
// QSettings::IniFormat. It is opened for each read or write and closed right after, and nothing
// of it is kept in between, so every call sees what is on disk, also after a failed write.
class SettingsFile {
public:
    // <documents folder>/<executable base name>.ini
    SettingsFile();
    explicit SettingsFile(QString path);

    const QString& Path() const { return path_; }

    // The stored text, or defaultValue when the file or the key is missing (or unreadable).
    QString ReadString(const QString& key, const QString& defaultValue = {}) const;
    // Replaces the key's line (or adds it) and leaves every other line as it was; the file is
    // replaced whole or not at all. False when the file could not be read or written.
    bool WriteString(const QString& key, const QString& value) const;
    // Several keys in one opening, in the given order.
    bool WriteStrings(const std::vector<std::pair<QString, QString>>& values) const;

    static QString DefaultPath();
    // "lensorders" -> "lensorders.ini"; only the last extension is replaced.
    static QString FileNameFor(const QString& executablePath);

private:
    QString path_;
};

// The main menu's start-up reading: device identifiers and password from the file, and the
// scanner identifiers chosen from the stored scanner name.
void ReadStartupSettings(AppState& state, const SettingsFile& file);
