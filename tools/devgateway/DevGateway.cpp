#include "DevGateway.h"

#include "FormDecoding.h"
#include "JsonRows.h"
#include "OrderDocumentReader.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// Compared against the path after MergeSlashes, so these paths must be written with single
// slashes.
constexpr char kQueryPath[] = "/test_json/test_exec_procMSSQL.php";
constexpr char kPostPath[] = "/test_json/test_post_procMSSQL.php";
constexpr char kKeyedCodePath[] = "/test_json/json_tst.php";
constexpr char kJson[] = "application/json; charset=utf-8";

using Pairs = DecodedPairs;

// The value of the last field of that name (PHP keeps the last one), if any.
std::optional<std::string> Find(const Pairs& pairs, std::string_view name) {
    // Searches from the end so a repeated name yields its last value; no match gives nullopt,
    // which Get turns into empty text, so an absent field and an empty one look the same to
    // callers.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

std::string Get(const Pairs& pairs, std::string_view name) {
    return Find(pairs, name).value_or("");
}

// A usual web server merges repeated slashes, so "//test_json/..." (a server address entered
// with a trailing "/") still reaches the script.
std::string MergeSlashes(const std::string& path) {
    // Keeps a slash only when the last kept character is not one, so "//test_json//x" becomes
    // "/test_json/x".
    std::string out;
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    return out;
}

// Only s is lowered, so prefix must be given in lower case to ever match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// Case-insensitive substring test, used to match DocNo anywhere inside an order number.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// The id values each script accepts; any other id leaves the operation empty, which Answer answers
// with 404.
const std::vector<std::string_view> kQueries = {"client", "agenti", "produs",  "stoc",
                                                "view",   "search", "detalii", "printat"};
const std::vector<std::string_view> kPosts = {"new", "print", "addmontaj"};

// Builds the key that both canned replies and Answer look up: "id=<id>" for a known GET id,
// "idPOST=<id>" for a known form field idPOST, "json_tst" for the keyed-code path, and empty
// otherwise. The method must match the path, so a POST to the query path gets an empty operation.
std::string OperationOf(const GatewayRequest& r) {
    const std::string path = MergeSlashes(r.path);
    const auto known = [](const std::vector<std::string_view>& names, const std::string& v) {
        return std::find(names.begin(), names.end(), v) != names.end();
    };
    if (r.method == "GET" && path == kQueryPath) {
        if (auto id = Find(r.params, "id"); id && known(kQueries, *id))
            return "id=" + *id;
    } else if (r.method == "POST" && path == kPostPath) {
        if (auto id = Find(r.fields, "idPOST"); id && known(kPosts, *id))
            return "idPOST=" + *id;
    } else if (r.method == "GET" && path == kKeyedCodePath) {
        return "json_tst"; // answered only by a canned reply
    }
    return {};
}

// What Handle sends; when kept is set it is sent in place of body, which then stays empty.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = kJson;
    // A large reply kept for the run, sent from where it lies: copying ten megabytes per request
    // cost more than sending them.
    std::shared_ptr<const std::string> kept;
};

// Refusals still carry status 200; the reason sits in the fourth value of a single row.
Reply Refused(const std::string& reason) {
    return {200, JsonRows().Row().Text("0").Text("0").Text("Eroare").Text(reason).Finish()};
}

// The whole part of a decimal text such as "2.000".
int Whole(const std::string& quantity) {
    // atoi stops at the dot, so "2.000" gives 2; text that does not start with a number gives 0.
    return std::atoi(quantity.c_str());
}

// The inverse of Whole for whole numbers: 2 becomes "2.000".
std::string Quantity(int whole) {
    return std::to_string(whole) + ".000";
}

// "yyyy.mm.dd HH:mm" of the order document as the ERP stores it, "yyyy-mm-dd HH:mm:00".
std::string StoredDate(const std::string& d) {
    // Cuts fixed positions: year from 0, month from 5, day from 8, hour from 11, and minutes from
    // the last two characters. A text shorter than eleven characters makes substr throw, which
    // Handle turns into a 500 reply.
    return d.substr(0, 4) + "-" + d.substr(5, 2) + "-" + d.substr(8, 2) + " " + d.substr(11, 2) +
           ":" + d.substr(d.size() - 2) + ":00";
}

std::string FirstBarcode(const SampleProduct* p) {
    // Gives the text before the first ';', the whole list when there is none, and empty text for
    // an unknown product.
    return p ? p->barcodes.substr(0, p->barcodes.find(';')) : std::string();
}

} // namespace

// State shared by the server's worker threads. Every field above server is read or written only
// with mutex held.
struct DevGateway::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake; // releases held and delayed replies
    SampleData data;
    // NewOrder raises this past every numeric docId already stored, so a new id never repeats a
    // sample order's id.
    int nextDocId = 40001;
    // The catalogue and its stock do not change during a run.
    std::shared_ptr<const std::string> productReply;
    std::shared_ptr<const std::string> stockReply;
    // Keyed by the operation name as OperationOf builds it.
    std::map<std::string, CannedReply> canned;
    // Every request in arrival order, including silent and held ones; only ClearRequests empties
    // it.
    std::vector<GatewayRequest> requests;
    // Bumped by ReleaseHeld; a held request waits until this differs from the value it saw when it
    // began to wait.
    unsigned long releaseRound = 0;
    // Counts requests now waiting in a silent or hold wait, for HeldCount.
    int held = 0;
    bool stopping = false;
    bool silent = false;
    // 0 or less keeps every order; see DropOldOrders.
    int keptOrders = 0;

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<int> port{0}; // read by client threads while Stop() resets it

    void Handle(const httplib::Request& req, std::string body, httplib::Response& res);
    void SendSlowly(httplib::Response& res, Reply out, std::chrono::milliseconds pause,
                    bool breakOff);
    static void CutShort(httplib::Response& res, Reply out);
    Reply Answer(const GatewayRequest& r);

    Reply Clients(const Pairs& in) const;
    Reply Agents() const;
    Reply Products();
    Reply Stock();
    Reply Orders(const Pairs& in, bool search) const;
    Reply Details(const Pairs& in) const;
    Reply MarkPrinted(const Pairs& in);
    Reply NewOrder(const Pairs& in);
    Reply PrintRows(const Pairs& in) const;
    Reply AddFitting(const Pairs& in);
    void DropOldOrders();
};

// Runs on a worker thread for every method. Decoding happens before the lock is taken. Recording,
// the canned-reply waits and Answer all run under mutex, so sample data changes one request at a
// time, and every wait releases the mutex for other workers.
void DevGateway::Impl::Handle(const httplib::Request& req, std::string body,
                              httplib::Response& res) {
    GatewayRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    // Query parameters come from the raw target and go through DecodePairs, so they follow the
    // same decoding rules as form bodies.
    if (const size_t q = req.target.find('?'); q != std::string::npos)
        r.params = DecodePairs(std::string_view(req.target).substr(q + 1));
    r.contentType = req.get_header_value("Content-Type");
    r.body = std::move(body);
    // Only form-encoded bodies are split into fields; a JSON or multipart body stays in body
    // alone, so idPOST is not found and the operation is empty.
    if (StartsWithNoCase(r.contentType, "application/x-www-form-urlencoded"))
        r.fields = DecodePairs(r.body);
    r.operation = OperationOf(r);

    std::unique_lock lock(mutex);
    // Recorded before any waiting, so a test sees a held or silent request in Requests() at once.
    requests.push_back(r);
    if (silent) {
        ++held;
        // Only Stop() ends this wait; turning silence off later does not release requests already
        // waiting.
        wake.wait(lock, [&] { return stopping; });
        --held;
        res.status = 503;
        return;
    }
    std::optional<CannedReply> reply;
    // An empty operation never uses a canned reply, even one set under the empty name.
    if (auto it = canned.find(r.operation); !r.operation.empty() && it != canned.end())
        reply = it->second;
    if (reply && reply->delay.count() > 0)
        wake.wait_for(lock, reply->delay, [&] { return stopping; });
    if (reply && reply->hold) {
        // The round is read before waiting, so ReleaseHeld frees only requests already waiting and
        // not ones that arrive after it.
        const unsigned long round = releaseRound;
        ++held;
        wake.wait(lock, [&] { return stopping || releaseRound != round; });
        --held;
    }
    Reply out;
    // A canned body replaces Answer entirely; with useOwnReply the delay and hold still apply, but
    // the gateway builds the answer itself.
    if (reply && !reply->useOwnReply) {
        out = {reply->status, reply->body, reply->contentType};
    } else {
        try {
            out = Answer(r);
        } catch (const std::exception&) {
            out = {500, "gateway error", "text/plain"};
        }
    }
    // Sending happens without the lock, so a slow or stalled send ties up only its own worker.
    lock.unlock();
    // cutShort takes precedence when trickle or breakOff are also set.
    if (reply && reply->cutShort) {
        CutShort(res, std::move(out));
        return;
    }
    if (reply && (reply->trickle.count() > 0 || reply->breakOff)) {
        SendSlowly(res, std::move(out), reply->trickle, reply->breakOff);
        return;
    }
    res.status = out.status;
    if (out.kept) {
        // Serves slices of the shared text; the lambda holds its own reference, so the text stays
        // alive for as long as the send lasts.
        res.set_content_provider(
            out.kept->size(), out.contentType,
            [kept = out.kept](size_t offset, size_t length, httplib::DataSink& sink) {
                // Writes at most what is left from offset, even when the requested length is
                // larger than the rest.
                return sink.write(kept->data() + offset, std::min(length, kept->size() - offset));
            });
    } else {
        res.set_content(std::move(out.body), out.contentType.c_str());
    }
}

// The body goes out in chunks after the handler has returned, so the server's own writing
// paces it; Stop() cuts it short.
void DevGateway::Impl::SendSlowly(httplib::Response& res, Reply out,
                                  std::chrono::milliseconds pause, bool breakOff) {
    res.status = out.status;
    // Moved into a shared pointer because the provider runs after this function and out are gone.
    auto body = std::make_shared<std::string>(std::move(out.body));
    res.set_chunked_content_provider(
        out.contentType, [this, body, pause, breakOff](size_t offset, httplib::DataSink& sink) {
            // With breakOff only the first half counts: a 10-byte body stops after 5 bytes.
            const size_t end = breakOff ? body->size() / 2 : body->size();
            std::unique_lock lock(mutex);
            // At the end, a full body finishes the chunked reply. A broken-off one stalls until
            // Stop() and then returns false, which makes the server drop the connection.
            if (offset >= end) {
                if (!breakOff) {
                    sink.done();
                    return true;
                }
                wake.wait(lock, [&] { return stopping; });
                return false;
            }
            // Each call waits first; a wait ended by Stop() returns true here and aborts the send.
            if (pause.count() > 0 && wake.wait_for(lock, pause, [&] { return stopping; }))
                return false;
            lock.unlock();
            // With a pause, one byte goes out per call, so a 10-byte body takes ten pauses;
            // without one, the rest goes out in a single write.
            return sink.write(body->data() + offset, pause.count() > 0 ? 1 : end - offset);
        });
}

// Content-Length names the whole body; the provider stops at its half, and the server then
// drops the connection.
void DevGateway::Impl::CutShort(httplib::Response& res, Reply out) {
    res.status = out.status;
    const std::shared_ptr<const std::string> body =
        out.kept ? out.kept : std::make_shared<const std::string>(std::move(out.body));
    res.set_content_provider(body->size(), out.contentType,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t half = body->size() / 2;
                                 // Returning false at or past half ends the provider while the
                                 // announced length is still unmet: a 10-byte body sends only
                                 // bytes 0 to 4.
                                 return offset < half &&
                                        sink.write(body->data() + offset,
                                                   std::min(length, half - offset));
                             });
}

// Runs with mutex held. "json_tst" and empty operations fall through to 404, so the keyed-code
// look-up is answered only through a canned reply.
Reply DevGateway::Impl::Answer(const GatewayRequest& r) {
    const std::string& op = r.operation;
    if (op == "id=client")
        return Clients(r.params);
    if (op == "id=agenti")
        return Agents();
    if (op == "id=produs")
        return Products();
    if (op == "id=stoc")
        return Stock();
    if (op == "id=view" || op == "id=search")
        return Orders(r.params, op == "id=search");
    if (op == "id=detalii")
        return Details(r.params);
    if (op == "id=printat")
        return MarkPrinted(r.params);
    if (op == "idPOST=new")
        return NewOrder(r.fields);
    if (op == "idPOST=print")
        return PrintRows(r.fields);
    if (op == "idPOST=addmontaj")
        return AddFitting(r.fields);
    return {404, "unknown operation", "text/plain"};
}

// A shop is listed when its agent list holds AgentId; a missing AgentId reads as empty text and
// matches only an empty entry.
Reply DevGateway::Impl::Clients(const Pairs& in) const {
    const std::string agent = Get(in, "AgentId");
    JsonRows rows;
    for (const SampleShop& s : data.shops)
        if (std::find(s.agentIds.begin(), s.agentIds.end(), agent) != s.agentIds.end())
            rows.Row()
                .Text(s.partnerAddressId)
                .Text(s.name)
                .Text(s.clientId)
                .Text(s.clientName)
                .Text(s.address)
                .Text(s.siteId);
    return {200, rows.Finish()};
}

// Lists every agent, without any filter.
Reply DevGateway::Impl::Agents() const {
    JsonRows rows;
    for (const SampleAgent& a : data.agents)
        rows.Row().Text(a.id).Text(a.name);
    return {200, rows.Finish()};
}

// Built on the first request from data.products and reused afterwards; nothing in this file
// changes the products, so the cache stays current.
Reply DevGateway::Impl::Products() {
    if (!productReply) {
        JsonRows rows;
        for (const SampleProduct& p : data.products)
            rows.Row()
                .Text(p.itemId)
                .Text(p.code)
                .Text(p.name)
                .Text("BUC")
                .Text(p.barcodes)
                .Text(p.stock)
                .Text(p.side);
        productReply = std::make_shared<const std::string>(rows.Finish());
    }
    return {.kept = productReply};
}

// Stock is sent as a JSON number with its three decimals, as the ERP's stock view does.
Reply DevGateway::Impl::Stock() {
    // Products whose whole stock is 0 are left out, so "0.500" is dropped too, because Whole reads
    // it as 0.
    if (!stockReply) {
        JsonRows rows;
        for (const SampleProduct& p : data.products)
            if (Whole(p.stock) != 0)
                rows.Row()
                    .Text(p.itemId)
                    .Text(p.code)
                    .Text(p.name)
                    .Text("BUC")
                    .Text("Depozit Central")
                    .Number(p.stock);
        stockReply = std::make_shared<const std::string>(rows.Finish());
    }
    return {.kept = stockReply};
}

// view filters by user and date range only; search also filters by ClientId and DocNo, where the
// literal "null" means that filter was not given.
Reply DevGateway::Impl::Orders(const Pairs& in, bool search) const {
    const std::string user = Get(in, "UserId");
    const std::string start = Get(in, "StartDate");
    const std::string end = Get(in, "EndDate");
    const std::string client = search ? Get(in, "ClientId") : "null";
    const std::string docNo = search ? Get(in, "DocNo") : "null";
    // In view, start and end always apply; in search, a "null" date bound is skipped.
    const auto given = [&](const std::string& v) { return !(search && v == "null"); };

    std::vector<const SampleOrder*> found;
    for (const SampleOrder& o : data.orders) {
        // Compared as text with StartDate and EndDate, which works because stored dates begin with
        // "yyyy-mm-dd", as StoredDate writes them.
        const std::string day = o.date.substr(0, 10);
        const SampleShop* shop = data.FindShop(o.partnerAddressId);
        if (o.agentId != user || (given(start) && day < start) || (given(end) && day > end))
            continue;
        // When a client is asked for, an order whose shop is unknown is left out.
        if (client != "null" && (!shop || shop->clientId != client))
            continue;
        if (docNo != "null" && !ContainsNoCase(o.orderNo, docNo))
            continue;
        found.push_back(&o);
    }
    // Newest first, as the ERP lists them.
    std::stable_sort(found.begin(), found.end(),
                     [](const SampleOrder* a, const SampleOrder* b) { return a->date > b->date; });

    JsonRows rows;
    for (const SampleOrder* o : found) {
        const SampleShop* shop = data.FindShop(o->partnerAddressId);
        rows.Row()
            .Text(o->docId)
            .Text(o->siteId)
            .Text(o->orderNo)
            .Text(o->erpOrderNo)
            .Text(o->date)
            .Text(o->status)
            .Text(shop ? shop->clientName : "")
            .Text(shop ? shop->name : "")
            .Text(o->fitting ? "DA" : "NU")
            .Text(o->fitting ? o->frameType : "NULL")
            .Text(o->printed ? "1" : "0")
            .Text(o->partnerAddressId)
            .Text(shop ? shop->clientId : "")
            .Text(Quantity(o->Lenses()))
            .Null()
            .Text(o->agentId)
            .Text(o->labStatus)
            .Text(o->invoiced ? "1" : "0");
        if (o->invoiced)
            rows.Text("FZ" + o->docId);
        else
            rows.Null();
    }
    return {200, rows.Finish()};
}

Reply DevGateway::Impl::Details(const Pairs& in) const {
    JsonRows rows;
    // An unknown DocId and SiteId pair gives a reply with no rows.
    if (const SampleOrder* o = data.FindOrder(Get(in, "DocId"), Get(in, "SiteId")))
        for (const SampleOrderLine& l : o->lines) {
            const SampleProduct* p = data.FindProduct(l.itemId);
            rows.Row()
                .Text(l.itemId)
                .Text(p ? p->name : "")
                .Text(l.quantity)
                .Text(l.side)
                .Text(FirstBarcode(p));
        }
    return {200, rows.Finish()};
}

// Answers one row holding "1" when the order was found and marked, and "0" otherwise; marking the
// same order again still gives "1".
Reply DevGateway::Impl::MarkPrinted(const Pairs& in) {
    SampleOrder* o = data.FindOrder(Get(in, "DocId"), Get(in, "SiteId"));
    if (o)
        o->printed = true;
    return {200, JsonRows().Row().Text(o ? "1" : "0").Finish()};
}

// Checks run in a fixed order, and the first one that fails becomes the refusal, sent as a 200 row
// from Refused; the order is stored only after all of them pass. The document's OrderNo and UserId
// must equal the form's, and the shop, every line's item and, with fitting, the frame type must
// exist in the sample data.
Reply DevGateway::Impl::NewOrder(const Pairs& in) {
    const std::string orderNo = Get(in, "OrderNo");
    const std::string user = Get(in, "UserId");
    if (orderNo.empty())
        return Refused("Lipseste OrderNo");
    if (Get(in, "SiteId") != "0")
        return Refused("SiteId trebuie sa fie 0");
    if (Get(in, "ImportConfigId") != "26")
        return Refused("Configuratie de import necunoscuta: " + Get(in, "ImportConfigId"));
    if (!data.FindAgent(user))
        return Refused("Agent necunoscut: " + user);
    const ImportedOrder doc = ReadOrderDocument(Get(in, "Data"));
    if (!doc.ok)
        return Refused(doc.error);
    if (doc.lines.empty())
        return Refused("Comanda nu contine produse");
    if (doc.orderNo != orderNo)
        return Refused("OrderNo din document difera: " + doc.orderNo);
    if (doc.userId != user)
        return Refused("UserId din document difera: " + doc.userId);
    const SampleShop* shop = data.FindShop(doc.partnerAddressId);
    if (!shop)
        return Refused("Magazin necunoscut: " + doc.partnerAddressId);
    for (const ImportedOrderLine& l : doc.lines)
        if (!data.FindProduct(l.itemId))
            return Refused("Produs necunoscut: " + l.itemId);
    if (doc.fitting && !data.FindFrameType(doc.frameType))
        return Refused("Tip rama necunoscut: " + doc.frameType);

    SampleOrder o;
    // For example, with stored docIds 40001 and 40005 and nextDocId at 40001, the next id is
    // 40006. A docId that atoi cannot read counts as 0 and changes nothing.
    for (const SampleOrder& existing : data.orders)
        nextDocId = std::max(nextDocId, std::atoi(existing.docId.c_str()) + 1);
    o.docId = std::to_string(nextDocId++);
    // The site comes from the shop, not from the form's SiteId, which had to be 0.
    o.siteId = shop->siteId;
    o.orderNo = orderNo;
    o.erpOrderNo = "CMZ" + o.docId;
    o.date = StoredDate(doc.orderDate);
    o.status = "Confirmata";
    o.labStatus = "Asteptare";
    o.partnerAddressId = shop->partnerAddressId;
    o.agentId = user;
    o.fitting = doc.fitting;
    o.frameType = doc.fitting ? doc.frameType : "";
    // Quantities are stored as text: 2 becomes "2.000".
    for (const ImportedOrderLine& l : doc.lines)
        o.lines.push_back({l.itemId, Quantity(l.quantity), l.side});
    data.orders.push_back(o);
    // This may drop the order just added when its date is the oldest; the reply still names it
    // because o is a local copy.
    DropOldOrders();
    return {200, JsonRows().Row().Text(o.docId).Text(o.siteId).Text("Valid").Finish()};
}

// Removes the oldest-dated order until at most keptOrders remain. Among equal dates, min_element
// picks the first stored, so the earliest arrival goes first. Called with mutex held, from
// NewOrder and SetKeptOrders.
void DevGateway::Impl::DropOldOrders() {
    if (keptOrders <= 0)
        return;
    auto& orders = data.orders;
    while (orders.size() > size_t(keptOrders))
        orders.erase(
            std::min_element(orders.begin(), orders.end(),
                             [](const auto& a, const auto& b) { return a.date < b.date; }));
}

// Writes one row per order line, each repeating the order and shop columns; an unknown order gives
// no rows.
Reply DevGateway::Impl::PrintRows(const Pairs& in) const {
    JsonRows rows;
    const SampleOrder* o = data.FindOrder(Get(in, "DocId"), Get(in, "SiteId"));
    if (!o)
        return {200, rows.Finish()};
    const SampleShop* shop = data.FindShop(o->partnerAddressId);
    for (const SampleOrderLine& l : o->lines) {
        const SampleProduct* p = data.FindProduct(l.itemId);
        rows.Row()
            .Text(o->docId)
            .Text(o->orderNo)
            .Text(o->date)
            .Text(o->erpOrderNo)
            .Text(o->partnerAddressId)
            .Text(shop ? shop->name : "")
            .Text(shop ? shop->clientName : "")
            .Text(shop ? shop->address : "")
            .Text(l.itemId)
            .Text(FirstBarcode(p))
            .Text(l.side)
            .Text(p ? p->name : "")
            .Text(l.quantity)
            .Text(o->fitting ? "DA" : "NU")
            .Text(o->frameType)
            .Text(std::to_string(o->Lenses()));
    }
    return {200, rows.Finish()};
}

// An empty array is the ERP's "done"; a refusal is a row holding the reason.
Reply DevGateway::Impl::AddFitting(const Pairs& in) {
    const auto refuse = [](const std::string& why) {
        return Reply{200, JsonRows().Row().Text(why).Finish()};
    };
    // Checks run in order (the order exists, is invoiced, has no fitting yet, has exactly two
    // lenses, and the frame type is known), and the first failure is the reply.
    SampleOrder* o = data.FindOrder(Get(in, "DocId"), Get(in, "SiteId"));
    const std::string frame = Get(in, "FrameId");
    if (!o)
        return refuse("Comanda nu exista");
    if (!o->invoiced)
        return refuse("Comanda nu este facturata");
    if (o->fitting)
        return refuse("Comanda are deja MONTAJ");
    if (o->Lenses() != 2)
        return refuse("MONTAJ se adauga doar la doua lentile");
    if (!data.FindFrameType(frame))
        return refuse("Tip rama necunoscut: " + frame);
    o->fitting = true;
    o->frameType = frame;
    return {200, "[]"};
}

// Only stores the data; nothing listens until Start().
DevGateway::DevGateway(SampleData data) : impl_(std::make_unique<Impl>()) {
    impl_->data = std::move(data);
}

DevGateway::~DevGateway() {
    Stop();
}

// Returns false when already started, when the port cannot be bound, or when the accept loop ends
// before it runs. impl_->server is set only on success, so after a failed Start, Stop() does
// nothing.
bool DevGateway::Start(int port) {
    if (impl_->server)
        return false;
    auto server = std::make_unique<httplib::Server>();
    // One exchange per connection: no idle keep-alive connection can hold up Stop().
    server->set_keep_alive_max_count(1);
    // A 5-second read timeout, so a client that stops sending a request frees its worker.
    server->set_read_timeout(5, 0);
    // The library's default adds SO_REUSEPORT, which lets a second server share a taken port.
    server->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Held replies each take a worker; leave room for the requests that follow them.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // GET bodies come from the library's own reading; the other methods read through withBody.
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        impl_->Handle(req, req.body, res);
    });
    // Bodies are read here: the library's own reading refuses form bodies over 8 KB, which a
    // long order document exceeds.
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
        std::string body;
        const auto append = [&](const char* data, size_t n) {
            body.append(data, n);
            return true;
        };
        if (req.is_multipart_form_data())
            read([](const httplib::MultipartFormData&) { return true; }, append);
        else
            read(append);
        impl_->Handle(req, std::move(body), res);
    };
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    server->Patch(".*", withBody);
    server->Delete(".*", withBody);

    int bound = port;
    // bind_to_any_port returns the chosen port or a negative value, so a bound value of 0 or less
    // means failure.
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0)
        return false;

    {
        std::lock_guard lock(impl_->mutex);
        // Cleared so that a gateway started again after Stop() does not end its waits at once.
        impl_->stopping = false;
    }
    // Shared with the thread so that the loop below notices a listen that returns before it ever
    // runs.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    httplib::Server* s = server.get();
    impl_->listener = std::thread([s, ended] {
        s->listen_after_bind();
        *ended = true;
    });
    // stop() only takes effect once the accept loop runs.
    while (!s->is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*ended) {
        // The server is still a local here and is destroyed when this returns.
        impl_->listener.join();
        return false;
    }
    impl_->server = std::move(server);
    // Set last, so Port() reads 0 until the server accepts connections.
    impl_->port = bound;
    return true;
}

// Setting stopping and waking the waiters first lets silent, held, delayed and broken-off handlers
// return, so their workers can finish while the server stops. Port then reads 0, and Start() can
// run again.
void DevGateway::Stop() {
    if (!impl_->server)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server->stop();
    impl_->listener.join();
    impl_->server.reset();
    impl_->port = 0;
}

int DevGateway::Port() const {
    return impl_->port;
}

std::string DevGateway::Address() const {
    // After Stop() this gives port 0.
    return "127.0.0.1:" + std::to_string(impl_->port);
}

void DevGateway::SetReply(const std::string& operation, CannedReply reply) {
    std::lock_guard lock(impl_->mutex);
    // Replaces any reply already set for the same operation; requests that look it up from now on
    // use the new one.
    impl_->canned[operation] = std::move(reply);
}

void DevGateway::ClearReply(const std::string& operation) {
    std::lock_guard lock(impl_->mutex);
    impl_->canned.erase(operation);
}

void DevGateway::ClearReplies() {
    std::lock_guard lock(impl_->mutex);
    impl_->canned.clear();
}

void DevGateway::ReleaseHeld() {
    {
        std::lock_guard lock(impl_->mutex);
        // Only the round changes; each held request compares it with the value it saw.
        ++impl_->releaseRound;
    }
    impl_->wake.notify_all();
}

void DevGateway::SetSilent(bool silent) {
    std::lock_guard lock(impl_->mutex);
    // Applies to requests that arrive after it; turning silence off does not free requests it
    // already holds.
    impl_->silent = silent;
}

void DevGateway::SetKeptOrders(int count) {
    std::lock_guard lock(impl_->mutex);
    impl_->keptOrders = count;
    // Trims at once, rather than waiting for the next accepted order.
    impl_->DropOldOrders();
}

int DevGateway::HeldCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->held;
}

std::vector<GatewayRequest> DevGateway::Requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy taken under the lock, so later requests do not change it.
    return impl_->requests;
}

std::vector<GatewayRequest> DevGateway::RequestsFor(const std::string& operation) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<GatewayRequest> out;
    // Matches the operation name exactly; requests with an empty operation are found by passing
    // empty text.
    for (const GatewayRequest& r : impl_->requests)
        if (r.operation == operation)
            out.push_back(r);
    return out;
}

void DevGateway::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

SampleData DevGateway::Data() const {
    std::lock_guard lock(impl_->mutex);
    // The copy includes accepted orders and the printed and fitting changes made so far.
    return impl_->data;
}
