#pragma once

#include <QString>

#include <utility>
#include <vector>

inline constexpr char kSettingsSection[] = "setari";
inline constexpr char kSettingUrl[] = "url";
inline constexpr char kSettingIdAgent[] = "idAgent";
inline constexpr char kSettingNumePrint[] = "numePrint";
inline constexpr char kSettingIdentPrint[] = "IdentPrint";
inline constexpr char kSettingNumeBarCode[] = "numeBarCode";
inline constexpr char kSettingIdentBarCode[] = "IdentBarCode";
inline constexpr char kSettingPass[] = "pass";

// The application's only file: an ini file with the section "setari". It is opened for each read
// or write and closed right after, so every call sees what is on disk.
class SettingsFile {
public:
    // <documents folder>/<executable base name>.ini
    SettingsFile();
    explicit SettingsFile(QString path);

    const QString& Path() const { return path_; }

    // The stored text, or defaultValue when the file or the key is missing (or unreadable).
    QString ReadString(const QString& key, const QString& defaultValue = {}) const;
    // Writes and syncs; false when the file could not be written.
    bool WriteString(const QString& key, const QString& value) const;
    // Several keys in one opening, in the given order.
    bool WriteStrings(const std::vector<std::pair<QString, QString>>& values) const;

    static QString DefaultPath();
    // "lensorders" -> "lensorders.ini"; only the last extension is replaced.
    static QString FileNameFor(const QString& executablePath);

private:
    QString path_;
};
