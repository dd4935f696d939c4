// cDrives: the computer node and one node per drive at the top of the tree.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace files {
class FileSystemObject;
}

namespace tunavo {

class ExplorerView;
class mVariables;

// Creates the drive service ("Scripting.FileSystemObject"); each procedure
// makes its own.
using FileSystemObjectFactory = std::function<std::unique_ptr<files::FileSystemObject>()>;

class cDrives {
  public:
    cDrives(ExplorerView& tree, const mVariables& vars, FileSystemObjectFactory create);

    // Adds the computer node (key and text ComputerName), then one node per
    // drive of a known kind, keyed "Parent" + its place in the enumeration.
    void subLoadTreeView();

    // The image key for a drive kind, empty for a kind that gets no node.
    static std::string imageOf(int driveType);

  private:
    // One letter per drive, in the service's order ("CDE").
    std::string GetDriveLetters() const;

    ExplorerView& tree_;
    const mVariables& vars_;
    FileSystemObjectFactory create_;
};

} // namespace tunavo
