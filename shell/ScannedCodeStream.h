#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The codes of one barcode scanner, cut from the stream of its notifications. A code ends at CR
// or LF, or with its notification: a scanner splits only a code longer than one packet, so the
// unended tail of a notification is continued by the next one only when the notification filled
// a packet (20 bytes or the link's packet size), or when the scanner has shown that it ends its
// codes with CR or LF. A full packet with nothing after it for TailWaitMs ends its code too.
// One final NUL of a notification is a terminator, not part of the code.
class ScannedCodeStream {
public:
    static constexpr int MaxCodeBytes = 4096;
    static constexpr int TailWaitMs = 250;
    // What every link carries (the smallest MTU, 23, less the 3-byte header).
    static constexpr int SmallestPacketBytes = 20;

    // The link's packet size, MTU - 3. A notification of this size or of SmallestPacketBytes
    // may be continued by the next one.
    void SetPacketSize(int bytes);

    // One notified value; the codes it completes, in order. An empty value (or a lone NUL) with
    // no code in progress is an empty code.
    QStringList Add(const QByteArray& packet);
    // A notification that came with an error status: its bytes are lost, so a code in progress is
    // thrown away up to its end. With none in progress nothing is skipped.
    void Lose();
    // The scanner went away: the partial code will not be continued, and the next scanner may
    // end its codes differently.
    void Drop();

    // A tail (or a lost code being skipped) waits for TailWaitMs for the rest of its code.
    bool TailWaits() const;
    // No packet came in time: the tail as a code, if one waits.
    std::optional<QString> TailTimedOut();

private:
    bool InCode() const;
    void Append(const char* bytes, qsizetype size);
    void EndCode(QStringList& codes);

    int packetSize_ = SmallestPacketBytes;
    QByteArray pending_;
    bool skipping_ = false;  // the rest of an overlong or damaged code
    bool endsCodes_ = false; // the scanner has ended a code with CR or LF
};

// A code's bytes as text: UTF-8 (bad bytes as U+FFFD), a to z upper-cased, CR, LF and tabs
// removed.
QString CleanScannedCode(const QByteArray& bytes);
