/*
 * Puts a command bar header on top of a fake home road and a clipboard rig, so that typing,
 * pasting and radar findings meet at one controller. The members are built in the order they are
 * declared: the rig needs the road's controller, and the header needs both. Changing that order
 * would hand out members not yet constructed.
 */
#pragma once

#include "clipboard_rig.h"
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/url_intake/domain/url_intake_rules.h"
#include "features/url_intake/presentation/clipboard_radar_findings.h"
#include "features/url_intake/presentation/intake_busy_state.h"
#include "features/url_intake/presentation/controller_url_field_text.h"
#include "home_road_fixture.h"

namespace korvel::test {

// The header over the controller's field and browser fallback, as the home
// screen builds them.
struct HeaderOverRoad {
    FakeRoad road;
    ClipboardRig clipboard{std::make_shared<ControllerUrlFieldText>(road.controller)};
    // The header and the paste hold separate `ControllerUrlFieldText` objects over the same
    // controller, and so work on one field. The radar is likewise the rig's own.
    CommandBarHeaderModel header{std::make_shared<UrlIntakeRules>(),
                                 std::make_shared<ControllerUrlFieldText>(road.controller),
                                 std::make_shared<ClipboardRadarFindings>(clipboard.radar),
                                 std::make_shared<IntakeBusyState>(road.controller, road.downloads),
                                 clipboard.paste,
                                 std::make_shared<UnheededFocus>(),
                                 std::make_shared<NoPendingHistory>(),
                                 road.controller->browserFallback(),
                                 nullptr,
                                 road.fixture.timers,
                                 Brand::korvel};
};

} // namespace korvel::test
