#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The codes of one barcode scanner, cut from the stream of its notifications. A scanner may
// split a code over several packets or put two codes in one; a code ends at CR or LF.
// Scanners that never end a code are served by a pause: a tail left without a following packet
// for TailWaitMs becomes a code, until the scanner has once ended a code itself. A piece that
// cleans to nothing is no code.
class ScannedCodeStream {
public:
    static constexpr int MaxCodeBytes = 4096;
    static constexpr int TailWaitMs = 250;

    // One notified value; the codes it completes, in order.
    QStringList Add(const QByteArray& packet);
    // A notification that came with an error status: its bytes are lost, so what belongs to the
    // same code is thrown away up to the next end of a code.
    void Lose();
    // The scanner went away: the partial code will not be continued.
    void Drop();

    // A tail (or a lost code being skipped) waits for TailWaitMs without a packet.
    bool TailWaits() const;
    // No packet came in time: the tail as a code, if one waits.
    std::optional<QString> TailTimedOut();

private:
    void EndCode(QStringList& codes);

    QByteArray pending_;
    bool skipping_ = false;  // the rest of an overlong or damaged code
    bool endsCodes_ = false; // the scanner has ended a code with CR or LF
};

// A code's bytes as text: UTF-8 (bad bytes as U+FFFD), a to z upper-cased, CR, LF and tabs
// removed.
QString CleanScannedCode(const QByteArray& bytes);
