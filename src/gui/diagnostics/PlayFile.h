#pragma once
// `qinglan --play-file FILE [--play-for SECONDS]`: plays a lesson file (or address) in the lesson
// player and exits once its first frame is decoded, printing the milliseconds since `clock`
// started on stdout and the peak resident memory on stderr (as the start-up measurement does);
// with --play-for it plays that long (or to the end) first. For the player's benchmark, and to
// check that a downloaded file plays.

#include <QElapsedTimer>
#include <QString>

namespace qlgui::PlayFile {

// Runs the application's event loop; the exit status is 0 after a frame, 1 when the file fails.
int run(const QString& file, double playForSeconds, const QElapsedTimer& clock);

}  // namespace qlgui::PlayFile
