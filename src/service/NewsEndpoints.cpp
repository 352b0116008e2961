// News answers: recommended news, headlines, column lists and articles.

#include "ServiceContext.h"

#include <chrono>
#include <thread>

namespace qlsvc {

namespace {

// Bound as the first parameter of each news query, so that "(? - age)" turns a row's stored age
// into a publication time; a row with age 3600 reads as 3600 seconds before startTime.
std::int64_t start(const ServiceContext& ctx) { return static_cast<std::int64_t>(ctx.startTime); }

// A page of a news query: "consult_list_arr" plus "next".
nlohmann::json newsPage(ServiceContext& ctx, const std::string& where, std::vector<SqlArg> args, long long page) {
    // Any page below 1, such as 0 or -3, is served as the first page.
    if (page < 1) page = 1;
    const std::int64_t pageSize = ctx.newsPageSize();
    // The bound values must follow the placeholder order of the query below: start for the pubdate
    // column, then the caller's WHERE values, then LIMIT, then OFFSET.
    std::vector<SqlArg> all;
    all.reserve(args.size() + 3);
    all.emplace_back(start(ctx));
    for (auto& a : args) all.push_back(std::move(a));
    // One row beyond the page size is fetched so that a further page can be detected without
    // counting; with a page size of 20, page 3 asks for LIMIT 21 OFFSET 40.
    all.push_back(pageSize + 1);
    all.push_back((page - 1) * pageSize);
    auto rows = ctx.db.query("SELECT id, typeid, title, (? - age) AS pubdate FROM news WHERE " + where +
                                 " ORDER BY age, id LIMIT ? OFFSET ?",
                             all);
    // When the extra row arrived, it is dropped and "next" becomes 1.
    bool more = static_cast<std::int64_t>(rows.size()) > pageSize;
    if (more) rows.erase(rows.end() - 1);
    return {{"returncode", 1}, {"next", more ? 1 : 0}, {"consult_list_arr", listOrNull(std::move(rows))}};
}

nlohmann::json recommend(const Params& params, ServiceContext& ctx) {
    // Ids may come as "typeid[]", as "typeid" or as both, and they are pooled.
    auto types = params.all("typeid[]");
    for (auto& t : params.all("typeid")) types.push_back(t);
    std::vector<SqlArg> args;
    std::string in;
    for (const auto& t : types) {
        char* end = nullptr;
        long long id = std::strtoll(t.c_str(), &end, 10);
        // Empty values and values with trailing text, such as "12a", are skipped rather than
        // bound.
        if (t.empty() || *end) continue;
        in += in.empty() ? "?" : ",?";
        args.push_back(static_cast<std::int64_t>(id));
    }
    // Without any usable id, the answer carries the string "null" and no query runs.
    if (in.empty()) return {{"returncode", 1}, {"consult_list_arr", "null"}};
    auto answer = newsPage(ctx, "typeid IN (" + in + ")", args, 1);
    answer.erase("next");  // the recommended list is a single page
    return answer;
}

nlohmann::json headline(const Params& params, ServiceContext& ctx) {
    long long type = params.integer("typeid", 2000);
    // Only articles with a picture qualify, the five with the smallest age.
    auto rows = ctx.db.query("SELECT id, typeid, title, litpic, (? - age) AS pubdate FROM news "
                             "WHERE typeid = ? AND litpic <> '' ORDER BY age, id LIMIT 5",
                             {start(ctx), static_cast<std::int64_t>(type)});
    return {{"returncode", 1}, {"headline_arr", listOrNull(std::move(rows))}};
}

nlohmann::json consult(const Params& params, ServiceContext& ctx) {
    long long type = params.integer("typeid", -1);
    // A per-column delay from the context holds this request's thread before the page is read.
    if (int delay = ctx.newsDelayMs(type); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return newsPage(ctx, "typeid = ?", {static_cast<std::int64_t>(type)}, params.integer("page", 1));
}

nlohmann::json article(const Params& params, ServiceContext& ctx) {
    // A missing or non-numeric consultid gives -1, which finds no row and yields returncode 0.
    long long id = params.integer("consultid", -1);
    auto rows = ctx.db.query("SELECT id, typeid, title, description, writer, litpic, body, (? - age) AS pubdate "
                             "FROM news WHERE id = ?",
                             {start(ctx), static_cast<std::int64_t>(id)});
    bool found = !rows.empty();
    return {{"returncode", found ? 1 : 0}, {"consult_article", listOrNull(std::move(rows))}};
}

}  // namespace

std::vector<ApiEndpoint> newsEndpoints() {
    return {
        {"consult_recommend.php", false, recommend},
        {"headline.php", false, headline},
        {"consult.php", false, consult},
        {"consult_article_mobStyle.php", false, article},
        {"consult_article.php", false, article},
    };
}

}  // namespace qlsvc
