#pragma once
// Tomorrow's lessons of the study plan, fetched ahead: handed to the pre-downloads (PreDownloads)
// as automatic downloads, which wait for WiFi and keep within the offline space limit, so that
// what the plan lays on tomorrow is on the phone by the morning, wherever the student is then.
// Follows the "自动预下载后续课程" setting like every automatic download.
//
//   ql::PlanPreDownload::queueTomorrow();   // at start, on the hour, whenever the plan changes

#include "study/PlanDays.h"

namespace ql::PlanPreDownload {

// Hands over the lessons the plan lays on the day after `today` that were not handed over already
// for this user and day; returns how many it handed over.
int queueTomorrow(PlanDays::Day today = PlanDays::today());
// Forgets what was handed over (a new data folder, tests).
void forget();

}  // namespace ql::PlanPreDownload
