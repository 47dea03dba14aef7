// libFuzzer target for the ticket made from the print rows: it is made exactly from a reply that
// holds the positions read, and its labels have the lines their layout gives whatever the
// values hold; no value adds a CPCL line or command. The first byte's low bit is the fitting
// mark; with its second bit the rest is a plain reply, else the second byte picks a row count
// and the rest is the rows' values, split at zero bytes, which are put in a well-formed reply.
#include "fuzz/FuzzInput.h"

#include "common/GatewayReply.h"
#include "orders/OrderTicket.h"

#include <QString>
#include <QStringList>

#include <string>

namespace {

constexpr int kValuesPerRow = 16;

std::string JsonString(std::string_view bytes) {
    // Invalid UTF-8 would only fail the reading; keep the values readable.
    const QByteArray text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8();
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string RowsReply(int rows, std::string_view input) {
    std::vector<std::string_view> values;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        values.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::string reply = "[";
    for (int row = 0; row < rows; ++row) {
        reply += row ? ",[" : "[";
        for (int p = 0; p < kValuesPerRow; ++p) {
            const size_t k = size_t(row) * kValuesPerRow + p;
            reply += (p ? "," : "") + JsonString(k < values.size() ? values[k] : "");
        }
        reply += "]";
    }
    return reply + "]";
}

qsizetype Length(const GatewayReply& reply, int row, int position) {
    return reply.Value(row, position).toUcs4().size();
}

// The lines of each label as its layout gives them, the closing "PRINT" and blank line included.
std::vector<int> LayoutLines(const GatewayReply& reply, bool montaj) {
    const int n = reply.RowCount();
    const int header = 3 + (montaj ? 1 : 0) + (Length(reply, 0, 1) < 12 ? 1 : 2) +
                       (Length(reply, 0, 5) < 18 ? 1 : 2) + (Length(reply, 0, 7) < 35 ? 1 : 2) + 2 +
                       2;
    std::vector<int> lines{header};
    if (n <= 4) {
        lines.push_back(3 * n + 9);
    } else {
        lines.push_back(10);
        for (int row = 0; row < n; ++row)
            lines.push_back(row == n - 1 ? 11 : 9);
    }
    return lines;
}

bool IsCommandLine(const QString& line) {
    static const QStringList starts{"! 0 ", "T ", "L ", "BOX ", "BT ", "B "};
    if (line == u"ON-FEED IGNORE" || line == u"POSTFEED IGNORE" || line == u"PRINT")
        return true;
    for (const QString& start : starts)
        if (line.startsWith(start))
            return true;
    return false;
}

void CheckLabel(const QByteArray& label, int expectedLines) {
    FuzzCheck(!label.contains('\r'), "a CR in a label");
    FuzzCheck(label.count('\n') == expectedLines, "a label's lines differ from its layout");
    FuzzCheck(label.endsWith("PRINT\n\n"), "a label ends with PRINT and a blank line");
    const QStringList lines = QString::fromUtf8(label).split(u'\n');
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        FuzzCheck(IsCommandLine(lines[i]), "a label line that is no command");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const bool montaj = data[0] & 1;
    const std::string text = data[0] & 2 ? std::string(FuzzText(data + 1, size - 1))
                                         : RowsReply(data[1] % 9 + 1, FuzzText(data + 2, size - 2));
    const auto labels = OrderTicket(text, montaj);
    const GatewayReply reply = GatewayReply::Read(text, 13);
    const bool printable = reply.Ok() && reply.RowCount() > 0 && reply.ValueCount(0) >= 16;
    FuzzCheck(labels.has_value() == printable, "a ticket exactly from a reply with its positions");
    if (!labels)
        return 0;
    const std::vector<int> layout = LayoutLines(reply, montaj);
    FuzzCheck(labels->size() == layout.size(), "the ticket's labels");
    for (size_t i = 0; i < layout.size(); ++i)
        CheckLabel((*labels)[i], layout[i]);
    // The barcode closes the last label with the last row's document number.
    QString number = reply.Value(reply.RowCount() - 1, 1);
    for (QChar& c : number)
        if ((c < u' ' && c != u'\t') || (c >= QChar(0x7F) && c <= QChar(0x9F)))
            c = u' ';
    FuzzCheck(labels->back().endsWith((" " + number + "\nPRINT\n\n").toUtf8()),
              "the barcode of the last row's number");
    return 0;
}
