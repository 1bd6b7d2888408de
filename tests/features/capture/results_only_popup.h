#pragma once

#include "features/capture/presentation/floating_window.h"

namespace korvel::test {

// The popup as the shell and the download routes reach it: they only hide it
// and report to it, never spawn or feed it.
class ResultsOnlyPopup : public FloatingWindow {
public:
    QCoro::Task<> spawn(VideoPreview) override { co_return; }
    bool isSpawned() const override { return true; }
    QCoro::Task<> show() override { co_return; }
    QCoro::Task<> showPreview(VideoPreview) override { co_return; }
    QCoro::Task<> pushQueue(VideoPreview) override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

} // namespace korvel::test
