// A folder tree of our own behind fake drive letters, a table of drives, and
// a playlist of plain rows: what the browser tests run the real window on.
#pragma once

#include "platform/files/drive_service.h"
#include "platform/files/folder_search.h"
#include "player/browser/frm_explore.h"
#include "tests/player/main/plain_rows.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tunavo::testing {

// A temporary folder, removed with everything in it.
class TempTree {
  public:
    TempTree() {
        char pattern[] = "/tmp/tunavo-browser-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& Root() const { return root_; }
    std::string Folder(const std::string& relative) const {
        std::filesystem::create_directories(root_ + "/" + relative);
        return root_ + "/" + relative;
    }
    void File(const std::string& relative, size_t bytes = 0) const {
        std::ofstream(root_ + "/" + relative) << std::string(bytes, 'x');
    }

  private:
    std::string root_;
};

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

// Drive letters mapped to folders; counts the searches it resolves.
struct LetterMap {
    std::map<char, std::string> folders;
    std::shared_ptr<int> searches = std::make_shared<int>(0);

    files::PathResolver Resolver() const {
        return [folders = folders, searches = searches](const std::string& path,
                                                        std::string* unixPath) {
            ++*searches;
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

inline BrowserSeams FakeSeams(std::vector<files::DriveProperties> drives, const LetterMap& letters,
                              std::string computerName = "MYPC") {
    BrowserSeams seams;
    seams.CreateFileSystemObject = [drives] { return std::make_unique<TableDrives>(drives); };
    seams.Resolve = letters.Resolver();
    seams.GetComputerName = [computerName](char* buffer, uint32_t* size) {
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
