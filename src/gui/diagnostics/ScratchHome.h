#pragma once
// A data folder of the run's own, removed when the run ends: a diagnostic run logs in, queues
// downloads and changes settings there, so that the user's login, downloads and settings stay as
// they were. Made before anything reads the preferences or opens the database.

#include <QTemporaryDir>

namespace qlgui {

class ScratchHome {
public:
    // Points the client configuration's data folder at a fresh temporary folder.
    ScratchHome();
    bool isValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

}  // namespace qlgui
