// libFuzzer target for the scanner's code assembly: notifications, lost notifications, the
// scanner going away and the tail's pause, in any order, against a model that cuts the whole
// stream into pieces at CR and LF. Input: a list of steps. A step byte below 0xf0 is a packet of
// that many bytes (mod 64) and a repeat byte: from 0xc0 on the bytes are repeated 4 times
// (repeat - 0xbf), so a code can pass the cap. 0xf0-0xf3 loses a notification, 0xf4-0xf7 drops
// the scanner, the rest times the tail out.
#include "fuzz/FuzzInput.h"

#include "shell/ScannedCodeStream.h"

#include <algorithm>

namespace {

// What the scanner has sent since the last end of a code, whole or damaged.
struct Model {
    QByteArray piece;
    bool damaged = false;
    bool endsCodes = false;

    bool Usable() const { return !damaged && piece.size() <= ScannedCodeStream::MaxCodeBytes; }

    QStringList Add(const QByteArray& packet) {
        QStringList codes;
        const char* bytes = packet.constData();
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            while (end < packet.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
            // Past the cap the piece is lost anyway; one byte over is enough to tell.
            piece.append(bytes + start,
                         std::min(end - start, ScannedCodeStream::MaxCodeBytes + 1 - piece.size()));
            if (end == packet.size())
                return codes;
            endsCodes = true;
            if (Usable()) {
                const QString code = CleanScannedCode(piece);
                if (!code.isEmpty())
                    codes.append(code);
            }
            piece.clear();
            damaged = false;
            start = end + 1;
        }
    }
    bool TailWaits() const { return !endsCodes && (damaged || !piece.isEmpty()); }
};

void CheckCode(const QString& code) {
    FuzzCheck(!code.isEmpty(), "an empty code");
    FuzzCheck(code.size() <= ScannedCodeStream::MaxCodeBytes, "a code longer than the cap");
    FuzzCheck(std::none_of(code.begin(), code.end(),
                           [](QChar c) {
                               return c == u'\r' || c == u'\n' || c == u'\t' ||
                                      (c >= u'a' && c <= u'z');
                           }),
              "a code holds a line end, a tab or a lower-case letter");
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
            for (const QString& code : codes)
                CheckCode(code);
        } else if (step < 0xf4) {
            stream.Lose();
            model.piece.clear();
            model.damaged = true;
        } else if (step < 0xf8) {
            stream.Drop();
            model.piece.clear();
            model.damaged = false;
        } else {
            const std::optional<QString> tail = stream.TailTimedOut();
            const bool expected =
                model.TailWaits() && model.Usable() && !CleanScannedCode(model.piece).isEmpty();
            FuzzCheck(tail.has_value() == expected, "a tail code exactly when one waits whole");
            if (tail) {
                FuzzCheck(*tail == CleanScannedCode(model.piece), "the tail's code");
                CheckCode(*tail);
            }
            if (model.TailWaits()) {
                model.piece.clear();
                model.damaged = false;
            }
        }
        FuzzCheck(stream.TailWaits() == model.TailWaits(), "a tail waits exactly when one is left");
    }
    return 0;
}
