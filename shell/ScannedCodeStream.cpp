#include "ScannedCodeStream.h"

#include "common/AsciiCase.h"

#include <utility>

static bool EndsCode(char c) {
    return c == '\r' || c == '\n';
}

QString CleanScannedCode(const QByteArray& bytes) {
    QString code = AsciiUpper(QString::fromUtf8(bytes));
    code.removeIf([](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
    return code;
}

void ScannedCodeStream::EndCode(QStringList& codes) {
    endsCodes_ = true;
    // Empty pieces (the LF of CR LF, blank lines) are no codes.
    if (!skipping_ && !pending_.isEmpty())
        codes.append(CleanScannedCode(pending_));
    pending_.clear();
    skipping_ = false;
}

QStringList ScannedCodeStream::Add(const QByteArray& packet) {
    QStringList codes;
    qsizetype start = 0;
    while (start <= packet.size()) {
        qsizetype end = start;
        while (end < packet.size() && !EndsCode(packet[end]))
            ++end;
        if (!skipping_) {
            pending_.append(packet.constData() + start, end - start);
            if (pending_.size() > MaxCodeBytes) {
                pending_.clear();
                skipping_ = true;
            }
        }
        if (end == packet.size())
            break;
        EndCode(codes);
        start = end + 1;
    }
    return codes;
}

void ScannedCodeStream::Lose() {
    pending_.clear();
    skipping_ = true;
}

void ScannedCodeStream::Drop() {
    pending_.clear();
    skipping_ = false;
}

bool ScannedCodeStream::TailWaits() const {
    return !endsCodes_ && (skipping_ || !pending_.isEmpty());
}

std::optional<QString> ScannedCodeStream::TailTimedOut() {
    if (!TailWaits())
        return std::nullopt;
    const bool whole = !skipping_;
    const QByteArray tail = std::exchange(pending_, {});
    skipping_ = false;
    return whole ? std::optional<QString>(CleanScannedCode(tail)) : std::nullopt;
}
