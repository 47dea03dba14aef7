// The substitute gateway's sample data: the standard catalogue, the orders, made catalogues.
#include "GatewayTestSupport.h"

#include <algorithm>
#include <regex>
#include <set>

namespace {

bool ValidEan13(const std::string& code) {
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code[12] - '0';
}

} // namespace

TEST(SampleData, StandardLooksLikeAnErp) {
    const SampleData d = SampleData::Standard();
    EXPECT_EQ(d.agents.size(), 5u);
    EXPECT_EQ(d.shops.size(), 20u);
    EXPECT_EQ(d.products.size(), 300u);
    std::set<std::string> clients;
    bool diacritics = false;
    for (const SampleShop& s : d.shops) {
        clients.insert(s.clientId);
        for (const char* letter : {"ă", "â", "î", "ș", "ț"})
            diacritics |= s.name.find(letter) != std::string::npos;
        for (const std::string& a : s.agentIds)
            EXPECT_TRUE(d.FindAgent(a)) << s.name;
    }
    EXPECT_EQ(clients.size(), 8u);
    EXPECT_TRUE(diacritics);

    std::set<std::string> items, codes, sides;
    const std::regex stock(R"(\d+\.\d{3})");
    for (const SampleProduct& p : d.products) {
        items.insert(p.itemId);
        size_t from = 0;
        for (size_t sep; from <= p.barcodes.size(); from = sep + 1) {
            sep = std::min(p.barcodes.find(';', from), p.barcodes.size());
            const std::string code = p.barcodes.substr(from, sep - from);
            EXPECT_TRUE(ValidEan13(code)) << p.barcodes;
            EXPECT_TRUE(codes.insert(code).second) << code;
        }
        EXPECT_TRUE(std::regex_match(p.stock, stock)) << p.stock;
        sides.insert(p.side);
    }
    EXPECT_EQ(items.size(), d.products.size());
    EXPECT_EQ(sides, (std::set<std::string>{"", "L", "R"}));
}

TEST(SampleData, OrdersCoverWhatTheFormsShow) {
    const SampleData d = SampleData::Standard();
    const std::string today = Today();
    std::set<std::string> docIds;
    for (const SampleOrder& o : d.orders) {
        EXPECT_TRUE(docIds.insert(o.docId + "/" + o.siteId).second);
        EXPECT_TRUE(std::regex_match(o.orderNo, std::regex("ZUDA" + o.agentId + R"(\d{14})")))
            << o.orderNo;
        EXPECT_LE(o.date.substr(0, 10), today);
        EXPECT_TRUE(d.FindShop(o.partnerAddressId));
        for (const SampleOrderLine& l : o.lines)
            EXPECT_TRUE(d.FindProduct(l.itemId)) << l.itemId;
        if (o.fitting) {
            EXPECT_TRUE(d.FindFrameType(o.frameType)) << o.docId;
            ASSERT_EQ(o.lines.size(), 2u);
            EXPECT_EQ(o.lines[0].side + o.lines[1].side, "LR");
            EXPECT_EQ(o.Lenses(), 2);
        }
    }
    // Every agent has today's orders, printed and not, and an invoiced pair that can still
    // take the fitting service.
    for (const SampleAgent& a : d.agents) {
        const auto todays = [&](auto&& pred) {
            return std::any_of(d.orders.begin(), d.orders.end(), [&](const SampleOrder& o) {
                return o.agentId == a.id && o.date.substr(0, 10) == today && pred(o);
            });
        };
        EXPECT_TRUE(todays([](const SampleOrder& o) { return o.printed; })) << a.id;
        EXPECT_TRUE(todays([](const SampleOrder& o) { return !o.printed; })) << a.id;
        EXPECT_TRUE(todays([](const SampleOrder& o) { return o.fitting; })) << a.id;
        EXPECT_TRUE(todays([](const SampleOrder& o) {
            return o.invoiced && !o.fitting && o.lines.size() == 2 && o.Lenses() == 2;
        })) << a.id;
    }
    EXPECT_TRUE(std::any_of(d.orders.begin(), d.orders.end(),
                            [](const SampleOrder& o) { return o.lines.size() >= 5; }));
}

TEST(SampleData, GeneratedCatalogueKeepsProductsApart) {
    const SampleData d = SampleData::WithProducts(100000);
    ASSERT_EQ(d.products.size(), 100000u);
    std::set<std::string> items, names, codes;
    for (const SampleProduct& p : d.products) {
        items.insert(p.itemId);
        names.insert(p.name);
        codes.insert(p.barcodes);
    }
    EXPECT_EQ(items.size(), d.products.size());
    EXPECT_EQ(names.size(), d.products.size());
    EXPECT_EQ(codes.size(), d.products.size());
    EXPECT_EQ(d.orders.size(), SampleData::Standard().orders.size());
    EXPECT_TRUE(SampleData::WithProducts(0).orders.empty());
}
