// Files and folders dropped on a window from a file manager (text/uri-list)
// go to the playlist as "Open Files" puts them there.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tunavo {

class DropTarget final : public QObject {
  public:
    // append gets the dropped paths, in name order, as bytes.
    DropTarget(QWidget& window, std::function<void(const std::vector<std::string>&)> append);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const std::vector<std::string>&)> append_;
};

} // namespace tunavo
