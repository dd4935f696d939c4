// frmExplore: the modal file browser. Its tree shows the drives and folders,
// its list the MP3 files of the chosen folder; "Open Files" appends the
// selected files to the playlist. Each showing is a new window, built afresh.
#pragma once

#include "platform/files/folder_search.h"
#include "player/browser/drives.h"
#include "player/browser/image_list.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QAction;
class QMenuBar;

namespace tunavo {

class ExplorerView;
class FileListView;
class PlaylistRows;
class SortedList;
class mVariables;

// What the browser reads of the machine: the drives, the folders and the name.
struct BrowserSeams {
    FileSystemObjectFactory createFileSystemObject;
    files::PathResolver resolve;
    std::function<int(char* buffer, uint32_t* size)> GetComputerName;
};

// The real ones, over one reading of the drive map.
BrowserSeams systemBrowserSeams();

class frmExplore final : public QDialog {
  public:
    // Loads at once: the computer's name into vars, the drives into the tree,
    // the computer node expanded.
    frmExplore(mVariables& vars, PlaylistRows& playlist, BrowserSeams seams,
               QWidget* parent = nullptr);
    ~frmExplore() override;

    ExplorerView& Explorer() { return *explorer_; }
    FileListView& FileList() { return *fileList_; }
    SortedList& List1() { return *list1_; }
    const ImageList& ImageList1() const { return images_; }
    QAction& mnuFileCOpenFiles() { return *openFiles_; }
    QAction& mnuFileExit() { return *exit_; }
    QAction& mnuMp3CSelectAll() { return *selectAll_; }

    // The event handlers, by node index.
    void Explorer_NodeClick(int index);
    void Explorer_Expand(int index);
    void mnuFileCOpenFiles_Click();
    void mnuMp3CSelectAll_Click();
    void mnuFileExit_Click();

  private:
    void buildMenus(QMenuBar* menuBar);
    void buildControls(QWidget* client);
    void Form_Load();

    mVariables& vars_;
    PlaylistRows& playlist_;
    BrowserSeams seams_;
    ImageList images_;
    ExplorerView* explorer_ = nullptr;
    FileListView* fileList_ = nullptr;
    SortedList* list1_ = nullptr;
    QAction* openFiles_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* selectAll_ = nullptr;
};

} // namespace tunavo
