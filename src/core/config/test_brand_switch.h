#pragma once

#include "core/config/brand_config.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace korvel {

// The brand a test build starts as instead of its own: `wanted` (the value of
// KORVEL_TEST_BRAND) when it names a brand exactly, the build lets its
// programs switch (`switchFolder`, the build's bin folder, is not empty) and
// the program runs from there (`programFolder`). None otherwise: a release
// build, or a test build's program installed or unpacked anywhere else,
// always keeps its own brand.
std::optional<Brand> testBrandSwitch(const QByteArray& wanted, const QString& programFolder,
                                     const QString& switchFolder);

// The browser experience a test build's program run from its own bin folder
// starts with: the companion experience when `wanted` (the value of
// KORVEL_TEST_BROWSER_EXPERIENCE) is exactly "companion", under the same
// folder rule as the brand. None otherwise, so every other program keeps the
// in-app browser.
std::optional<BrowserExperience> testBrowserExperienceSwitch(const QByteArray& wanted, const QString& programFolder,
                                                             const QString& switchFolder);

// A shorter period of a timer a test build's program run from its own bin
// folder takes (the Following poller's tick, the usage events' flush), so
// that a road sees the timer fire without waiting minutes for it: `wanted`
// (the value of the timer's variable) as whole seconds, from 1 to `longest`
// (the timer's own period), under the same folder rule as the brand. None
// otherwise: every other program keeps the timer's own period.
std::optional<std::chrono::seconds> testPeriodSwitch(const QByteArray& wanted, const QString& programFolder,
                                                     const QString& switchFolder, std::chrono::seconds longest);
// The period this program's timer runs at: the one the environment
// `variable` names where testPeriodSwitch allows it, else `own`.
std::chrono::seconds testPeriodOr(const char* variable, std::chrono::seconds own);

// The folder of the running program, read before any application object exists.
QString runningProgramFolder();

} // namespace korvel
