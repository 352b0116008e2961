#include "platform/Preferences.h"

#include "platform/FileUtil.h"
#include "platform/JsonInteger.h"

#include <iostream>

namespace ql {

namespace {

// Whether `value` holds lists or dictionaries nested more than `levels` deep (a text or a number
// is 0 deep). The walk goes no deeper than `levels`, so a value of any depth is safe to ask about.
bool deeperThan(const nlohmann::json& value, int levels) {
    if (!value.is_structured()) return false;
    if (levels == 0) return true;
    for (const auto& child : value)
        if (deeperThan(child, levels - 1)) return true;
    return false;
}

}  // namespace

Preferences& Preferences::standard() {
    static Preferences prefs;
    return prefs;
}

void Preferences::open(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    values_ = nlohmann::json::object();
    dirty_ = false;
    // Only a regular file is read: a FIFO or a link to a device in its place must not hold up
    // the start. A file that cannot be read just now is left alone.
    FileProblem problem{};
    auto text = readRegularFile(file_, kMaxFileBytes, &problem);
    if (!text && (problem == FileProblem::Missing || problem == FileProblem::CannotRead)) return;
    if (text) {
        // The parser itself needs no stack for nesting, but copying, comparing and writing a value
        // do: a file nested deeper than the store ever writes counts as damaged. Once past the
        // limit the parser keeps nothing more, so a deep file costs no memory either.
        bool tooDeep = false;
        auto depthLimit = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            using Event = nlohmann::json::parse_event_t;
            if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth) tooDeep = true;
            return !tooDeep;
        };
        auto parsed = nlohmann::json::parse(*text, depthLimit, /*allow_exceptions=*/false);
        if (parsed.is_object() && !tooDeep) {
            values_ = std::move(parsed);
            return;
        }
    }
    // Never silently lose what was there: keep the unreadable file for inspection.
    const auto aside = keepAside(file_);
    std::cerr << "preferences: " << file_.string() << " is unreadable; kept it as " << aside.string()
              << " and started with empty preferences\n";
}

std::optional<Preferences::Value> Preferences::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

std::string Preferences::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return {};
}

long long Preferences::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v ? integerOf(*v) : 0;
}

void Preferences::setObject(const std::string& key, Value value) {
    if (value.is_null() || value.is_discarded()) {
        removeObject(key);
        return;
    }
    if (deeperThan(value, kMaxDepth - 1)) {  // the store's own dictionary is the first level
        std::cerr << "preferences: not keeping \"" << key << "\": its value nests deeper than the file may\n";
        return;
    }
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end() && *it == value) return;  // unchanged: nothing to write
    values_[key] = std::move(value);
    dirty_ = true;
}

void Preferences::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    dirty_ |= values_.erase(key) > 0;
}

void Preferences::clear() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    dirty_ = true;
}

bool Preferences::synchronize() {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    if (!writeLocked()) return false;
    dirty_ = false;
    return true;
}

bool Preferences::writeLocked() const {
    if (file_.empty()) return true;  // an in-memory store (never opened)
    // Compact, and never larger than the reader takes: a file the next start would set aside
    // loses everything in it, so a store that has grown too large keeps the last good file.
    // A text that is not UTF-8 is written with replacement characters rather than not at all.
    const std::string text = values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kMaxFileBytes) {
        std::cerr << "preferences: not written: " << text.size() << " bytes is more than the " << kMaxFileBytes
                  << " a start reads; " << file_.string() << " keeps what it held\n";
        return false;
    }
    return writeFileAtomically(file_, text, 0600);
}

}  // namespace ql
