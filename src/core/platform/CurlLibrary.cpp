/*
 * Loads libcurl at run time with dlopen, fills the CurlLibrary function table from its symbols and
 * runs curl_global_init once. open() keeps the result in a function-local static: the first caller
 * does the work, and every later caller gets the same table or the same error text.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>


namespace ql {

namespace {

struct Opened {
    CurlLibrary table{};
    bool usable = false;
    std::string error;
};

// Stores the symbol in `slot`; only the first missing name is recorded in `error`.
template <typename F>
bool bind(void* handle, const char* name, F& slot, std::string& error) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot && error.empty()) error = std::string("libcurl lacks ") + name;
    return slot != nullptr;
}

Opened openLibrary() {
    Opened o;
    // Never closed: transfers may run until the process ends.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        o.error = std::string("libcurl could not be opened: ") + (why ? why : "unknown reason");
        return o;
    }
    auto& t = o.table;
    auto& e = o.error;
    // Bitwise & instead of && runs every bind, so the table is filled as far as possible while
    // `error` keeps the first missing name.
    bool all = bind(handle, "curl_easy_init", t.easyInit, e) & bind(handle, "curl_easy_cleanup", t.easyCleanup, e) &
               bind(handle, "curl_easy_setopt", t.easySetopt, e) & bind(handle, "curl_easy_getinfo", t.easyGetinfo, e) &
               bind(handle, "curl_easy_perform", t.easyPerform, e) & bind(handle, "curl_easy_strerror", t.easyStrerror, e) &
               bind(handle, "curl_slist_append", t.slistAppend, e) & bind(handle, "curl_slist_free_all", t.slistFreeAll, e) &
               bind(handle, "curl_multi_init", t.multiInit, e) & bind(handle, "curl_multi_cleanup", t.multiCleanup, e) &
               bind(handle, "curl_multi_setopt", t.multiSetopt, e) &
               bind(handle, "curl_multi_add_handle", t.multiAddHandle, e) &
               bind(handle, "curl_multi_remove_handle", t.multiRemoveHandle, e) &
               bind(handle, "curl_multi_perform", t.multiPerform, e) & bind(handle, "curl_multi_poll", t.multiPoll, e) &
               bind(handle, "curl_multi_wakeup", t.multiWakeup, e) &
               bind(handle, "curl_multi_info_read", t.multiInfoRead, e);
    // Needed only here, so it is not kept in the table.
    CURLcode (*globalInit)(long) = nullptr;
    all = all & bind(handle, "curl_global_init", globalInit, e);
    if (!all) return o;
    // Runs only once every symbol is bound, so easyStrerror is there to describe a failure.
    if (const CURLcode rc = globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        o.error = std::string("libcurl could not start: ") + t.easyStrerror(rc);
        return o;
    }
    o.usable = true;
    return o;
}

}  // namespace

const CurlLibrary* CurlLibrary::open(std::string* error) {
    // Static initialisation runs once even when callers race, so curl_global_init is never run
    // twice.
    static const Opened opened = openLibrary();
    if (!opened.usable && error) *error = opened.error;
    return opened.usable ? &opened.table : nullptr;
}

}  // namespace ql
