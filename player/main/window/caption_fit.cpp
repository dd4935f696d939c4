#include "player/main/window/caption_fit.h"

#include <QLabel>

namespace tunavo {

namespace {

// Captions that count (position, elapsed time) bring a new text most seconds;
// the ones worth keeping come back often, so a full table is simply dropped.
constexpr int kMaxKept = 256;

// The width QLabel lays a text out in when it measures its size hint.
constexpr int kLayoutWidth = 2000;

} // namespace

QSize CaptionFit::sizeFor(const QLabel& label) {
    label.ensurePolished(); // as the hint does: the style may still set the font
    const QString text = label.text();
    if (const auto kept = sizes_.constFind(text); kept != sizes_.constEnd())
        return *kept;
    // The flags QLabel measures with: its alignment, tabs expanded, and the
    // vertical centring dropped.
    const int flags =
        int((label.alignment() & ~Qt::AlignVCenter & ~Qt::AlignHCenter) | Qt::TextExpandTabs);
    const QSize size =
        label.fontMetrics().boundingRect(0, 0, kLayoutWidth, kLayoutWidth, flags, text).size();
    if (sizes_.size() >= kMaxKept)
        sizes_.clear();
    sizes_.insert(text, size);
    return size;
}

void CaptionFit::fit(QLabel& label) {
    const QSize size = sizeFor(label);
    if (size != label.size())
        label.resize(size);
}

} // namespace tunavo
