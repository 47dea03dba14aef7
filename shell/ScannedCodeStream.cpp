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

// Pieces that clean to nothing (the LF of CR LF, blank lines, tabs alone) are no codes: the agent
// would be told that an empty code was not found.
static std::optional<QString> CodeOf(const QByteArray& piece) {
    QString code = CleanScannedCode(piece);
    return code.isEmpty() ? std::nullopt : std::optional<QString>(std::move(code));
}

void ScannedCodeStream::SetPacketSize(int bytes) {
    packetSize_ = bytes;
}

bool ScannedCodeStream::InCode() const {
    return skipping_ || !pending_.isEmpty();
}

void ScannedCodeStream::Append(const char* bytes, qsizetype size) {
    if (skipping_)
        return;
    pending_.append(bytes, size);
    if (pending_.size() > MaxCodeBytes) {
        pending_.clear();
        skipping_ = true;
    }
}

void ScannedCodeStream::EndCode(QStringList& codes) {
    if (!skipping_)
        if (std::optional<QString> code = CodeOf(pending_))
            codes.append(std::move(*code));
    pending_.clear();
    skipping_ = false;
}

QStringList ScannedCodeStream::Add(const QByteArray& packet) {
    QStringList codes;
    // The length counts as the packet arrived: a piece of a longer code carries no NUL
    // terminator, so a packet ending with one is the last of its code, whatever its length.
    const bool endsWithNul = packet.endsWith('\0');
    const bool full =
        !endsWithNul && (packet.size() == SmallestPacketBytes || packet.size() == packetSize_);
    const qsizetype size = endsWithNul ? packet.size() - 1 : packet.size();
    if (size == 0) {
        // After a full packet this is the end of a code that filled it (a zero-length packet or
        // the NUL that did not fit), not a second, empty code.
        if (InCode())
            EndCode(codes);
        else
            codes.append(QString());
        return codes;
    }
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < size && !EndsCode(packet[end]))
            ++end;
        Append(packet.constData() + start, end - start);
        if (end == size)
            break;
        endsCodes_ = true;
        EndCode(codes);
        start = end + 1;
    }
    // A final NUL ends its code also for a scanner that ends codes with CR or LF.
    if (endsWithNul || (!full && !endsCodes_))
        EndCode(codes);
    return codes;
}

void ScannedCodeStream::Lose() {
    // With no code in progress the next notification starts a code, as far as can be told:
    // skipping it would throw a good code away.
    if (!InCode())
        return;
    pending_.clear();
    skipping_ = true;
}

void ScannedCodeStream::Drop() {
    pending_.clear();
    skipping_ = false;
    // A scanner that connects next may not end its codes: its codes must not wait for a CR.
    endsCodes_ = false;
}

bool ScannedCodeStream::TailWaits() const {
    return !endsCodes_ && InCode();
}

std::optional<QString> ScannedCodeStream::TailTimedOut() {
    if (!TailWaits())
        return std::nullopt;
    const bool whole = !skipping_;
    const QByteArray tail = std::exchange(pending_, {});
    skipping_ = false;
    return whole ? CodeOf(tail) : std::nullopt;
}
