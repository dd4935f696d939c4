/*
 * Builds the browser window and connects its tree, file list and menus. Expanding a node loads the
 * sub-folders of each of its children, so the tree is always read one level ahead of what is open
 * and Qt can draw an arrow where there is something to open. Picking a node also lists its MP3
 * files, and "Open Files" joins the folder of the current node with the selected rows. The drives,
 * folders and computer name are reached through the seams, so they can be replaced without
 * touching the window.
 */
#include "player/browser/frm_explore.h"

#include "platform/files/computer_name.h"
#include "platform/files/drive_map.h"
#include "platform/files/drive_service.h"
#include "platform/trace.h"
#include "player/browser/explorer_tree.h"
#include "player/browser/explorer_view.h"
#include "player/browser/file_list.h"
#include "player/browser/file_list_view.h"
#include "player/browser/sorted_list.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/text.h"
#include "player/main/logic/twips.h"
#include "player/main/logic/variables.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPainter>

#include <memory>
#include <vector>

namespace tunavo {
namespace {

using layout::px;

// Sizes and positions in this window are layout units that go through px before Qt sees them.
constexpr int kClientWidth = 9615, kClientHeight = 6120;
constexpr int kNameBufferLength = 255;

// The client area, with the two lines under the menu bar.
class ClientArea final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128)); // lneMenu(0)
        // The line is longer than the client area (10440 against 9615), so it reaches the right
        // edge and is clipped there.
        p.drawLine(0, 0, px(10440), 0);
        p.setPen(QColor(224, 224, 224)); // lneMenu(1)
        p.drawLine(0, 1, px(10440), 1);
    }
};

QAction* menuItem(QMenu* menu, QWidget* window, const char* name, const char* text,
                  const char* shortcut, bool enabled) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    action->setEnabled(enabled);
    window->addAction(action); // the shortcut works wherever the focus is
    return action;
}

} // namespace

BrowserSeams systemBrowserSeams() {
    BrowserSeams seams;
    seams.createFileSystemObject = [] { return files::createSystemFileSystemObject(); };
    // One reading of the mounts for the whole showing, like the drive nodes.
    auto map = std::make_shared<files::DriveMap>(files::DriveMap::fromSystem());
    // The closure holds a share of the map, so the map lives as long as the last copy of the
    // resolver.
    seams.resolve = [map](const std::string& path, std::string* unixPath) {
        return map->toUnixPath(path, unixPath);
    };
    seams.GetComputerName = files::GetComputerNameA;
    return seams;
}

frmExplore::frmExplore(mVariables& vars, PlaylistRows& playlist, BrowserSeams seams,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      vars_(vars), playlist_(playlist), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("frmExplore"));
    setWindowTitle(QStringLiteral("Explorer."));
    setModal(true);

    // The order matters: the menu bar must have its menus before its height is asked for, that
    // height places the client area, and Form_Load needs the finished controls.
    auto* menuBar = new QMenuBar(this);
    buildMenus(menuBar);
    const int menuHeight = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, px(kClientWidth), menuHeight);
    auto* client = new ClientArea(this);
    client->setGeometry(0, menuHeight, px(kClientWidth), px(kClientHeight));
    buildControls(client);
    setFixedSize(px(kClientWidth), menuHeight + px(kClientHeight));

    Form_Load();
}

frmExplore::~frmExplore() = default;

void frmExplore::buildMenus(QMenuBar* menuBar) {
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Qt hides a separator at the top of a menu unless collapsing is turned off.
    file->setSeparatorsCollapsible(false);
    file->addSeparator();
    // Starts disabled, like "Select All"; Explorer_NodeClick enables both once the list has rows.
    openFiles_ = menuItem(file, this, "mnuFileCOpenFiles", "Open Files", "Ctrl+O", false);
    file->addSeparator();
    exit_ = menuItem(file, this, "mnuFileExit", "E&xit", "Ctrl+X", true);

    QMenu* mp3 = menuBar->addMenu(QStringLiteral("Mp3"));
    mp3->setObjectName(QStringLiteral("mnuMp3"));
    mp3->setSeparatorsCollapsible(false);
    mp3->addSeparator();
    selectAll_ = menuItem(mp3, this, "mnuMp3CSelectAll", "Select All", "Ctrl+T", false);

    connect(openFiles_, &QAction::triggered, this, [this] { mnuFileCOpenFiles_Click(); });
    connect(exit_, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    connect(selectAll_, &QAction::triggered, this, [this] { mnuMp3CSelectAll_Click(); });
}

void frmExplore::buildControls(QWidget* client) {
    explorer_ = new ExplorerView(images_, client);
    explorer_->setGeometry(0, px(120), px(4335), px(5985));
    explorer_->setAccessibleName(QStringLiteral("Folders")); // for screen readers
    // Both callbacks are set before the first node exists, because Form_Load already relies on
    // Expand.
    explorer_->NodeClick = [this](int index) { Explorer_NodeClick(index); };
    explorer_->Expand = [this](int index) { Explorer_Expand(index); };

    fileList_ = new FileListView(client);
    fileList_->setGeometry(px(4440), px(110), px(5175), px(6015));
    fileList_->setAccessibleName(QStringLiteral("MP3 files"));
    fileList_->setColumnWidth(0, px(3640));
    fileList_->setColumnWidth(1, px(1440));

    // Never shown: AddSubFolders uses it to sort the folder names.
    list1_ = new SortedList(client);
    list1_->setGeometry(px(840), px(5640), px(3255), px(255));
    list1_->hide();
}

void frmExplore::Form_Load() {
    // Filled with zeros, so the name stays empty when no name function is set or the call writes
    // nothing.
    std::vector<char> buffer(kNameBufferLength, '\0');
    uint32_t size = kNameBufferLength;
    if (seams_.GetComputerName)
        seams_.GetComputerName(buffer.data(), &size);
    // Must come before the drives are loaded, since the computer node takes its key and text from
    // this variable.
    vars_.setComputerName(TrimAtNull(std::string(buffer.data(), buffer.size())));

    cDrives(*explorer_, vars_, seams_.createFileSystemObject).subLoadTreeView();
    // The computer node is the first one added and so has number 1. Opening it runs
    // Explorer_Expand, which loads the top folders of each drive.
    explorer_->setExpanded(1, true);
}

void frmExplore::Explorer_NodeClick(int index) {
    const std::string folder = folderPathOf(*explorer_, index);
    TRACE("browser", "node %d: '%s'", index, folder.c_str());
    // Children are read once and then kept. A folder without sub-folders has nothing to show for
    // the first reading, so it is read again at each visit.
    if (explorer_->children(index) == 0)
        AddSubFolders(*list1_, *explorer_, folder, index, seams_.resolve);
    // Explorer_Expand calls this for nodes that are merely becoming visible; they get their
    // sub-folders, but the file list stays with the current node.
    if (!explorer_->isSelected(index))
        return;
    ListMp3Files(*fileList_, *this, folder, seams_.resolve);
    const bool any = fileList_->rowCount() > 0;
    openFiles_->setEnabled(any);
    selectAll_->setEnabled(any);
}

void frmExplore::Explorer_Expand(int index) {
    // Lets waiting events, such as the repaint of the opened node, run before the folders are
    // read.
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    // With drives 2, 3 and 4 under node 1, the loop visits 2 to 4, and the folders it adds get
    // numbers from 5 on, outside the range. A node without children gives 0 and the loop is
    // skipped.
    const int first = explorer_->firstChild(index);
    const int last = explorer_->lastChild(index);
    // Children are added in one pass, so their indices run without gaps.
    for (int i = first; first != 0 && i <= last; ++i)
        Explorer_NodeClick(i);
    unsetCursor();
}

void frmExplore::mnuFileCOpenFiles_Click() {
    // The rows carry bare file names; their folder is that of the tree's current node, for which
    // Explorer_NodeClick filled the list.
    const std::string folder = folderPathOf(*explorer_, explorer_->selectedIndex());
    // The selected rows from the first to the last, read in one go.
    for (int i : fileList_->selectedRows())
        appendFile(playlist_, folder, fileList_->rowText(i));
}

void frmExplore::mnuMp3CSelectAll_Click() {
    fileList_->selectAllRows();
}

void frmExplore::mnuFileExit_Click() {
    close();
}

} // namespace tunavo
