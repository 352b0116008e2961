// Fuzz target: any bytes as the preferences file. Opening it never crashes nor takes memory out of
// proportion; every key reads through every getter and through the app's own readers (the cart,
// the favourites, the microblog sign-in); what is written then opens again with the same values.

#include "FuzzCheck.h"
#include "mall/StoredCourses.h"
#include "platform/FileUtil.h"
#include "platform/Preferences.h"
#include "share/MicroblogClient.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A folder of this process's own, emptied before each input.
const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        auto made = std::filesystem::temp_directory_path() / ("qinglan-preferences-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const auto& entry : std::filesystem::directory_iterator(folder())) std::filesystem::remove_all(entry.path());
    const auto file = folder() / "preferences.json";
    qlfuzz::require(ql::writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size), 0600,
                                            ql::Durability::Unsynced),
                    "the input is written");

    // The keys the file names, as an independent reader sees them (nlohmann parses without
    // recursion), and the keys the app reads.
    std::vector<std::string> keys = {"userid", "True_userid", "returncode", "wifi", "myCart", "myFav", "missing"};
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_object())
        for (const auto& item : document.items()) keys.push_back(item.key());

    ql::Preferences prefs(file);
    std::map<std::string, nlohmann::json> values;
    for (const auto& key : keys) {
        const auto value = prefs.objectForKey(key);
        qlfuzz::require(prefs.contains(key) == value.has_value(), "contains agrees with objectForKey");
        (void)prefs.stringForKey(key);
        const long long integer = prefs.integerForKey(key);
        if (value && value->is_number()) {
            const double number = value->get<double>();
            qlfuzz::require(number < 1 || integer >= 1, "a positive number never reads as less than 1");
            qlfuzz::require(number > -1 || integer <= -1, "a negative number never reads as more than -1");
        }
        if (value) values[key] = *value;
    }
    for (const char* list : {ql::StoredCourses::kCartKey, ql::StoredCourses::kFavouritesKey}) {
        ql::StoredCourses courses(prefs, list);
        (void)courses.courses();
        (void)courses.total();
    }
    (void)ql::MicroblogClient::storedSignIn(prefs);

    // Written (compact), the same values come back.
    prefs.setObject("fuzz-marker", 1);
    prefs.removeObject("fuzz-marker");
    qlfuzz::require(prefs.synchronize(), "what was read can be written");
    ql::Preferences again(file);
    for (const auto& key : keys) {
        const auto value = again.objectForKey(key);
        const auto before = values.find(key);
        qlfuzz::require(value.has_value() == (before != values.end()), "the same keys after writing");
        if (value) qlfuzz::require(*value == before->second, "the same values after writing");
    }
    return 0;
}
