#pragma once
// The same page and the same tap in a web view that lets every link through: where it ends up.
// Also a marker for a view that refuses the link: tapped before this one, it would have loaded
// the page by the time this one has.

#include "GuiGestures.h"
#include "GuiWait.h"
#include "kit/WebView.h"

#include <QString>
#include <QUrl>

namespace qltest {

// The address the plain view shows after the tap on the first link of `html`, or an empty one when
// it never left the page.
inline QUrl followInPlainView(const QString& html, const QUrl& base) {
    qlgui::WebView plain;
    plain.resize(320, 400);
    plain.show();
    plain.loadHtml(html, base);
    tapFirstLink(&plain);
    if (!runUntil([&] { return plain.html() != html; }, 10000)) return {};
    runPending();
    return plain.baseUrl();
}

}  // namespace qltest
