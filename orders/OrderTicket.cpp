/*
 * Builds the CPCL label texts of an order ticket from a gateway print reply. OrderTicket reads the
 * reply and checks row 0 for the header's positions, then returns the header label followed by
 * either one items label holding every row or a title label and one label per row. Each label is
 * assembled with Label, which ends every line with LF and closes with PRINT before encoding as
 * UTF-8. Every value passes through LineValue, and lengths and cuts are counted in code points
 * through Text.
 */
#include "OrderTicket.h"

#include "common/GatewayReply.h"

#include <QString>

#include <algorithm>
#include <string>

namespace {

constexpr int kRowValues = 13;    // name at 11, quantity at 12
// Read only enforces kRowValues, so OrderTicket checks this count for row 0 itself; the header
// reads positions 1, 2, 5, 7 and 15.
constexpr int kHeaderValues = 16; // vial count at 15

// Lengths and cuts count code points, so a letter outside the BMP is never split.
using Text = std::u32string;

// A control character other than TAB; CR and LF among them.
bool IsControl(char32_t c) {
    // Matches U+0000 to U+001F except TAB, plus U+007F to U+009F; so U+000D and U+0085 become
    // blanks while a TAB stays.
    return (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F);
}

// A value as it goes into a CPCL line: a line break in it would start a printer command of its
// own, and other control characters are commands to some printers, so each becomes a blank (one
// for one, the cuts stay where they were).
Text LineValue(const GatewayReply& reply, int row, int position) {
    // Converted to UTF-32 so that size() and substr() below count code points, not UTF-16 units.
    Text text = reply.Value(row, position).toStdU32String();
    std::replace_if(text.begin(), text.end(), IsControl, U' ');
    return text;
}

Text Left(const Text& text, size_t count) {
    // substr clamps the count to the text's end, so a value shorter than count comes back whole.
    return text.substr(0, count);
}

// Not QString::fromStdU32String: it drops a leading U+FEFF, which here belongs to the value.
QString Q(const Text& text) {
    QString out;
    // Each code point becomes one or two UTF-16 units, so this reserves the minimum.
    out.reserve(qsizetype(text.size()));
    for (char32_t c : text)
        out += QChar::fromUcs4(c);
    return out;
}

class Label {
public:
    Label& operator<<(const QString& line) {
        text_ += line;
        text_ += u'\n';
        return *this;
    }
    // Appends PRINT and an empty line, so the text ends "PRINT\n\n"; each call appends them again,
    // so it is a label's last step.
    QByteArray Printed() {
        *this << QStringLiteral("PRINT") << QString();
        return text_.toUtf8();
    }

private:
    QString text_;
};

QString N(int value) {
    return QString::number(value);
}

QByteArray HeaderLabel(const GatewayReply& reply, bool montaj) {
    // Cuts: a number of 20 or more code points keeps 19, a client of 32 or more keeps 31, the date
    // always keeps at most 10.
    Text number = LineValue(reply, 0, 1);
    if (number.size() >= 20)
        number = Left(number, 19);
    const Text date = Left(LineValue(reply, 0, 2), 10);
    Text client = LineValue(reply, 0, 5);
    if (client.size() >= 32)
        client = Left(client, 31);
    const Text address = LineValue(reply, 0, 7);
    const Text vials = LineValue(reply, 0, 15);

    Label label;
    label << "! 0 200 200 360 1"
          << "ON-FEED IGNORE"
          << "POSTFEED IGNORE";
    if (montaj)
        label << "T 4 1 5 0 ======= MONTAJ ========";
    // A number under 12 code points fits after its caption; from 12 on it gets its own text
    // command at x 287. The client breaks the same way at 18, to x 138.
    if (number.size() < 12)
        label << "T 4 0 5 94 Comanda Nr.: " + Q(number);
    else
        label << "T 4 0 5 94 Comanda Nr.:"
              << "T 5 1 287 95 " + Q(number);
    if (client.size() < 18)
        label << "T 4 0 5 172 Client: " + Q(client);
    else
        label << "T 4 0 5 172 Client:"
              << "T 5 1 138 173 " + Q(client);
    // A 50 code-point address prints its first 34 on the line at y 236 and the other 16 on the
    // line at y 266.
    if (address.size() < 35)
        label << "T 5 0 5 236 Adresa: " + Q(address);
    else
        label << "T 5 0 5 236 Adresa: " + Q(Left(address, 34))
              << "T 5 0 5 266 " + Q(address.substr(34));
    label << "T 5 0 5 296 Nr. Sticlute: " + Q(vials) << "T 5 0 28 338 Data comada : " + Q(date);
    return label.Printed();
}

// Everything grows 50 dots per row; for n = 3 the label is 465 high, the box ends at 235, the
// divider at 230, rules sit at 125 and 175, names at 88, 138, 188, and the barcode at 275.
QByteArray ItemsLabel(const GatewayReply& reply) {
    const int n = reply.RowCount();
    Label label;
    label << "! 0 0 200 " + N(50 * n + 315) + " 1"
          << "BOX 26 0 524 " + N(50 * n + 85) + " 8"
          << "L 345 2 345 " + N(50 * n + 80) + " 2"
          << "L 30 75 520 75 2";
    // Starts at 1: the rule under the headings (y 75) is drawn above, so only the rules between
    // rows are added here.
    for (int i = 1; i < n; ++i)
        label << "L 30 " + N(50 * i + 75) + " 520 " + N(50 * i + 75) + " 2";
    label << "T 5 1 116 19 Denumire"
          << "T 5 1 383 19 Cantitate";
    for (int i = 0; i < n; ++i) {
        const QString y = N(88 + 50 * i);
        label << "T 5 0 40 " + y + " " + Q(LineValue(reply, i, 11))
              << "T 5 0 385 " + y + " " + Q(LineValue(reply, i, 12));
    }
    label << "BT 7 0 3"
          << "B 128 2 30 90 9 " + N(50 * n + 125) + " " + Q(LineValue(reply, n - 1, 1));
    return label.Printed();
}

// The box and column headings alone, for the per-row labels printed after it to continue.
QByteArray TitleLabel() {
    Label label;
    label << "! 0 0 200 80 1"
          << "L 345 2 345 80 2"
          << "L 30 2 520 2 2"
          << "L 30 2 30 80 2"
          << "L 520 2 520 80 2"
          << "L 30 75 520 75 2"
          << "T 5 1 116 19 Denumire"
          << "T 5 1 383 19 Cantitate";
    return label.Printed();
}

QByteArray RowLabel(const GatewayReply& reply, int row) {
    // Every row but the last is a 60-dot strip whose side rules run to 60 and join the next strip;
    // the last is 300 high, its rules stop at 50, and it ends with the barcode.
    const bool last = row == reply.RowCount() - 1;
    const QString bottom = last ? QStringLiteral("50") : QStringLiteral("60");
    Label label;
    label << (last ? "! 0 0 200 300 1" : "! 0 0 200 60 1") << "L 345 0 345 " + bottom + " 2"
          << "L 30 50 520 50 2"
          << "L 30 0 30 " + bottom + " 2"
          << "L 520 0 520 " + bottom + " 2"
          << "T 5 0 40 13 " + Q(LineValue(reply, row, 11))
          << "T 5 0 385 13 " + Q(LineValue(reply, row, 12));
    if (last)
        label << "BT 7 0 3"
              << "B 128 2 30 90 9 110 " + Q(LineValue(reply, row, 1));
    return label.Printed();
}

} // namespace

std::optional<std::vector<QByteArray>> OrderTicket(std::string_view printReply, bool montaj) {
    const GatewayReply reply = GatewayReply::Read(printReply, kRowValues);
    if (!reply.Ok() || reply.RowCount() == 0 || reply.ValueCount(0) < kHeaderValues)
        return std::nullopt;
    std::vector<QByteArray> labels{HeaderLabel(reply, montaj)};
    const int n = reply.RowCount();
    // Five rows or more go out label by label: five rows give seven labels (header, title and five
    // rows).
    if (n <= 4) {
        labels.push_back(ItemsLabel(reply));
    } else {
        labels.push_back(TitleLabel());
        for (int i = 0; i < n; ++i)
            labels.push_back(RowLabel(reply, i));
    }
    return labels;
}
