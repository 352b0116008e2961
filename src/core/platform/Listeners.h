#pragma once
// The listeners of an owner of state: each listens until the token it was given goes, and may
// come or go while the listeners are being told.
//
//   ObserverToken listen(std::function<void()> l) { return listeners_.add(std::move(l)); }
//   listeners_.tell();

#include "platform/NotificationCenter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ql {

class Listeners {
public:
    [[nodiscard]] ObserverToken add(std::function<void()> listener) {
        auto shared = std::make_shared<std::function<void()>>(std::move(listener));
        listeners_.push_back(shared);
        return ObserverToken(shared);
    }
    void tell() {
        const auto listeners = listeners_;
        for (const auto& weak : listeners)
            if (auto listener = weak.lock()) (*listener)();
        std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
    }

private:
    std::vector<std::weak_ptr<std::function<void()>>> listeners_;
};

}  // namespace ql
