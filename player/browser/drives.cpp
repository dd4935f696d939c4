/*
 * Fills the explorer tree with a computer node and the drives below it. The drive letters are
 * collected first, then each drive is looked up again by its letter for type, label and readiness.
 * Without a file system service the computer node still appears, with nothing under it.
 */
#include "player/browser/drives.h"

#include "platform/files/drive_service.h"
#include "player/browser/explorer_view.h"
#include "player/main/logic/variables.h"

namespace tunavo {

cDrives::cDrives(ExplorerView& tree, const mVariables& vars, FileSystemObjectFactory create)
    : tree_(tree), vars_(vars), create_(std::move(create)) {}

// An empty name marks a type without an image; subLoadTreeView leaves such drives out.
std::string cDrives::imageOf(int driveType) {
    switch (driveType) {
    case files::kDriveUnknown:
        return "drvunknown";
    case files::kDriveRemovable:
        return "drvremove";
    case files::kDriveFixed:
        return "drvfixed";
    case files::kDriveNetwork:
        return "drvremote";
    case files::kDriveCdRom:
        return "drvcd";
    case files::kDriveRamDisk:
        return "drvmemory";
    default:
        return {};
    }
}

std::string cDrives::GetDriveLetters() const {
    std::string letters;
    const auto fso = create_ ? create_() : nullptr;
    if (!fso)
        return letters;
    for (const files::DriveProperties& drive : fso->Drives())
        letters += drive.DriveLetter;
    return letters;
}

void cDrives::subLoadTreeView() {
    // This object serves the lookups below; GetDriveLetters creates another for itself.
    const auto fso = create_ ? create_() : nullptr;
    const std::string letters = GetDriveLetters();
    const std::string& computer = vars_.ComputerName();
    // The drives hang under the node just added, also when the name is empty.
    const int root = tree_.addNode(0, computer, computer, "mycomputer", "mycomputer");
    if (!fso)
        return;

    // n counts from 1 and also numbers the node keys. A skipped drive leaves a gap: if the second
    // of three has no image, the keys are Parent1 and Parent3.
    for (size_t n = 1; n <= letters.size(); ++n) {
        files::DriveProperties drive;
        if (!fso->GetDrive(letters[n - 1], &drive))
            return; // the service failed: the enumeration ends here
        const std::string image = imageOf(drive.DriveType);
        if (image.empty())
            continue;
        const std::string letter(1, drive.DriveLetter);
        // A ready drive D labelled Music reads "Music (D:)"; one that is not ready has no label,
        // only " (D:)".
        const std::string text =
            drive.IsReady ? drive.VolumeName + " (" + letter + ":)" : " (" + letter + ":)";
        tree_.addNode(root, "Parent" + std::to_string(n), text, image, "");
    }
}

} // namespace tunavo
