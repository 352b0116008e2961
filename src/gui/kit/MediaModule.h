#pragma once
// Loads the module holding the browser and media engines (MediaEngines.h) the first time a page
// or a player is made. Loading it costs tens of milliseconds and tens of megabytes, which the
// many starts that never show a payment page or play a lesson no longer pay.

#include "kit/MediaEngines.h"

#include <QString>

namespace qlgui {

class MediaModule {
public:
    // To be called before the QApplication is made: what the browser engine needs settled
    // before the application exists, when it is loaded later.
    static void prepareApplication();
    // The engines, loading the module on the first call; null when it cannot be loaded (why is
    // printed once, and given by error()).
    static media::Engines* engines();
    static QString error();
    // Whether the module has been loaded in this process (nothing loads it but engines()).
    static bool isLoaded();
};

}  // namespace qlgui
