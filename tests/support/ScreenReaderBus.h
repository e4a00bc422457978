#pragma once
// A screen reader listening as on a desktop: a private accessibility bus with
// the AT-SPI registry on it, this process's AT-SPI bridge joined to it, and a
// listener that registered for focus and window events as a reader does.
// While it lives, the bridge holds every key event that reaches a window, asks
// the registry whether a listener took it and, when none did, posts a copy of
// it to the same window. Everything it starts ends with it.
#include <QString>

#include <memory>

namespace testenv {

class ScreenReaderBus
{
public:
    ScreenReaderBus();
    ~ScreenReaderBus();
    ScreenReaderBus(const ScreenReaderBus &) = delete;
    ScreenReaderBus &operator=(const ScreenReaderBus &) = delete;

    // Empty once the bridge holds keys; else what failed on the way.
    QString failure() const;

    // Key events the bridge still holds, not yet given back to their window.
    int held() const;
    // Waits until the bridge has given back every key it held; false when it
    // has not after a long while.
    bool waitUntilGivenBack();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace testenv
