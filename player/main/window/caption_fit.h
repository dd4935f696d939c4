// The size an auto-sized caption takes for its text: what QLabel's own size
// hint gives for a plain one-line label without frame, margin or indent, found
// with one text measurement instead of the hint's three, and kept per text, so
// that a caption stepping through the same digits measures nothing again.
#pragma once

#include <QHash>
#include <QSize>
#include <QString>

class QLabel;

namespace tunavo {

class CaptionFit {
  public:
    // The label's size hint for its current text.
    QSize sizeFor(const QLabel& label);
    // Resizes the label to that size; nothing happens when it already has it.
    void fit(QLabel& label);

  private:
    QHash<QString, QSize> sizes_;
};

} // namespace tunavo
