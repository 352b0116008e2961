/*
 * Points the current configuration's data folder at the temporary folder and prepares its paths,
 * or does nothing if that folder failed.
 */
#include "diagnostics/ScratchHome.h"

#include "platform/AppConfig.h"
#include "platform/SandboxPaths.h"

namespace qlgui {

ScratchHome::ScratchHome() {
    if (!dir_.isValid()) return;
    ql::AppConfig config = ql::AppConfig::current();
    config.dataDir = dir_.path().toStdString();
    ql::AppConfig::setCurrent(config);
    ql::paths::prepare();
}

}  // namespace qlgui
