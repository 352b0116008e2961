/*
 * Decides whether to offer an app update by comparing the version in the shipped property list
 * with the one in a fetched JSON version file. VersionResource::load reads the installed version
 * and the on switch from the plist, and VersionFile::parse reads the first entry of
 * VerResponse.Results. automaticDecision and manualDecision turn that pair into an alert or
 * nothing. checkAutomatically fetches without blocking and answers through its callback;
 * checkManually blocks on the fetch. opensDownload tells whether the pressed button is the update
 * button.
 */
#include "app/VersionCheck.h"

#include "api/Endpoints.h"
#include "platform/FileUtil.h"
#include "platform/NetworkActivity.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <regex>

namespace ql {

namespace {

// A number or a numeric string becomes a float. Text with no leading number, and any other JSON
// type, gives 0.
float floatOf(const nlohmann::json& v) {
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return std::strtof(v.get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

std::string textAt(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // A number keeps its JSON text, so 2 becomes "2".
    if (it->is_number()) return it->dump();
    return {};
}

VersionAlert updateAlert(const VersionFile& file, bool forced) {
    VersionAlert a;
    a.title = "有新版本了～";
    a.message = file.details;
    // A forced alert has only the update button. An optional one puts the later button first, so
    // there the update button is at index 1.
    a.buttons = forced ? std::vector<std::string>{"现在更新"} : std::vector<std::string>{"下次再说", "现在更新"};
    a.tag = forced ? 20000 : 10000;
    a.url = file.url;
    return a;
}

}  // namespace

VersionResource VersionResource::load(const std::filesystem::path& plist) {
    VersionResource r;
    auto text = readWholeFile(plist);
    if (!text) return r;
    // A flat dictionary of the XML property-list format: <key>K</key> then one value element.
    static const std::regex entry(R"(<key>\s*([^<]*?)\s*</key>\s*<(string|real|integer)>\s*([^<]*?)\s*</\2>)");
    for (auto it = std::sregex_iterator(text->begin(), text->end(), entry); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1], type = (*it)[2], value = (*it)[3];
        if (key == "VersionCheck") r.installed = std::strtof(value.c_str(), nullptr);
        // Enabled only when the value is the string YES. A repeated key lets its last match win.
        if (key == "NeverShowVersionCheck") r.enabled = type == "string" && value == "YES";
    }
    return r;
}

VersionResource VersionResource::shipped() { return load(Resources::path("VersionCheck.plist")); }

VersionFile VersionFile::parse(std::string_view body) {
    VersionFile f;
    // Parsing without exceptions: invalid JSON yields a discarded value, which is not an object,
    // so the default file is returned.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return f;
    auto response = j.find("VerResponse");
    if (response == j.end() || !response->is_object()) return f;
    // A response without usable Results still counts as a response, with ver left at its default.
    f.hasResponse = true;
    auto results = response->find("Results");
    if (results == response->end() || !results->is_array() || results->empty() || !(*results)[0].is_object())
        return f;
    const auto& first = (*results)[0];
    if (auto ver = first.find("Ver"); ver != first.end()) f.ver = floatOf(*ver);
    f.details = textAt(first, "details");
    f.url = textAt(first, "url");
    f.url2 = textAt(first, "url2");
    return f;
}

std::optional<VersionAlert> VersionCheck::automaticDecision(const VersionResource& resource, const VersionFile& file) {
    // Negated less-than means equal versions give no alert. For example, installed 1.2 against
    // file 1.3 gives an alert; 1.3 against 1.3 gives none. url2 "1" makes the alert forced.
    if (!file.hasResponse || !resource.enabled || !(resource.installed < file.ver)) return std::nullopt;
    return updateAlert(file, file.url2 == "1");
}

std::optional<VersionAlert> VersionCheck::manualDecision(const VersionResource& resource, const VersionFile& file) {
    if (!resource.enabled) return std::nullopt;
    // A file that could not be fetched compares as version 0: never newer.
    if (resource.installed < file.ver) return updateAlert(file, false);
    // While enabled, a version that is not newer gives the up-to-date alert, with one button and
    // tag 0.
    return VersionAlert{"已是最新", "无可用更新，当前已是最新版", {"我知道了"}, 0, {}};
}

namespace {
HttpRequestOptions versionRequest() {
    HttpRequestOptions request;
    request.url = Endpoints::versionFileUrl();
    request.useResponseCache = false;
    return request;
}
}  // namespace

HttpCallPtr VersionCheck::checkAutomatically(std::function<void(std::optional<VersionAlert>)> done) {
    NetworkActivity::on();
    return httpLoad(versionRequest(), [done = std::move(done)](HttpResult result) {
        NetworkActivity::off();
        // A failed fetch gives a default file with hasResponse false, so the automatic decision is
        // nothing.
        VersionFile file = result.error ? VersionFile{} : VersionFile::parse(result.response.body);
        done(automaticDecision(VersionResource::shipped(), file));
    });
}

std::optional<VersionAlert> VersionCheck::checkManually() {
    HttpResult result = httpLoadSync(versionRequest());
    VersionFile file = result.error ? VersionFile{} : VersionFile::parse(result.response.body);
    return manualDecision(VersionResource::shipped(), file);
}

bool VersionCheck::opensDownload(const VersionAlert& alert, int index) {
    // The index is range-checked, so an index outside the buttons gives false.
    return index >= 0 && index < static_cast<int>(alert.buttons.size()) && alert.buttons[index] == "现在更新";
}

}  // namespace ql
