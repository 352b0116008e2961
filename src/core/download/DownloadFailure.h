#pragma once
// Why a lesson's download stopped before its file was whole.

namespace ql {

enum class DownloadFailure {
    None,
    Network,   // no connection to the video host, or it broke off
    Server,    // the video host answered with an error, or with something other than the lesson
    Missing,   // the video host does not have the lesson (404): trying again cannot help
    DiskFull,  // no room left for the file
    Storage,   // the file cannot be written for another reason
};

// Whether the failure may pass without the user doing anything, so that the download is tried
// again by itself.
constexpr bool passesByItself(DownloadFailure failure) {
    return failure == DownloadFailure::Network || failure == DownloadFailure::Server;
}

}  // namespace ql
