#pragma once
// Usage analytics: page-view start and end events, posted in the background to the analytics
// address of the main host through the outbox, which keeps them until the service has them.

#include <string>

namespace ql::Analytics {

void start(const std::string& appKey, const std::string& channel);
void beginLogPageView(const std::string& page);
void endLogPageView(const std::string& page);
// A user action worth counting, such as the lesson chosen in a list.
void event(const std::string& id, const std::string& label);

}  // namespace ql::Analytics
