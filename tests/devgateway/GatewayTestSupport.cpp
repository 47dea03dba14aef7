// Helpers of the substitute gateway's tests: reply rows, form bodies, dates, a started gateway.
#include "GatewayTestSupport.h"

#include <simdjson.h>

#include <ctime>

std::optional<Rows> ReadRows(const std::string& text) {
    // The DOM parse checks the whole text; the on-demand one keeps numbers as written.
    const simdjson::padded_string json(text);
    simdjson::dom::parser validator;
    if (validator.parse(json).error())
        return std::nullopt;
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    simdjson::ondemand::array top;
    if (parser.iterate(json).get(doc) || doc.get_array().get(top))
        return std::nullopt;
    Rows rows;
    for (auto rowValue : top) {
        simdjson::ondemand::array row;
        if (rowValue.get_array().get(row))
            return std::nullopt;
        std::vector<std::string> values;
        for (auto item : row) {
            simdjson::ondemand::value v;
            simdjson::ondemand::json_type type;
            if (item.get(v) || v.type().get(type) || type == simdjson::ondemand::json_type::array ||
                type == simdjson::ondemand::json_type::object)
                return std::nullopt;
            if (type == simdjson::ondemand::json_type::string) {
                std::string_view s;
                if (v.get_string().get(s))
                    return std::nullopt;
                values.emplace_back(s);
            } else {
                std::string_view raw = v.raw_json_token();
                while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n'))
                    raw.remove_suffix(1);
                values.emplace_back(raw);
            }
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

std::string FormBody(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += httplib::detail::encode_query_param(name) + "=" +
                httplib::detail::encode_query_param(value);
    }
    return body;
}

namespace {

std::string Now(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    char text[32];
    std::strftime(text, sizeof text, format, &now);
    return text;
}

} // namespace

std::string Today() {
    return Now("%Y-%m-%d");
}

std::string OrderDateNow() {
    return Now("%Y.%m.%d %H:%M");
}

std::string OrderDocumentText(const std::string& orderNo, const std::string& partnerAddressId,
                              const std::string& userId, const std::vector<DocLine>& lines,
                              const std::string& frameType) {
    const auto attr = [](const char* name, const std::string& v) {
        return std::string(name) + "=\"" + v + "\"";
    };
    std::string doc = "<document>";
    for (const DocLine& l : lines) {
        doc += "\n<DocumentDetail><Description " + attr("oNO", "1");
        doc += "\n" + attr("OrderNo", orderNo);
        doc += "\n" + attr("OrderDate", OrderDateNow());
        doc += "\n" + attr("PartnerAddressId", partnerAddressId);
        doc += "\n" + attr("ItemId", l.itemId);
        doc += "\n" + attr("Qtty", l.qtty);
        doc += "\n" + attr("Side", l.side);
        doc +=
            "\n" + (frameType.empty() ? attr("Mounting", "N")
                                      : attr("Mounting", "Y") + " " + attr("FrameType", frameType));
        doc += "\n" + attr("UserId", userId) + "/></DocumentDetail>";
    }
    return doc + "\n</document>";
}

httplib::Client GatewayTest::Client() const {
    httplib::Client c("127.0.0.1", gateway.Port());
    c.set_url_encode(false); // targets go out exactly as the test writes them
    return c;
}

httplib::Result GatewayTest::Get(const std::string& query) const {
    return Client().Get(std::string(kQueryPath) + "?" + query);
}

httplib::Result GatewayTest::Post(const Fields& fields) const {
    return Client().Post(kPostPath, FormBody(fields), "application/x-www-form-urlencoded");
}

namespace {

Rows RowsOf(const httplib::Result& res, const std::string& what) {
    if (!res) {
        ADD_FAILURE() << what << ": no reply";
        return {};
    }
    EXPECT_EQ(res->status, 200) << what;
    auto rows = ReadRows(res->body);
    EXPECT_TRUE(rows) << what << ": unreadable reply " << res->body.substr(0, 200);
    return rows.value_or(Rows{});
}

} // namespace

Rows GatewayTest::GetRows(const std::string& query) const {
    return RowsOf(Get(query), query);
}

Rows GatewayTest::PostRows(const Fields& fields) const {
    return RowsOf(Post(fields), FormBody(fields));
}
