// ImageList1: the browser's nine 16x16 pictures, painted in code, by key.
#pragma once

#include <QIcon>

#include <string>
#include <vector>

namespace tunavo {

class ImageList {
  public:
    ImageList();

    // The picture for a key; a null icon for an unknown key.
    QIcon icon(const std::string& key) const;
    // The keys, in the list's order.
    std::vector<std::string> keys() const;

  private:
    std::vector<std::pair<std::string, QIcon>> images_;
};

} // namespace tunavo
