// libFuzzer target for the scanner's code assembly: notifications, lost notifications, the
// scanner going away, the tail's pause and the link's packet size, in any order, against a model
// that marks where the stream's codes end. Input: a list of steps. A step byte below 0xf0 is a
// packet of that many bytes (mod 64) and a repeat byte: from 0xc0 on the bytes are repeated
// 4 times (repeat - 0xbf), so a code can pass the cap. 0xf0-0xf3 loses a notification,
// 0xf4-0xf7 drops the scanner, 0xf8-0xfb times the tail out, 0xfc-0xff sets the packet size to
// 20 plus the next byte.
#include "fuzz/FuzzInput.h"

#include "shell/ScannedCodeStream.h"

#include <algorithm>

namespace {

// What the scanner has sent since the last end of a code, whole or damaged, and what it has shown
// of itself. Each packet is judged whole: where its codes end, and whether its last one goes on.
struct Model {
    QByteArray piece;
    bool damaged = false;   // a lost notification, or the cap passed
    bool endsCodes = false; // a CR or LF seen since the scanner came
    int packetSize = ScannedCodeStream::SmallestPacketBytes;

    bool InCode() const { return damaged || !piece.isEmpty(); }
    bool Usable() const { return !damaged && piece.size() <= ScannedCodeStream::MaxCodeBytes; }
    bool TailWaits() const { return !endsCodes && InCode(); }

    void End(QStringList& codes) {
        if (Usable()) {
            const QString code = CleanScannedCode(piece);
            if (!code.isEmpty())
                codes.append(code);
        }
        piece.clear();
        damaged = false;
    }

    QStringList Add(const QByteArray& packet) {
        QStringList codes;
        const bool nulEnded = !packet.isEmpty() && packet.back() == '\0';
        const QByteArray body = nulEnded ? packet.first(packet.size() - 1) : packet;
        if (body.isEmpty()) {
            // The end of the code in progress, or an empty code of its own.
            if (InCode())
                End(codes);
            else
                codes.append(QString());
            return codes;
        }
        const QList<QByteArray> lines = QByteArray(body).replace('\r', '\n').split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                endsCodes = true;
                End(codes);
            }
            // Past the cap the piece is lost anyway; one byte over is enough to tell.
            piece.append(lines[i].first(std::min<qsizetype>(
                lines[i].size(), ScannedCodeStream::MaxCodeBytes + 1 - piece.size())));
            if (piece.size() > ScannedCodeStream::MaxCodeBytes)
                damaged = true;
        }
        // A NUL ends the code whatever the scanner is; only a full packet may be cut mid-code,
        // unless the scanner ends its codes itself.
        const bool full = !nulEnded && (packet.size() == ScannedCodeStream::SmallestPacketBytes ||
                                        packet.size() == packetSize);
        if (nulEnded || (!full && !endsCodes))
            End(codes);
        return codes;
    }
};

void CheckCode(const QString& code) {
    FuzzCheck(code.size() <= ScannedCodeStream::MaxCodeBytes, "a code longer than the cap");
    FuzzCheck(std::none_of(code.begin(), code.end(),
                           [](QChar c) {
                               return c == u'\r' || c == u'\n' || c == u'\t' ||
                                      (c >= u'a' && c <= u'z');
                           }),
              "a code holds a line end, a tab or a lower-case letter");
}

// Besides matching the model: clean codes within the cap, and an empty code only as the whole
// answer to an empty notification.
void CheckPacketCodes(const QByteArray& packet, const QStringList& codes) {
    for (const QString& code : codes) {
        CheckCode(code);
        if (code.isEmpty())
            FuzzCheck(codes.size() == 1 && (packet.isEmpty() || packet == QByteArray(1, '\0')),
                      "an empty code from anything but an empty notification");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScannedCodeStream stream;
    Model model;
    size_t at = 0;
    // A few codes past the cap are enough; more bytes would only slow the run down.
    qsizetype fed = 0;
    while (at < size && fed <= 4 * ScannedCodeStream::MaxCodeBytes) {
        const uint8_t step = data[at++];
        if (step < 0xf0) {
            const size_t length = std::min<size_t>(step % 64, size - at);
            const int r = at + length < size ? data[at + length] : 0;
            const int repeat = r < 0xc0 ? 1 : 4 * (r - 0xbf);
            const QByteArray part(reinterpret_cast<const char*>(data) + at, qsizetype(length));
            at += length + 1;
            const QByteArray packet = part.repeated(repeat);
            fed += packet.size();
            const QStringList codes = stream.Add(packet);
            FuzzCheck(codes == model.Add(packet), "the codes of a packet");
            CheckPacketCodes(packet, codes);
        } else if (step < 0xf4) {
            stream.Lose();
            // With nothing in progress the lost bytes end nothing and damage nothing.
            if (model.InCode()) {
                model.piece.clear();
                model.damaged = true;
            }
        } else if (step < 0xf8) {
            stream.Drop();
            model.piece.clear();
            model.damaged = false;
            model.endsCodes = false;
        } else if (step < 0xfc) {
            const std::optional<QString> tail = stream.TailTimedOut();
            const bool expected =
                model.TailWaits() && model.Usable() && !CleanScannedCode(model.piece).isEmpty();
            FuzzCheck(tail.has_value() == expected, "a tail code exactly when one waits whole");
            if (tail) {
                FuzzCheck(*tail == CleanScannedCode(model.piece), "the tail's code");
                FuzzCheck(!tail->isEmpty(), "an empty tail code");
                CheckCode(*tail);
            }
            if (model.TailWaits()) {
                model.piece.clear();
                model.damaged = false;
            }
        } else {
            const int extra = at < size ? data[at++] : 0;
            stream.SetPacketSize(ScannedCodeStream::SmallestPacketBytes + extra);
            model.packetSize = ScannedCodeStream::SmallestPacketBytes + extra;
        }
        FuzzCheck(stream.TailWaits() == model.TailWaits(), "a tail waits exactly when one is left");
    }
    return 0;
}
