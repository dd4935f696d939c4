// What screen readers (AT-SPI, through Qt's accessibility) see of the drawn
// controls: push controls as named push buttons with a press action (or
// graphics, when they do nothing), the position bar as a slider with a value
// in seconds, a level indicator as a level with its value.
#pragma once

namespace tunavo {

// Installs the interfaces with Qt once; more calls change nothing.
void installAccessibleControls();

} // namespace tunavo
