#include "SettingsFile.h"

#include "ScannerIdentifiers.h"
#include "SettingsPassword.h"
#include "state/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>
#include <optional>

// The file is read and written here rather than through QSettings: QSettings keeps one parsed
// copy per file for the whole process, and after a failed write its pending values stay in that
// copy, are returned by later reads and reach the disk with the next write. The syntax is the one
// QSettings::IniFormat reads and writes, so files of either kind read the same in both; where this
// reader differs, it reads a line as one line (a quote left open by hand does not run on into the
// lines below, a trailing backslash does not join the next one, and a comma is text).

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// Blanks around a value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// C escapes: the letter after "\" and the character it stands for. QSettings writes the first
// nine and reads them all.
constexpr char kEscapes[][2] = {{'a', '\a'},  {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                {'r', '\r'},  {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                {'\\', '\\'}, {'?', '?'},  {'\'', '\''}};
constexpr int kWrittenEscapes = 9;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int OctValue(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// A section or key name: "\" stands for "/", "%XX" and "%UXXXX" for one UTF-16 unit.
QString UnescapedName(QByteArrayView text) {
    const QString decoded = QString::fromUtf8(text);
    QString name;
    name.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            name += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == decoded.size()) {
            name += c;
            ++i;
            continue;
        }
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = first + digits <= decoded.size();
        const ushort unit = ok ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            name += u'%';
            ++i;
            continue;
        }
        name += QChar(unit);
        i = first + digits;
    }
    return name;
}

QByteArray EscapedName(const QString& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray text;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            text += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            text += char(c);
        } else if (c <= 0xFF) {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0xF];
        } else {
            text += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                text += kHex[(c >> shift) & 0xF];
        }
    }
    return text;
}

// The text of a value: quotes group, backslash escapes as in C ("\x" and octal take every digit
// that follows), blanks around the value dropped unless quoted.
QString UnescapedValue(QByteArrayView text) {
    QString value;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    qsizetype keep = 0; // trailing blanks before this length came from escapes or quotes
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            keep = value.size();
        } else if (c == '\\') {
            if (++i == text.size()) {
                keep = value.size(); // a backslash that ends the value keeps the blanks before it
                break;
            }
            const char e = text[i++];
            const auto simple = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                             [e](const char* entry) { return entry[0] == e; });
            if (simple != std::end(kEscapes)) {
                value += QLatin1Char((*simple)[1]);
            } else if (e == 'x' || OctValue(e) >= 0) {
                const bool hex = e == 'x';
                char16_t unit = hex ? 0 : char16_t(OctValue(e));
                bool any = !hex; // "\x" without a digit stands for nothing
                for (; i < text.size(); ++i) {
                    const int digit = hex ? HexValue(text[i]) : OctValue(text[i]);
                    if (digit < 0)
                        break;
                    unit = char16_t(unit * (hex ? 16 : 8) + digit);
                    any = true;
                }
                if (any)
                    value += QChar(unit);
            }
            // any other escaped character stands for nothing
            keep = value.size();
        } else {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\\')
                ++end;
            value += QString::fromUtf8(text.sliced(i, end - i));
            i = end;
        }
    }
    if (!quoted) {
        qsizetype end = value.size();
        while (end > keep && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
            --end;
        value.truncate(end);
    }
    return value;
}

// QSettings marks typed values with a leading "@" and doubles the "@" of a text that has one;
// it reads "@Invalid()" as no value. Other typed values are taken as the text they are written as.
std::optional<QString> StoredText(const QString& value) {
    if (value == u"@Invalid()")
        return std::nullopt;
    // How it writes a text that holds a NUL character.
    if (value.startsWith(u"@String(") && value.endsWith(u')'))
        return value.sliced(8).chopped(1);
    if (value.startsWith(u"@@"))
        return value.sliced(1);
    return value;
}

// The value as QSettings writes a text: UTF-8, C escapes for control characters, backslash and
// quote, and quotes around it when it holds ";", "," or "=" or starts or ends with a blank.
QByteArray EscapedValue(const QString& text) {
    const QString value = text.contains(QChar::Null) ? QStringLiteral("@String(") + text + u')'
                          : text.startsWith(u'@')    ? u'@' + text
                                                     : text;
    QByteArray out;
    bool needsQuotes = false;
    bool hexFollows = false; // a hex digit after "\x.." or "\0" would be read as part of it
    qsizetype runStart = -1;
    const auto flushRun = [&](qsizetype end) {
        if (runStart >= 0)
            out += QStringView(value).sliced(runStart, end - runStart).toUtf8();
        runStart = -1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (hexFollows && c < 0x80 && HexValue(char(c)) >= 0) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        hexFollows = false;
        const auto escape =
            std::find_if(std::begin(kEscapes), std::begin(kEscapes) + kWrittenEscapes,
                         [c](const char* entry) { return char16_t(entry[1]) == c; });
        if (escape != std::begin(kEscapes) + kWrittenEscapes) {
            flushRun(i);
            out += '\\';
            out += (*escape)[0];
        } else if (c == 0) {
            flushRun(i);
            out += "\\0";
            hexFollows = true;
        } else if (c <= 0x1F) {
            flushRun(i);
            out += "\\x" + QByteArray::number(uint(c), 16);
            hexFollows = true;
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    flushRun(value.size());
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// One line of the file as it stands, with the line end it had.
struct Line {
    QByteArray text;
    QByteArray end;
};

struct LineParts {
    enum Kind { Other, Section, Entry } kind = Other;
    QString name; // the section's or the key's, unescaped
    QByteArrayView value;
};

// What one line says. ";" outside quotes starts a comment; "=" outside quotes ends the key.
LineParts Split(QByteArrayView line) {
    // Only leading white space goes: trailing blanks belong to the value (a quoted one keeps them).
    while (!line.isEmpty() && line.first(1).trimmed().isEmpty())
        line = line.sliced(1);
    LineParts parts;
    if (line.isEmpty() || line.front() == ';')
        return parts;
    bool inQuotes = false;
    qsizetype equals = -1;
    qsizetype end = line.size();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == '=' && equals < 0) {
            equals = i;
        } else if (c == ';') {
            end = i;
            break;
        }
    }
    if (line.front() == '[') {
        const QByteArrayView header = line.first(end);
        const qsizetype close = header.indexOf(']');
        const QByteArrayView name = header.sliced(1, (close < 0 ? end : close) - 1).trimmed();
        parts.kind = LineParts::Section;
        if (name.compare("general", Qt::CaseInsensitive) == 0)
            parts.name.clear();
        else if (name.compare("%general", Qt::CaseInsensitive) == 0)
            parts.name = QString::fromLatin1(name.sliced(1));
        else
            parts.name = UnescapedName(name);
        return parts;
    }
    if (equals < 0 || equals >= end)
        return parts;
    parts.kind = LineParts::Entry;
    parts.name = UnescapedName(line.first(equals).trimmed());
    parts.value = line.sliced(equals + 1, end - equals - 1);
    return parts;
}

// The file as lines; "\n", "\r\n" and a lone "\r" each end a line.
struct IniText {
    QByteArray bom;
    std::vector<Line> lines;

    explicit IniText(QByteArrayView data) {
        if (data.startsWith(kBom)) {
            bom = kBom;
            data = data.sliced(3);
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (data[i] != '\n' && data[i] != '\r')
                continue;
            const qsizetype endSize =
                data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n' ? 2 : 1;
            lines.push_back({data.sliced(start, i - start).toByteArray(),
                             data.sliced(i, endSize).toByteArray()});
            i += endSize - 1;
            start = i + 1;
        }
        if (start < data.size())
            lines.push_back({data.sliced(start).toByteArray(), {}});
    }

    // The line end of the file's first line; "\n" for a new file.
    QByteArray LineEnd() const {
        return lines.empty() || lines.front().end.isEmpty() ? QByteArray("\n") : lines.front().end;
    }

    // Calls visit(index, parts, inSection) for every line.
    template <class Visit> void ForEach(Visit visit) const {
        bool inSection = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const LineParts parts = Split(lines[i].text);
            if (parts.kind == LineParts::Section)
                inSection = parts.name == QLatin1String(kSettingsSection);
            visit(i, parts, inSection);
        }
    }

    // The last line for key in our section wins, as in QSettings.
    std::optional<QString> Value(const QString& key) const {
        std::optional<QString> value;
        ForEach([&](size_t, const LineParts& parts, bool inSection) {
            if (inSection && parts.kind == LineParts::Entry && parts.name == key)
                value = StoredText(UnescapedValue(parts.value));
        });
        return value;
    }

    // Replaces the key's line in our section (dropping earlier ones it overrides), or adds one at
    // the end of the section, or the section at the end of the file. Every other line stays.
    void Set(const QString& key, const QString& value) {
        const QByteArray text = EscapedName(key) + '=' + EscapedValue(value);
        std::vector<size_t> found;
        std::optional<size_t> sectionEnd; // the last line of our section that is not blank
        ForEach([&](size_t i, const LineParts& parts, bool inSection) {
            if (!inSection)
                return;
            if (parts.kind == LineParts::Entry && parts.name == key)
                found.push_back(i);
            if (!lines[i].text.trimmed().isEmpty())
                sectionEnd = i;
        });
        if (!found.empty()) {
            lines[found.back()].text = text;
            for (auto at = found.rbegin() + 1; at != found.rend(); ++at)
                lines.erase(lines.begin() + std::ptrdiff_t(*at));
            return;
        }
        const QByteArray end = LineEnd();
        if (!sectionEnd) {
            if (!lines.empty()) {
                if (lines.back().end.isEmpty())
                    lines.back().end = end;
                if (!lines.back().text.trimmed().isEmpty())
                    lines.push_back({{}, end});
            }
            lines.push_back({'[' + EscapedName(QLatin1String(kSettingsSection)) + ']', end});
            sectionEnd = lines.size() - 1;
        }
        Line& before = lines[*sectionEnd];
        if (before.end.isEmpty())
            before.end = end;
        lines.insert(lines.begin() + std::ptrdiff_t(*sectionEnd + 1), Line{text, end});
    }

    QByteArray Bytes() const {
        QByteArray data = bom;
        for (const Line& line : lines)
            data += line.text + line.end;
        return data;
    }
};

} // namespace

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
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    return IniText(file.readAll()).Value(key).value_or(defaultValue);
}

bool SettingsFile::WriteString(const QString& key, const QString& value) const {
    return WriteStrings({{key, value}});
}

bool SettingsFile::WriteStrings(const std::vector<std::pair<QString, QString>>& values) const {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QByteArray data;
    if (info.exists()) {
        // A file that cannot be read is not replaced: its other keys would be lost.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    IniText text(data);
    for (const auto& [key, value] : values)
        text.Set(key, value);
    // The new text replaces the old one whole or not at all.
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.Bytes();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void ReadStartupSettings(AppState& state, const SettingsFile& file) {
    state.PrinterIdentifier = file.ReadString(QLatin1String(kSettingIdentPrint));
    state.ScannerIdentifier = file.ReadString(QLatin1String(kSettingIdentBarCode));
    const QString scannerName = file.ReadString(QLatin1String(kSettingNumeBarCode));
    state.SettingsPassword =
        file.ReadString(QLatin1String(kSettingPass), DefaultSettingsPassword());
    const ScannerIdentifiers ids = ChooseScannerIdentifiers(scannerName);
    state.ScannerServiceUuid = ids.ServiceUuid;
    state.ScannerCharacteristicUuid = ids.CharacteristicUuid;
}
