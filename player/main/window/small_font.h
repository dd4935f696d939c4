// The window's one text face: Tahoma 8.25 point, the face the window was drawn
// for, else the narrowest close match, so the captions fit their designed
// widths; a stand-in that stands taller is made smaller until its descenders
// and underscores stay inside the 13-pixel captions.
#pragma once

#include <QFont>
#include <QStringList>

namespace tunavo {

QFont smallFont();

// The first installed of the families at 8.25 points (11 pixels), or smaller
// where its descenders would fall below a caption of captionHeightPx.
QFont captionFont(const QStringList& families, int captionHeightPx);

} // namespace tunavo
