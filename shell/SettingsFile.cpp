#include "SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

static QString SectionKey(const QString& key) {
    return QLatin1String(kSettingsSection) + u'/' + key;
}

// The text after "=" of the last line for key in our section, as another writer left it.
// Used where QSettings would read the line as something other than one string: an unquoted
// "Zebra, ZQ520" comes back from it as a list with the blank after the comma lost.
static QString RawValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString section = u'[' + QLatin1String(kSettingsSection) + u']';
    bool inSection = false;
    QString value;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == section;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0 && QStringView(line).first(eq).trimmed() == key)
            value = line.sliced(eq + 1).trimmed();
    }
    return value;
}

// A value that QSettings does not read as one string (a list, an "@Type(...)" value).
static bool IsForeignValue(const QVariant& value) {
    return value.isValid() && value.typeId() != QMetaType::QString;
}

SettingsFile::SettingsFile() : path_(DefaultPath()) {}

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

QString SettingsFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' +
           FileNameFor(QCoreApplication::applicationFilePath());
}

QString SettingsFile::FileNameFor(const QString& executablePath) {
    return QFileInfo(executablePath).completeBaseName() + QStringLiteral(".ini");
}

QString SettingsFile::ReadString(const QString& key, const QString& defaultValue) const {
    const QVariant value = QSettings(path_, QSettings::IniFormat).value(SectionKey(key));
    if (!value.isValid())
        return defaultValue;
    if (IsForeignValue(value))
        return RawValue(path_, key);
    return value.toString();
}

bool SettingsFile::WriteString(const QString& key, const QString& value) const {
    return WriteStrings({{key, value}});
}

bool SettingsFile::WriteStrings(const std::vector<std::pair<QString, QString>>& values) const {
    QSettings settings(path_, QSettings::IniFormat);
    // QSettings rewrites the whole file; foreign lines of our section would come back in its own
    // list syntax ("a,b" as "a, b"), so store them as the texts they read as.
    settings.beginGroup(QLatin1String(kSettingsSection));
    for (const QString& key : settings.childKeys()) {
        if (IsForeignValue(settings.value(key)))
            settings.setValue(key, RawValue(path_, key));
    }
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    // A FormatError only says that unreadable lines of an outside writer were dropped.
    return settings.status() != QSettings::AccessError;
}
