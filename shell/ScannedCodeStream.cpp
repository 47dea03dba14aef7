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

// Empty pieces (the LF of CR LF, blank lines, tabs alone) are no codes: the agent would be told
// that an empty code was not found.
static std::optional<QString> CodeOf(const QByteArray& piece) {
    QString code = CleanScannedCode(piece);
    return code.isEmpty() ? std::nullopt : std::optional<QString>(std::move(code));
}

void ScannedCodeStream::EndCode(QStringList& codes) {
    endsCodes_ = true;
    if (!skipping_)
        if (std::optional<QString> code = CodeOf(pending_))
            codes.append(std::move(*code));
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
    return whole ? CodeOf(tail) : std::nullopt;
}
