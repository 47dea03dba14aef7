#include "SampleData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct ShopSeed {
    const char* partnerAddressId;
    const char* name;
    const char* address;
    const char* siteId;
};

struct ClientSeed {
    const char* clientId;
    const char* clientName;
    std::vector<ShopSeed> shops;
};

const std::vector<ClientSeed>& Clients() {
    static const std::vector<ClientSeed> clients = {
        {"5012",
         "Optiplus Vision SRL",
         {{"10231", "Optica Brașov", "Str. Republicii nr. 12, Brașov", "2"},
          {"10232", "Optica Brașov Centrul Civic", "Bd. Eroilor nr. 27, bl. C3, parter, Brașov",
           "2"},
          {"10233", "Optica Sfântu Gheorghe", "Str. Ciucului nr. 5, Sfântu Gheorghe", "2"}}},
        {"5027",
         "Oculus Med SRL",
         {{"10311", "Oculus Târgu Mureș", "Piața Trandafirilor nr. 41, Târgu Mureș", "2"},
          {"10312", "Oculus Sighișoara", "Str. 1 Decembrie 1918 nr. 8, Sighișoara", "2"},
          {"10313", "Oculus Reghin", "Str. Pandurilor nr. 3, Reghin", "2"}}},
        {"5033",
         "Vedere Clară SRL",
         {{"10402", "Vedere Clară Iași", "Bd. Ștefan cel Mare și Sfânt nr. 16, Iași", "3"},
          {"10403", "Vedere Clară Pașcani", "Str. Moldovei nr. 2, Pașcani", "3"}}},
        {"5041",
         "Lentila Nouă SRL",
         {{"10517", "Lentila Nouă Timișoara", "Bd. Revoluției din 1989 nr. 6, Timișoara", "1"},
          {"10518", "Lentila Nouă Arad", "Bd. Revoluției nr. 84, Arad", "1"},
          {"10519", "Lentila Nouă Lugoj", "Str. Bocșei nr. 1, Lugoj", "1"}}},
        {"5058",
         "Opticris Cluj SRL",
         {{"10621", "Opticris Cluj-Napoca", "Calea Dorobanților nr. 70, Cluj-Napoca", "2"},
          {"10622", "Opticris Turda", "Piața Republicii nr. 9, Turda", "2"}}},
        {"5064",
         "Ochiul Ager SRL",
         {{"10705", "Ochiul Ager București Titan",
           "Bd. Nicolae Grigorescu nr. 35, sector 3, "
           "București",
           "1"},
          {"10706", "Ochiul Ager Ploiești", "Str. Găgeni nr. 100, Ploiești", "1"},
          {"10707", "Ochiul Ager Pitești", "Str. Victoriei nr. 22, Pitești", "1"}}},
        {"5072",
         "Oftalmo Dobrogea SRL",
         {{"10811", "Oftalmo Constanța", "Bd. Tomis nr. 143, Constanța", "3"},
          {"10812", "Oftalmo Mangalia", "Șos. Constanței nr. 13, Mangalia", "3"}}},
        {"5089",
         "Optica Vâlcea SRL",
         {{"10914", "Optica Râmnicu Vâlcea", "Str. General Praporgescu nr. 4, Râmnicu Vâlcea", "1"},
          {"10915", "Optica Drăgășani", "Str. Tudor Vladimirescu nr. 11, Drăgășani", "1"}}},
    };
    return clients;
}

std::vector<SampleAgent> Agents() {
    return {{"101", "Popescu Andrei"},
            {"102", "Ionescu Ioana"},
            {"103", "Mureșan Călin"},
            {"104", "Dumitrescu Elena"},
            {"105", "Stănescu Radu"}};
}

std::vector<SampleFrameType> FrameTypes() {
    return {{"1", "Shell"},    {"2", "Metal"},       {"3", "Combi"},  {"5", "Rimless"},
            {"6", "Nylor"},    {"7", "SPX"},         {"8", "Kevlar"}, {"9", "Optyl"},
            {"11", "Pinfeel"}, {"12", "Pin-change"}, {"13", "Titan"}};
}

std::string Ean13(const std::string& first12) {
    int sum = 0;
    for (size_t i = 0; i < first12.size(); ++i)
        sum += (first12[i] - '0') * (i % 2 ? 3 : 1);
    return first12 + char('0' + (10 - sum % 10) % 10);
}

// Diopters from quarter steps: 0 -> "0.00", -9 -> "-2.25", 6 -> "+1.50".
std::string Diopters(int quarters) {
    char text[16];
    const int a = std::abs(quarters);
    std::snprintf(text, sizeof text, "%s%d.%02d",
                  quarters > 0   ? "+"
                  : quarters < 0 ? "-"
                                 : "",
                  a / 4, a % 4 * 25);
    return text;
}

// Product i of the catalogue; every index up to 131,220 gives a different lens, and the first few
// hundred already mix every material and coating around plano.
SampleProduct MakeProduct(int i) {
    static const char* materials[] = {"1.5", "1.56", "1.6", "1.67", "1.74"};
    static const char* coatings[] = {"HC", "HMC", "SHMC", "HMC Blue", "Foto HMC", "Polarizat"};
    static const char* diameters[] = {"", " D70", " D60"};
    int n = i;
    const int material = n % 5;
    n /= 5;
    const int coating = n % 6;
    n /= 6;
    const int sphStep = n % 81; // 0, -0.25, +0.25, -0.50, ... up to +-10.00
    n /= 81;
    const int cylStep = n % 9;
    n /= 9;
    const int diameter = n % 3;
    n /= 3;
    const int progressive = n % 2;
    const int series = n / 2;

    const int sph = (sphStep + 1) / 2 * (sphStep % 2 ? -1 : 1);
    std::string name = progressive ? "Lentila Progresiva " : "Lentila ";
    name += std::string(materials[material]) + " " + coatings[coating] + " Sph " + Diopters(sph);
    if (cylStep > 0)
        name += " Cyl " + Diopters(-2 * cylStep);
    name += diameters[diameter];
    if (series > 0)
        name += " Seria " + std::to_string(series + 1);
    // Some names end with a feature in Romanian: ț, ș and ă lie beyond Latin-1, â and î within,
    // so the catalogue has names of both kinds.
    static const char* features[] = {
        "", "", " Câmp Larg", " Subțire Ușoară", " Anti-zgârieturi", " Înalt Indice", ""};
    name += features[i % 7];

    SampleProduct p;
    p.itemId = std::to_string(10001 + i);
    p.code = (progressive ? "LP" : "LM") + std::to_string(100000 + i);
    p.name = name;
    char digits[16];
    std::snprintf(digits, sizeof digits, "594%04d%05d", 8123 + i / 100000, i % 100000);
    p.barcodes = Ean13(digits);
    if (i % 25 == 7) { // a second code from the lens maker
        std::snprintf(digits, sizeof digits, "400%04d%05d", 6789, i % 100000);
        p.barcodes += ";" + Ean13(digits);
    }
    const int h = (i * 7919 + 13) % 29;
    const int stock = i % 37 == 5 ? 150 : h < 6 ? 0 : h - 5;
    p.stock = std::to_string(stock) + ".000";
    p.side = i % 10 == 3 ? "L" : i % 10 == 4 ? "R" : "";
    return p;
}

std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    return now;
}

// The local time daysBack days before now at secondsOfDay after midnight.
std::tm DayAt(const std::tm& now, int daysBack, int secondsOfDay) {
    std::tm t = now;
    t.tm_mday -= daysBack;
    t.tm_hour = secondsOfDay / 3600;
    t.tm_min = secondsOfDay / 60 % 60;
    t.tm_sec = secondsOfDay % 60;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

std::string OrderDate(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string OrderNo(const std::string& agentId, const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return "ZUDA" + agentId + text;
}

std::string Quantity(int whole) {
    return std::to_string(whole) + ".000";
}

// Four orders a day for each agent over the last five days: a plain pair (invoiced ones can take
// the fitting service later), a fitting order, a long or a single-line order and a three-line one.
// Older orders are printed and invoiced; today's are partly printed and rarely invoiced.
void AddOrders(SampleData& data, const std::tm& now) {
    if (data.products.empty())
        return;
    const int nowSeconds = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    const int perDay = 4;
    int docId = 40001;
    int pick = 0;
    auto nextProduct = [&]() -> const SampleProduct& {
        pick = (pick + 37) % int(data.products.size());
        return data.products[pick];
    };
    for (int daysBack = 4; daysBack >= 0; --daysBack) {
        for (int j = 0; j < perDay; ++j) {
            for (size_t a = 0; a < data.agents.size(); ++a) {
                const SampleAgent& agent = data.agents[a];
                std::vector<const SampleShop*> shops;
                for (const SampleShop& s : data.shops)
                    if (std::find(s.agentIds.begin(), s.agentIds.end(), agent.id) !=
                        s.agentIds.end())
                        shops.push_back(&s);
                if (shops.empty())
                    continue;
                const SampleShop& shop = *shops[(daysBack * perDay + j + a) % shops.size()];
                const int seconds = daysBack == 0
                                        ? nowSeconds * (j * int(data.agents.size()) + int(a) + 1) /
                                              (perDay * int(data.agents.size()) + 1)
                                        : 8 * 3600 + j * 7800 + int(a) * 420 + daysBack * 180;
                const std::tm when = DayAt(now, daysBack, seconds);

                SampleOrder o;
                o.docId = std::to_string(docId++);
                o.siteId = shop.siteId;
                o.orderNo = OrderNo(agent.id, when);
                o.erpOrderNo = "CMZ" + o.docId;
                o.date = OrderDate(when);
                o.partnerAddressId = shop.partnerAddressId;
                o.agentId = agent.id;
                if (j == 0) {
                    o.lines = {{nextProduct().itemId, Quantity(1), ""},
                               {nextProduct().itemId, Quantity(1), ""}};
                } else if (j == 1) {
                    const SampleProduct& lens = nextProduct();
                    o.fitting = true;
                    o.frameType = data.frameTypes[(docId + a) % data.frameTypes.size()].code;
                    o.lines = {{lens.itemId, Quantity(1), "L"}, {lens.itemId, Quantity(1), "R"}};
                } else if (j == 2 && (daysBack + a) % 2 == 0) {
                    const int count = 5 + int(a % 2);
                    for (int k = 0; k < count; ++k) {
                        const SampleProduct& p = nextProduct();
                        o.lines.push_back({p.itemId, Quantity(1 + k % 3), p.side});
                    }
                } else if (j == 2) {
                    const SampleProduct& p = nextProduct();
                    o.lines = {{p.itemId, Quantity(2), p.side}};
                } else {
                    for (int k = 0; k < 3; ++k) {
                        const SampleProduct& p = nextProduct();
                        o.lines.push_back({p.itemId, Quantity(k == 1 ? 2 : 1), p.side});
                    }
                }
                o.invoiced =
                    daysBack >= 2 || (daysBack == 1 && j != 3) || (daysBack == 0 && j == 0);
                o.printed = daysBack >= 1 || j <= 1;
                o.status = o.invoiced ? "Facturata" : o.printed ? "In lucru" : "Confirmata";
                o.labStatus = o.invoiced ? "Livrata" : o.printed ? "In productie" : "Asteptare";
                data.orders.push_back(std::move(o));
            }
        }
    }
}

SampleData Build(int productCount) {
    SampleData data;
    data.agents = Agents();
    data.frameTypes = FrameTypes();
    int k = 0;
    for (const ClientSeed& c : Clients()) {
        for (const ShopSeed& s : c.shops) {
            const size_t n = data.agents.size();
            data.shops.push_back({s.partnerAddressId,
                                  s.name,
                                  c.clientId,
                                  c.clientName,
                                  s.address,
                                  s.siteId,
                                  {data.agents[k % n].id, data.agents[(k + 2) % n].id}});
            ++k;
        }
    }
    data.products.reserve(size_t(std::max(productCount, 0)));
    for (int i = 0; i < productCount; ++i)
        data.products.push_back(MakeProduct(i));
    AddOrders(data, LocalNow());
    return data;
}

template <class T, class Key>
auto FindBy(T& items, Key key, const std::string& value) -> decltype(&items[0]) {
    for (auto& item : items)
        if (item.*key == value)
            return &item;
    return nullptr;
}

} // namespace

int SampleOrder::Lenses() const {
    int n = 0;
    for (const SampleOrderLine& l : lines)
        n += std::atoi(l.quantity.c_str());
    return n;
}

SampleData SampleData::Standard() {
    return Build(300);
}

SampleData SampleData::WithProducts(int count) {
    return Build(count);
}

const SampleAgent* SampleData::FindAgent(const std::string& id) const {
    return FindBy(agents, &SampleAgent::id, id);
}

const SampleShop* SampleData::FindShop(const std::string& partnerAddressId) const {
    return FindBy(shops, &SampleShop::partnerAddressId, partnerAddressId);
}

const SampleProduct* SampleData::FindProduct(const std::string& itemId) const {
    return FindBy(products, &SampleProduct::itemId, itemId);
}

const SampleFrameType* SampleData::FindFrameType(const std::string& code) const {
    return FindBy(frameTypes, &SampleFrameType::code, code);
}

SampleOrder* SampleData::FindOrder(const std::string& docId, const std::string& siteId) {
    for (SampleOrder& o : orders)
        if (o.docId == docId && o.siteId == siteId)
            return &o;
    return nullptr;
}

const SampleOrder* SampleData::FindOrder(const std::string& docId,
                                         const std::string& siteId) const {
    return const_cast<SampleData*>(this)->FindOrder(docId, siteId);
}
