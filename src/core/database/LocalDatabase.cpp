#include "database/LocalDatabase.h"

#include "platform/FileUtil.h"
#include "platform/Resources.h"
#include "platform/SandboxPaths.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#ifndef QINGLAN_BUILD_RESOURCES_DIR
#define QINGLAN_BUILD_RESOURCES_DIR "resources"
#endif

namespace ql {

namespace fs = std::filesystem;

namespace {

std::recursive_mutex g_mutex;
sqlite3* g_shared = nullptr;
// The app's own tables known to exist on g_shared (their CREATE statements); cleared with it.
std::set<std::string> g_madeTables;
// Whether the last failed open found a file that is damaged or not our database (and may be
// renewed), as opposed to a passing condition: no file descriptors or space left, a lock held by
// another process, permissions.
bool g_lastOpenFoundBrokenFile = false;

bool exec(sqlite3* db, const char* sql, int* code) {
    *code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return *code == SQLITE_OK;
}

int countRequiredTables(sqlite3* db, int* code) {
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db,
                               "select count(*) from sqlite_master where type='table' and name in "
                               "('QL','QLVideoDownload','QLCourseCategory')",
                               -1, &stmt, nullptr);
    int count = 0;
    if (*code == SQLITE_OK) {
        *code = sqlite3_step(stmt);
        if (*code == SQLITE_ROW) {
            count = sqlite3_column_int(stmt, 0);
            *code = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return count;
}

// Settings of every connection.
//
// Write-ahead logging: a write is one append to the log, readers never block the writer, and a
// process killed at any point leaves the database consistent with every returned write in it.
// synchronous=NORMAL: in WAL mode this syncs at checkpoints, not at each commit. A write that has
// returned survives a crash of the process (the appended log is in the system's file cache); only a
// power cut can lose the last few writes, never corrupt the file. The writes here are download
// progress and play positions made on the UI thread, which must not wait for the flash on each
// one; losing the last of them to a power cut costs a lesson resuming a little early.
bool configure(sqlite3* db, int* code) {
    return exec(db, "PRAGMA journal_mode=WAL", code) && exec(db, "PRAGMA synchronous=NORMAL", code);
}

// Only SQLite's own verdict on the file's content counts; any other failure may pass.
bool isDamagedFileCode(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

// A damaged page can hide behind a sound schema and go unnoticed until a read skips rows.
bool passesQuickCheck(sqlite3* db, int* code) {
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    bool ok = false;
    if (*code == SQLITE_OK) {
        *code = sqlite3_step(stmt);
        if (*code == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            ok = verdict && std::strcmp(verdict, "ok") == 0;
            *code = ok ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The damaged file and its log are kept beside it under one name, so that they can still be
// opened together; the index of the log is rebuilt by SQLite and is dropped.
void setAside(const fs::path& path) {
    const fs::path aside = keepAside(path);
    std::error_code ec;
    for (const char* suffix : {"-wal", "-journal"}) fs::rename(path.string() + suffix, aside.string() + suffix, ec);
    fs::remove(path.string() + "-shm", ec);
    std::cerr << "database: " << path.string() << " is damaged; kept it as " << aside.string()
              << " and started from a fresh copy\n";
}

// Copied whole or not at all, so a crash during the copy leaves no half database behind.
// A clean close leaves a note of the file as it left it: its size and time of change, with no
// log beside it. An open that finds the file as noted skips the check of its pages, which reads
// the whole file; the note goes at every open, so a run that ends any other way is checked at the
// next one.
fs::path closedNotePath(const fs::path& database) { return fs::path(database).concat(".closed"); }

std::string stampOf(const fs::path& database) {
    std::error_code ec, walError;
    const auto size = fs::file_size(database, ec);
    if (ec) return {};
    const auto changed = fs::last_write_time(database, ec);
    if (ec || fs::exists(fs::path(database).concat("-wal"), walError)) return {};
    return std::to_string(size) + " " + std::to_string(changed.time_since_epoch().count());
}

// True when the file is as the last clean close noted it; the note is gone either way.
bool takeClosedNote(const fs::path& database) {
    const fs::path note = closedNotePath(database);
    auto noted = readRegularFile(note, 64);
    std::error_code ec;
    fs::remove(note, ec);
    return noted && !noted->empty() && *noted == stampOf(database);
}

void copyResourceTo(const fs::path& path) {
    if (auto data = readWholeFile(LocalDatabase::resourcePath() / LocalDatabase::kDatabaseName))
        writeFileAtomically(path, *data, 0600);
}

void closeSharedLocked() {
    if (g_shared) sqlite3_close_v2(g_shared);
    g_shared = nullptr;
    g_madeTables.clear();
}

}  // namespace

fs::path LocalDatabase::databasePath() { return paths::documents() / kDatabaseName; }

void LocalDatabase::setResourcePath(fs::path folder) { Resources::setFolder(std::move(folder)); }

fs::path LocalDatabase::resourcePath() { return Resources::folder(); }

sqlite3* LocalDatabase::shared() {
    std::lock_guard lock(g_mutex);
    if (g_shared) return g_shared;
    g_shared = openDatabase(kDatabaseName);
    if (!g_shared && g_lastOpenFoundBrokenFile) createEditableCopyOfDatabaseIfNeeded(true);
    return g_shared;
}

sqlite3* LocalDatabase::openDatabase(const std::string& fileName) {
    std::lock_guard lock(g_mutex);
    const fs::path path = paths::documents() / fileName;
    std::error_code ec;
    if (!fs::exists(path, ec)) copyResourceTo(path);

    // No SQLITE_OPEN_CREATE: a missing copy must fail here, not become an empty database.
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    bool notOurs = false;
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        // Opening is lazy: only reading the schema shows a file that is not a database, or not
        // ours. Both checks only read, so a file that fails them is set aside as it was found.
        const int tables = countRequiredTables(db, &code);
        notOurs = code == SQLITE_OK && tables != 3;
        const bool closedCleanly = takeClosedNote(path);
        if (code == SQLITE_OK && !notOurs && (closedCleanly || passesQuickCheck(db, &code)) && configure(db, &code)) {
            g_lastOpenFoundBrokenFile = false;
            return db;
        }
    }
    g_lastOpenFoundBrokenFile = notOurs || isDamagedFileCode(code);
    if (!g_lastOpenFoundBrokenFile)
        std::cerr << "database: cannot open " << path.string() << " (" << sqlite3_errstr(code) << "); left it as it is\n";
    else if (db)  // closing would fold the log into the damaged file: both are kept as they are
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    return nullptr;
}

void LocalDatabase::createEditableCopyOfDatabaseIfNeeded(bool force) {
    std::lock_guard lock(g_mutex);
    const fs::path path = databasePath();
    std::error_code ec;
    if (force && fs::exists(path, ec)) {
        closeSharedLocked();  // never move the file from under an open connection
        setAside(path);
    }
    if (!fs::exists(path, ec)) copyResourceTo(path);
}

Statement LocalDatabase::statementWithQuery(const std::string& sql) {
    std::lock_guard lock(g_mutex);
    if (!g_shared) return Statement();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(g_shared, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Statement();
    }
    return Statement(stmt);
}

void LocalDatabase::makeTables(std::initializer_list<const char*> creates) {
    shared();
    std::lock_guard lock(g_mutex);
    if (!g_shared) return;
    for (const char* create : creates) {
        if (g_madeTables.count(create)) continue;
        if (sqlite3_exec(g_shared, create, nullptr, nullptr, nullptr) == SQLITE_OK) g_madeTables.insert(create);
    }
}

Statement LocalDatabase::statementWithQuery(const std::string& sql, std::initializer_list<const char*> creates) {
    makeTables(creates);
    return statementWithQuery(sql);
}

void LocalDatabase::closeSharedDatabase() {
    std::lock_guard lock(g_mutex);
    closeSharedLocked();
}

void LocalDatabase::closeCleanly() {
    std::lock_guard lock(g_mutex);
    if (!g_shared) return;
    // Closing the last connection folds the log into the file and removes it.
    if (sqlite3_close(g_shared) != SQLITE_OK) return;  // statements still open: no clean close
    g_shared = nullptr;
    g_madeTables.clear();
    const fs::path path = databasePath();
    if (const std::string stamp = stampOf(path); !stamp.empty())
        writeFileAtomically(closedNotePath(path), stamp, 0600, Durability::Unsynced);
}

}  // namespace ql
