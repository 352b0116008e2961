#pragma once
// Opening a news article from any news screen: the one place that knows which screen shows it.

#include <QString>

#include "api/Records.h"

namespace qlgui {

class Screen;

// Pushes the article of `item` (of column `typeId`) on the navigation stack of `from`.
void openArticle(Screen* from, const ql::NewsItem& item, const QString& typeId);

}  // namespace qlgui
