#pragma once
// libcurl, opened on first use instead of linked. Linked, it and the TLS, LDAP, Kerberos and SSH
// libraries it pulls in are mapped and set up before main on every start, although the first
// request goes out only once the window is being built; opened here, that work is done on the
// thread that warms the HTTP transport. Every call into libcurl goes through this table.
#include <curl/curl.h>

#include <string>

namespace ql {

struct CurlLibrary {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easyPerform)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
    CURLM* (*multiInit)();
    CURLMcode (*multiCleanup)(CURLM*);
    CURLMcode (*multiSetopt)(CURLM*, CURLMoption, ...);
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned, int, int*);
    CURLMcode (*multiWakeup)(CURLM*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);

    // The library, opened and globally initialised once (thread-safe); nullptr when it cannot be
    // opened, with `error` (if given) saying why.
    static const CurlLibrary* open(std::string* error = nullptr);
};

}  // namespace ql
