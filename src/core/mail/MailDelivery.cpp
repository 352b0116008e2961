#include "mail/MailDelivery.h"

#include "platform/CurlLibrary.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace ql {

namespace {

using namespace std::chrono_literals;

// Used only once deliverMail() has opened the library.
const CurlLibrary& curl() { return *CurlLibrary::open(); }

struct EasyFree {
    void operator()(CURL* e) const { curl().easyCleanup(e); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl().slistFreeAll(l); }
};

struct Upload {
    std::string_view text;
    size_t sent = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    size_t n = std::min(size * count, upload->text.size() - upload->sent);
    std::memcpy(buffer, upload->text.data() + upload->sent, n);
    upload->sent += n;
    return n;
}

// The relay's replies reach the header callback line by line; the last one to the delivery's own
// commands is kept. The answer to the QUIT that ends every connection, 221, says nothing about
// the delivery, and quoted after a refusal it would hide the reply that refused.
size_t readReply(char* buffer, size_t size, size_t count, void* user) {
    auto* last = static_cast<std::string*>(user);
    std::string_view line(buffer, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with("221")) *last = line;
    return size * count;
}

// Ends the transfer once the delivery's deadline has passed, wherever curl waits: also for the
// answer to QUIT, which the whole-transfer limit does not cover.
int stopAtDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(user) ? 1 : 0;
}

// An address goes into MAIL FROM:<...> and RCPT TO:<...> as it is: nothing in it may end the
// command or the brackets.
bool isUsableAddress(const std::string& address) {
    if (address.empty()) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>') return false;
    return true;
}

// Deliveries whose thread still runs. At exit the process waits a little for them, so that a
// mail sent just before closing the app still goes out and no thread uses the TLS library while
// it is torn down. Never destroyed: a thread may outlive every static object.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};
InFlight& inFlight() {
    static auto* state = new InFlight;
    return *state;
}
struct WaitAtExit {
    ~WaitAtExit() {
        InFlight& f = inFlight();
        std::unique_lock lock(f.mutex);
        f.idle.wait_for(lock, 5s, [&f] { return f.count == 0; });
    }
};

struct Shared {
    std::mutex mutex;
    std::function<void(const MailResult&)> done;  // empty once detached or called
};

class BackgroundDelivery final : public MailDelivery {
public:
    explicit BackgroundDelivery(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    ~BackgroundDelivery() override { detach(); }

    void detach() override {
        std::function<void(const MailResult&)> dropped;
        std::lock_guard lock(shared_->mutex);
        dropped.swap(shared_->done);  // released on this thread, after the lock
    }

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace

MailResult deliverMail(const MailSettings& settings, const MailMessage& message) {
    MailResult result;
    if (settings.relay.empty()) {
        result.error = "no mail relay is configured";
        return result;
    }
    if (!isUsableAddress(message.sender)) {
        result.error = "the sender address '" + message.sender + "' is not usable";
        return result;
    }
    if (message.recipients.empty()) {
        result.error = "the message has no recipient";
        return result;
    }
    if (!CurlLibrary::open(&result.error)) return result;
    std::unique_ptr<curl_slist, ListFree> recipients;
    for (const std::string& address : message.recipients) {
        if (!isUsableAddress(address)) {
            result.error = "the recipient address '" + address + "' is not usable";
            return result;
        }
        recipients.reset(curl().slistAppend(recipients.release(), ("<" + address + ">").c_str()));
    }

    std::string lastReply;
    Upload upload{message.text};
    const auto deadline = std::chrono::steady_clock::now() + settings.timeout;
    std::unique_ptr<CURL, EasyFree> easy(curl().easyInit());
    if (!easy) {
        result.error = "the SMTP client could not start";
        return result;
    }
    CURL* e = easy.get();
    char errorText[CURL_ERROR_SIZE] = "";
    const std::string url = "smtp://" + settings.relay;
    const std::string from = "<" + message.sender + ">";
    curl().easySetopt(e, CURLOPT_URL, url.c_str());
    curl().easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easySetopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl().easySetopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl().easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caCert.empty()) {
        curl_blob blob{const_cast<char*>(settings.caCert.data()), settings.caCert.size(), CURL_BLOB_COPY};
        curl().easySetopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl().easySetopt(e, CURLOPT_USERNAME, settings.mailbox.c_str());
    curl().easySetopt(e, CURLOPT_PASSWORD, settings.password.c_str());
    curl().easySetopt(e, CURLOPT_MAIL_FROM, from.c_str());
    curl().easySetopt(e, CURLOPT_MAIL_RCPT, recipients.get());
    curl().easySetopt(e, CURLOPT_UPLOAD, 1L);
    curl().easySetopt(e, CURLOPT_READFUNCTION, readMessage);
    curl().easySetopt(e, CURLOPT_READDATA, &upload);
    curl().easySetopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.text.size()));
    curl().easySetopt(e, CURLOPT_HEADERFUNCTION, readReply);
    curl().easySetopt(e, CURLOPT_HEADERDATA, &lastReply);
    // One deadline for the whole delivery. The connection is closed within the transfer, not
    // kept for reuse, so that the QUIT that closes it is under the deadline too; no wait for a
    // reply may pass it either (the setting has whole seconds).
    curl().easySetopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl().easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl().easySetopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
    curl().easySetopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((settings.timeout.count() + 999) / 1000));
    curl().easySetopt(e, CURLOPT_NOPROGRESS, 0L);
    curl().easySetopt(e, CURLOPT_XFERINFOFUNCTION, stopAtDeadline);
    curl().easySetopt(e, CURLOPT_XFERINFODATA, &deadline);

    CURLcode code = curl().easyPerform(e);
    result.lastReply = lastReply;
    result.ok = code == CURLE_OK;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        result.error = "the delivery took longer than " + std::to_string(settings.timeout.count()) + " ms";
    else if (!result.ok)
        result.error = errorText[0] ? errorText : curl().easyStrerror(code);
    return result;
}

std::unique_ptr<MailDelivery> deliverMailInBackground(MailSettings settings, MailMessage message,
                                                      std::function<void(const MailResult&)> done, MainQueue& queue) {
    CurlLibrary::open();
    static WaitAtExit waitAtExit;  // made after the TLS library's own exit handler, so it runs first
    auto shared = std::make_shared<Shared>();
    shared->done = std::move(done);
    {
        std::lock_guard lock(inFlight().mutex);
        ++inFlight().count;
    }
    std::thread([shared, settings = std::move(settings), message = std::move(message), &queue] {
        MailResult result = deliverMail(settings, message);
        {
            // Posting under the lock: once detach() has taken it, the queue is not touched again.
            std::lock_guard lock(shared->mutex);
            if (shared->done) {
                queue.post([shared, result = std::move(result)] {
                    std::function<void(const MailResult&)> done;
                    {
                        std::lock_guard lock(shared->mutex);
                        done.swap(shared->done);
                    }
                    if (done) done(result);
                });
            }
        }
        InFlight& f = inFlight();
        std::lock_guard lock(f.mutex);
        if (--f.count == 0) f.idle.notify_all();
    }).detach();
    return std::make_unique<BackgroundDelivery>(std::move(shared));
}

}  // namespace ql
