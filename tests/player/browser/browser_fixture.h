// A folder tree of our own behind fake drive letters, a table of drives, and
// a playlist of plain rows: what the browser tests run the real window on, and
// how they find and click a node.
#pragma once

#include "platform/files/drive_service.h"
#include "platform/files/folder_search.h"
#include "player/browser/explorer_view.h"
#include "player/browser/frm_explore.h"
#include "tests/player/main/plain_rows.h"
#include "tests/support/test_env.h"

#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tunavo::testing {

// A temporary folder to lay out folders and files in.
class TempTree : public TempDir {
  public:
    const std::string& root() const { return path(); }
    std::string Folder(const std::string& relative) const {
        std::filesystem::create_directories(*this / relative);
        return *this / relative;
    }
    void File(const std::string& relative, size_t bytes = 0) const {
        std::ofstream(*this / relative) << std::string(bytes, 'x');
    }
};

// The child of a node with that text, or 0.
inline int child(const ExplorerView& t, int parent, const std::string& text) {
    for (int i = t.firstChild(parent); i && i <= t.lastChild(parent); ++i)
        if (t.Text(i) == text)
            return i;
    return 0;
}

// A click of the mouse on the node, as the user makes it.
inline void Click(ExplorerView& t, int index) {
    QTreeWidgetItem* item = t.Node(index);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    t.scrollToItem(item);
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualItemRect(item).center());
}

// The drive service as a table.
class TableDrives final : public files::FileSystemObject {
  public:
    explicit TableDrives(std::vector<files::DriveProperties> drives) : drives_(std::move(drives)) {}
    std::vector<files::DriveProperties> Drives() const override { return drives_; }
    bool GetDrive(char letter, files::DriveProperties* drive) const override {
        for (const auto& d : drives_)
            if (d.DriveLetter == letter) {
                *drive = d;
                return true;
            }
        return false;
    }

  private:
    std::vector<files::DriveProperties> drives_;
};

inline files::DriveProperties Drive(char letter, int type, bool ready, std::string label = "") {
    files::DriveProperties d;
    d.DriveLetter = letter;
    d.DriveType = type;
    d.IsReady = ready;
    d.VolumeName = std::move(label);
    return d;
}

// Drive letters mapped to folders; counts the searches it resolves and runs
// onSearch, when set, at each of them.
struct LetterMap {
    std::map<char, std::string> folders;
    std::shared_ptr<int> searches = std::make_shared<int>(0);
    std::shared_ptr<std::function<void()>> onSearch = std::make_shared<std::function<void()>>();

    files::PathResolver resolver() const {
        return [folders = folders, searches = searches,
                onSearch = onSearch](const std::string& path, std::string* unixPath) {
            ++*searches;
            if (*onSearch)
                (*onSearch)();
            if (path.size() < 3 || path[1] != ':' || !folders.count(path[0]))
                return false;
            std::string rest = path.substr(3);
            for (char& c : rest)
                c = c == '\\' ? '/' : c;
            *unixPath = folders.at(path[0]) + "/" + rest;
            return true;
        };
    }
};

inline BrowserSeams fakeSeams(std::vector<files::DriveProperties> drives, const LetterMap& letters,
                              std::string computerName = "MYPC") {
    BrowserSeams seams;
    seams.createFileSystemObject = [drives = std::move(drives)] {
        return std::make_unique<TableDrives>(drives);
    };
    seams.resolve = letters.resolver();
    seams.GetComputerName = [computerName = std::move(computerName)](char* buffer, uint32_t* size) {
        if (*size <= computerName.size())
            return 0;
        std::copy(computerName.begin(), computerName.end(), buffer);
        buffer[computerName.size()] = '\0';
        *size = static_cast<uint32_t>(computerName.size());
        return 1;
    };
    return seams;
}

} // namespace tunavo::testing
