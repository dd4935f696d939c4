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
    void Append(const std::string& folderPath, const std::string& fileName);

    int RowCount() const override;
    int CurrentIndex() const override;
    void SelectRow(int index) override;
    std::string RowText(int index) const override;
    std::string SubItemText(int index, int subItem) const override;
    void SetSubItemText(int index, int subItem, const std::string& text) override;
    void AppendRow(const std::string& text, const std::string& ordinal, const std::string& fileName,
                   const std::string& mark) override;
    void RemoveAllRows() override;

    std::function<void()> OnDoubleClick;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void KeepCurrentRow();
    QTreeWidgetItem* Row(int index) const;
};

} // namespace tunavo
