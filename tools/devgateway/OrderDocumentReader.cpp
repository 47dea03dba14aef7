#include "OrderDocumentReader.h"

#include <cctype>
#include <utility>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Resolves the XML references of an attribute value; false on a raw "<" or a bad reference.
bool DecodeXml(std::string_view raw, std::string& out) {
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<')
            return false;
        if (c != '&') {
            out += c;
            continue;
        }
        const size_t end = raw.find(';', i);
        if (end == std::string_view::npos || end - i > 10)
            return false;
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            unsigned long cp = 0;
            for (char d : digits) {
                const int v = IsDigit(d) ? d - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(d))
                                  ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                  : -1;
                if (v < 0)
                    return false;
                cp = cp * (hex ? 16 : 10) + v;
            }
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            AppendUtf8(out, cp);
        } else {
            return false;
        }
        i = end;
    }
    return true;
}

// Reads `Name="value"` pairs separated by single blanks; an empty string on success, else what
// is wrong.
std::string ReadAttributes(std::string_view s, Attributes& out) {
    size_t i = 0;
    while (true) {
        const size_t nameStart = i;
        while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == nameStart || i + 1 >= s.size() || s[i] != '=' || s[i + 1] != '"')
            return "se astepta Nume=\"valoare\"";
        const std::string name(s.substr(nameStart, i - nameStart));
        const size_t valueStart = i + 2;
        const size_t close = s.find('"', valueStart);
        if (close == std::string_view::npos)
            return "ghilimele neinchise la " + name;
        std::string value;
        if (!DecodeXml(s.substr(valueStart, close - valueStart), value))
            return "caractere XML invalide in " + name;
        out.emplace_back(name, std::move(value));
        i = close + 1;
        if (i == s.size())
            return {};
        if (s[i] != ' ')
            return "se astepta un spatiu dupa " + name;
        ++i;
    }
}

bool StripAround(std::string_view& s, std::string_view prefix, std::string_view suffix) {
    if (s.size() < prefix.size() + suffix.size() || s.substr(0, prefix.size()) != prefix ||
        s.substr(s.size() - suffix.size()) != suffix)
        return false;
    s = s.substr(prefix.size(), s.size() - prefix.size() - suffix.size());
    return true;
}

// "yyyy.mm.dd HH:mm", the time separator being whatever the device uses.
bool IsOrderDate(std::string_view d) {
    if (d.size() < 16 || d[4] != '.' || d[7] != '.' || d[10] != ' ')
        return false;
    for (size_t k : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12})
        if (!IsDigit(d[k]))
            return false;
    const std::string_view minute = d.substr(d.size() - 2);
    const std::string_view separator = d.substr(13, d.size() - 15);
    if (!IsDigit(minute[0]) || !IsDigit(minute[1]) || separator.empty())
        return false;
    for (char c : separator)
        if (IsDigit(c))
            return false;
    const auto num = [&](size_t at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    return num(5) >= 1 && num(5) <= 12 && num(8) >= 1 && num(8) <= 31 && num(11) <= 23 &&
           (minute[0] - '0') * 10 + (minute[1] - '0') <= 59;
}

struct BlockLine {
    std::string_view prefix;
    std::string_view suffix;
    std::vector<std::string_view> names;
};

const std::vector<BlockLine>& Block() {
    static const std::vector<BlockLine> block = {
        {"<DocumentDetail><Description ", "", {"oNO"}},
        {"", "", {"OrderNo"}},
        {"", "", {"OrderDate"}},
        {"", "", {"PartnerAddressId"}},
        {"", "", {"ItemId"}},
        {"", "", {"Qtty"}},
        {"", "", {"Side"}},
        {"", "", {"Mounting"}}, // or Mounting and FrameType
        {"", "/></DocumentDetail>", {"UserId"}},
    };
    return block;
}

ImportedOrder Fail(size_t lineNo, const std::string& what) {
    ImportedOrder r;
    r.error = "Document neconform, linia " + std::to_string(lineNo) + ": " + what;
    return r;
}

} // namespace

ImportedOrder ReadOrderDocument(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();

    if (lines.front() != "<document>")
        return Fail(1, "se astepta <document>");
    if (lines.size() < 2 || lines.back() != "</document>")
        return Fail(lines.size(), "se astepta </document>");
    const size_t body = lines.size() - 2;
    const size_t blockSize = Block().size();
    if (body % blockSize != 0)
        return Fail(2 + body / blockSize * blockSize, "bloc DocumentDetail incomplet");

    ImportedOrder order;
    for (size_t b = 0; b < body / blockSize; ++b) {
        Attributes values;
        for (size_t k = 0; k < blockSize; ++k) {
            const size_t lineNo = 2 + b * blockSize + k;
            const BlockLine& expected = Block()[k];
            std::string_view line = lines[lineNo - 1];
            if (!StripAround(line, expected.prefix, expected.suffix))
                return Fail(lineNo,
                            "se astepta " + std::string(expected.prefix.empty() ? expected.suffix
                                                                                : expected.prefix));
            Attributes found;
            if (std::string error = ReadAttributes(line, found); !error.empty())
                return Fail(lineNo, error);
            std::vector<std::string_view> names = expected.names;
            if (k == 7 && found.size() == 2)
                names.push_back("FrameType");
            bool match = found.size() == names.size();
            for (size_t n = 0; match && n < names.size(); ++n)
                match = found[n].first == names[n];
            if (!match)
                return Fail(lineNo, "se astepta atributul " + std::string(names[0]));
            values.insert(values.end(), found.begin(), found.end());
        }
        const auto value = [&](std::string_view name) -> const std::string& {
            for (const auto& [n, v] : values)
                if (n == name)
                    return v;
            static const std::string none;
            return none;
        };
        const size_t first = 2 + b * blockSize;
        if (!IsOrderDate(value("OrderDate")))
            return Fail(first + 2, "data invalida: " + value("OrderDate"));
        const std::string& qtty = value("Qtty");
        if (qtty.empty() || qtty.size() > 6 || qtty.find_first_not_of("0123456789") != qtty.npos ||
            std::stoi(qtty) < 1)
            return Fail(first + 5, "cantitate invalida: " + qtty);
        const std::string& side = value("Side");
        if (side != "L" && side != "R" && side != "null")
            return Fail(first + 6, "Side invalid: " + side);
        const std::string& mounting = value("Mounting");
        const bool fitting = mounting == "Y";
        if ((mounting != "Y" && mounting != "N") || fitting != (values.size() == 10))
            return Fail(first + 7, "Mounting invalid: " + mounting);

        if (b == 0) {
            order.orderNo = value("OrderNo");
            order.orderDate = value("OrderDate");
            order.partnerAddressId = value("PartnerAddressId");
            order.userId = value("UserId");
            order.fitting = fitting;
            order.frameType = value("FrameType");
        } else {
            for (auto [name, same] :
                 {std::pair{"OrderNo", order.orderNo == value("OrderNo")},
                  {"PartnerAddressId", order.partnerAddressId == value("PartnerAddressId")},
                  {"UserId", order.userId == value("UserId")},
                  {"Mounting", order.fitting == fitting},
                  {"FrameType", order.frameType == value("FrameType")}})
                if (!same)
                    return Fail(first, std::string(name) + " difera de primul produs");
        }
        order.lines.push_back({value("ItemId"), std::stoi(qtty), side == "null" ? "" : side});
    }
    order.ok = true;
    return order;
}
