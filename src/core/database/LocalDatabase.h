#pragma once
// The one connection of the process to Documents/vidora_new_v14.sqlite. It is opened on first use
// and kept for the life of the process. The application ships a prepared copy of the database
// among its resources; the first open copies it into Documents. A copy that SQLite finds damaged
// (or that lacks our tables) is kept aside as "<name>.corrupt-<time>" and replaced by a fresh one
// for the next attempt; a copy that cannot be opened for a passing reason is left as it is. Every
// page is checked at the open that follows anything but a clean close (closeCleanly).

#include "database/Statement.h"

#include <filesystem>
#include <initializer_list>
#include <string>

struct sqlite3;

namespace ql {

class LocalDatabase {
public:
    static constexpr const char* kDatabaseName = "vidora_new_v14.sqlite";

    // The open shared handle. If none, opens the database; when that finds the file damaged, renews
    // the Documents copy from the resources and gives back nothing: the next call opens the fresh
    // copy. Other failures give back nothing and leave the file alone.
    static sqlite3* shared();
    // Opens Documents/<fileName>, copying the resource database there first when it is missing,
    // and checks its pages. Nothing when the file cannot be opened, is damaged or is not our
    // database.
    static sqlite3* openDatabase(const std::string& fileName);
    // With force, moves the Documents copy (and its log) aside first, with a line on stderr; then
    // copies the resource database into Documents if no file is there.
    static void createEditableCopyOfDatabaseIfNeeded(bool force);
    // A statement prepared on the shared handle (unprepared when there is no handle or the SQL fails).
    static Statement statementWithQuery(const std::string& sql);
    // Tables the app adds to the stored database, made when missing: `creates` are their CREATE
    // TABLE IF NOT EXISTS statements, each run once per open handle (not before every statement).
    // Opens the database if needed.
    static void makeTables(std::initializer_list<const char*> creates);
    // A statement on such tables, made first.
    static Statement statementWithQuery(const std::string& sql, std::initializer_list<const char*> creates);

    // Closes the shared handle; the next shared() opens the database again. For a change
    // of data folder, for tests, and before fork().
    static void closeSharedDatabase();
    // The end of a run: closes the shared handle when nothing is using it and notes the file as
    // closed, so that the next open need not check every page of it (a long check for a user
    // who has stored much). A file changed since, or a run that ends any other way, is checked.
    static void closeCleanly();

    // The folder that holds the resource database: the one set here, else $QINGLAN_RESOURCES, else
    // the resources folder of the build.
    static void setResourcePath(std::filesystem::path folder);
    static std::filesystem::path resourcePath();
    static std::filesystem::path databasePath();  // the Documents copy
};

}  // namespace ql
