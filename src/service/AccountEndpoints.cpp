// Accounts: login, registration and the account data of the order form.

#include "ServiceContext.h"
#include "platform/Sha256.h"
#include "platform/UnicodeText.h"
#include "protocol/Envelope.h"

#include <regex>

namespace qlsvc {

namespace {

// Error answers carry only a return code, nested under "error".
nlohmann::json error(int code) { return {{"error", {{"returncode", code}}}}; }

constexpr size_t kMinNameCharacters = 6;
constexpr size_t kMaxNameCharacters = 32;

// A name the school can show and tell apart: UTF-8 without control characters, of 6 to 32
// characters.
bool isAcceptableName(const std::string& name) {
    // Checked first, so nextCodePoint walks only valid UTF-8.
    if (!ql::Envelope::isValidUtf8(name)) return false;
    size_t characters = 0;
    // nextCodePoint moves `i` past one character, so `characters` counts code points rather than
    // bytes: a name of six Chinese characters is 18 bytes and passes.
    for (size_t i = 0; i < name.size(); ++characters)
        if (ql::isControlCharacter(ql::nextCodePoint(name, i))) return false;
    return characters >= kMinNameCharacters && characters <= kMaxNameCharacters;
}

nlohmann::json login(const Params& params, ServiceContext& ctx) {
    std::string name = params.last("username"), password = params.last("password");
    // Returns -1 for a missing name or password, and -2 for both an unknown name and a wrong
    // password.
    if (name.empty() || password.empty()) return error(-1);
    auto row = ctx.db.queryOne("SELECT id, username, password_hash FROM account WHERE username = ?", {name});
    if (!row || (*row)["password_hash"] != passwordHash(password)) return error(-2);
    return {{"returncode", 1}, {"user", {{"userid", (*row)["id"]}, {"username", (*row)["username"]}}}};
}

nlohmann::json registration(const Params& params, ServiceContext& ctx) {
    std::string name = params.last("username"), password = params.last("password");
    std::string email = params.last("useremail"), repeated = params.last("repassword");
    static const std::regex emailPattern(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})");
    // The checks run in this order and the first failure's code is returned: -1 missing field, -2
    // name, -3 e-mail, -4 passwords differ, -5 or -6 name or e-mail already taken, 0 insert
    // failed.
    if (ql::isBlankText(name) || password.empty() || email.empty()) return error(-1);
    if (!isAcceptableName(name)) return error(-2);
    if (!std::regex_match(email, emailPattern)) return error(-3);
    if (password != repeated) return error(-4);
    // Held through the insert, so two registrations of one name can't both pass the checks.
    std::lock_guard lock(ctx.db.mutex());
    // Names that differ only in case would pass for one another.
    if (ctx.db.queryOne("SELECT 1 FROM account WHERE lower(username) = lower(?)", {name})) return error(-5);
    if (ctx.db.queryOne("SELECT 1 FROM account WHERE lower(email) = lower(?)", {email})) return error(-6);
    if (ctx.db.execute("INSERT INTO account(username, password_hash, email, points) VALUES(?, ?, ?, 0)",
                       {name, passwordHash(password), email}) != 1)
        return error(0);
    // The new account's id is returned as a string.
    return {{"returncode", 1}, {"user", {{"userid", std::to_string(ctx.db.lastInsertId())}, {"username", name}}}};
}

nlohmann::json account(const Params& params, ServiceContext& ctx) {
    auto rows = ctx.db.query("SELECT id AS Userid, realname AS UserName, email AS UserEmail, address AS UserAddRess, "
                             "zipcode AS ZipCode, mobile AS UserMobile, telephone AS UserTelePhone, points AS Userpoint, "
                             "face FROM account WHERE username = ?",
                             {params.last("cl_userName")});
    for (auto& r : rows) {
        // Points come from the query as text and go out as a number. A face path gets the site's
        // base address in front of it, and no face becomes an empty string.
        r["Userpoint"] = std::stoll(r["Userpoint"].get<std::string>());
        r["UserFace"] = r["face"].is_string() ? ctx.baseUrl(HostKind::Site) + r["face"].get<std::string>() : "";
        r.erase("face");
        for (const char* key : {"UserName", "UserEmail", "UserAddRess", "ZipCode", "UserMobile", "UserTelePhone"})
            if (r[key].is_null()) r[key] = "";
    }
    bool found = !rows.empty();
    // No matching name gives return code 0 with whatever listOrNull makes of the empty list.
    return {{"returncode", found ? 1 : 0}, {"account_list", listOrNull(std::move(rows))}};
}

}  // namespace

// Login compares against the hash that registration stored, so both must hash the same way, here.
std::string passwordHash(const std::string& password) { return ql::Sha256::of("qinglan:" + password); }

std::vector<ApiEndpoint> accountEndpoints() {
    return {
        {"login.php", true, login},
        {"reg.php", true, registration},
        {"account.php", false, account},
    };
}

}  // namespace qlsvc
