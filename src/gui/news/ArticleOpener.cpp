/*
 * Makes an ArticleScreen from a news list item, passing on its id, title, absolute time and
 * column, and pushes it. Nothing happens when `from` is null or is on no navigation stack.
 */
#include "news/ArticleOpener.h"

#include "kit/NavigationStack.h"
#include "news/ArticleScreen.h"

namespace qlgui {

void openArticle(Screen* from, const ql::NewsItem& item, const QString& typeId) {
    NavigationStack* stack = from ? from->navigationStack() : nullptr;
    if (!stack) return;
    auto* details = new ArticleScreen();
    details->setConsultid(QString::fromStdString(ql::textOf(item.classId)));
    details->setConsulttitle(QString::fromStdString(ql::textOf(item.classTitle)));
    details->setConsulttime(QString::fromStdString(item.absoluteTime()));
    details->setConsulttypeid(typeId);
    stack->push(details, true);
}

}  // namespace qlgui
