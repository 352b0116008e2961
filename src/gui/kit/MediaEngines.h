#pragma once
// What the app asks of its two heavy engines: the browser engine (pages with forms and scripts,
// such as payment and sign-in pages) and the media engine (lesson videos, the camera). Both live in a module
// of their own, loaded the first time a page or a player is made (MediaModule), so that starting
// the app neither loads nor links them; most starts never need either.
//
// The interfaces are plain classes with callbacks, defined here alone: the module shares no class
// with static data (a meta-object) with the app, only Qt's own libraries, so nothing exists twice.

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace qlgui::media {

struct PageEvents {
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    // The page sent the browser to an address of the app's scheme (never loaded).
    std::function<void(const QString& url)> appUrlOpened;
    // Asked before each navigation of the top frame: true stops the page there.
    std::function<bool(const QString& url)> stopsAt;
};

class Page {
public:
    virtual ~Page() = default;
    // The page's widget, a child of the parent the page was made with.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual void runScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

struct MovieEvents {
    std::function<void()> frameChanged;
    std::function<void(double seconds)> positionChanged;
    std::function<void(double seconds)> durationChanged;
    std::function<void(bool playing)> playingChanged;
    // Ended (0) or could not be played (1); once per source.
    std::function<void(int reason)> finished;
};

class Movie {
public:
    virtual ~Movie() = default;
    virtual void setSource(const QUrl& url, double startSeconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual void seek(double seconds) = 0;
    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual void setRate(double rate) = 0;
    virtual QImage frame() const = 0;
};

class Engines {
public:
    virtual ~Engines() = default;
    virtual std::unique_ptr<Page> makePage(QWidget* parent, PageEvents events) = 0;
    virtual std::unique_ptr<Movie> makeMovie(MovieEvents events) = 0;
    // Whether this machine has a multimedia backend to play anything with.
    virtual bool movieBackendAvailable() = 0;
    virtual bool hasCamera() = 0;
    // One picture from the default camera, given to `taken` (never called when none came).
    virtual void takePicture(QWidget* window, std::function<void(const QImage&)> taken) = 0;
};

// The module's one exported function, given the app's URL scheme (its addresses are handed to
// the app, never loaded). Called once, with the application made.
using EnginesEntry = Engines* (*)(const char* appScheme);
inline constexpr const char* kEntryName = "qinglanMediaEngines";

}  // namespace qlgui::media
