#pragma once
// The per-user preferences store: text keys to property-list values (text, integer, real,
// boolean, list, dictionary), kept in one JSON file written atomically with mode 0600.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace ql {

class Preferences {
public:
    using Value = nlohmann::json;

    // The store of the running app, backed by Documents/preferences.json once opened.
    static Preferences& standard();

    Preferences() = default;
    explicit Preferences(std::filesystem::path file) { open(std::move(file)); }

    // Loads the file (a missing file is an empty store). A corrupt file, one nested deeper than
    // kMaxDepth, or anything in its place that is not a regular file of at most kMaxFileBytes, is
    // moved aside as "<name>.corrupt-<time>" and the store starts empty, with a message on stderr.
    void open(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    std::optional<Value> objectForKey(const std::string& key) const;
    bool contains(const std::string& key) const { return objectForKey(key).has_value(); }
    // Text of the value: a string as it is, a number in decimal, anything else "".
    std::string stringForKey(const std::string& key) const;
    // Integer value: a number, or a text that starts with an integer; otherwise 0. Defined for any
    // value, large ones clamped (integerOf of platform/JsonInteger.h).
    long long integerForKey(const std::string& key) const;

    // A null value removes the key: the store keeps no null. A value that would nest deeper than
    // the file may is not kept (a message on stderr says so).
    void setObject(const std::string& key, Value value);
    void removeObject(const std::string& key);
    void clear();

    // Writes the file now (temp file, fsync, rename), as compact JSON. Returns false when the write
    // failed, or was refused because the file would be larger than kMaxFileBytes: the file then
    // keeps its last content, and the store tries again at the next write.
    bool synchronize();

    // What the file may be: the reader sets aside anything larger or nested deeper (lists and
    // dictionaries within each other, the outermost dictionary counted), and the writer never
    // writes such a file.
    static constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

private:
    bool writeLocked() const;

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
};

}  // namespace ql
