// lstFiles: the playlist's list view. It is the playlist's storage: rows,
// sub-items and the current row live here and nowhere else.
#pragma once

#include "player/main/logic/playlist.h"

#include <QTreeWidget>

#include <functional>

namespace tunavo {

class PlaylistView final : public QTreeWidget, public PlaylistRows {
  public:
    explicit PlaylistView(QWidget* parent);
    ~PlaylistView() override;

    // How the file browser adds a file: the folder path ends in "\".
    void append(const std::string& folderPath, const std::string& fileName);

    int rowCount() const override;
    int currentIndex() const override;
    void selectRow(int index) override;
    std::string rowText(int index) const override;
    std::string subItemText(int index, int subItem) const override;
    void setSubItemText(int index, int subItem, const std::string& text) override;
    void appendRow(const std::string& text, const std::string& ordinal, const std::string& fileName,
                   const std::string& mark) override;
    void removeAllRows() override;

    std::function<void()> onDoubleClick;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void keepCurrentRow();
    QTreeWidgetItem* Row(int index) const;
};

} // namespace tunavo
