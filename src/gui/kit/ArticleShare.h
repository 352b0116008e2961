#pragma once
// What an article hands to the sharing services, and where it goes.

#include <QString>

namespace qlgui {

struct ArticleShare {
    QString title;
    QString link;     // the article's public page on the main host
    QString summary;  // the article's description
    QString microblogText;
};

enum class ShareTarget { QQ, Microblog };

}  // namespace qlgui
