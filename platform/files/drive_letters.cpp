/*
 * Holds one process-wide table of letters behind a mutex and mirrors it to a registry file once
 * one is named. Loading replaces the table with the file's contents, and saving writes only what
 * differs from the table, so a load before a save makes the comparison match the file.
 */
#include "platform/files/drive_letters.h"

#include "platform/com/registry.h"

#include <mutex>
#include <vector>

namespace files {
namespace {

constexpr char kDosDevices[] = "HKEY_LOCAL_MACHINE\\SYSTEM\\MountedDevices\\DosDevices";

struct Memory {
    std::mutex mutex;
    std::string registryFile;
    LetterAssignments letters;
};

Memory& memory() {
    static Memory m;
    return m;
}

std::string keyOf(char letter) {
    return std::string(kDosDevices) + "\\" + letter + ":";
}

} // namespace

void rememberDriveLettersIn(const std::string& registryFile) {
    std::lock_guard<std::mutex> lock(memory().mutex);
    memory().registryFile = registryFile;
}

LetterAssignments loadDriveLetters() {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.registryFile.empty())
        return m.letters;
    const com::reg::Registry registry(m.registryFile);
    std::vector<std::string> names;
    const com::HRESULT found = registry.enumKeys(kDosDevices, &names);
    // A missing key means nothing is stored yet and gives an empty table; other errors keep the
    // letters in memory.
    if (found != com::S_OK && found != com::REGDB_E_KEYMISSING)
        return m.letters; // unreadable: what this process knows
    LetterAssignments letters;
    for (const std::string& name : names) {
        std::string mountPoint;
        // C: is not accepted because the root holds it; malformed names and empty mount points are
        // skipped.
        if (name.size() == 2 && name[1] == ':' && name[0] >= 'D' && name[0] <= 'Z' &&
            registry.queryValue(keyOf(name[0]), &mountPoint) == com::S_OK && !mountPoint.empty())
            letters[name[0]] = mountPoint;
    }
    m.letters = letters;
    return letters;
}

void saveDriveLetters(const LetterAssignments& letters) {
    Memory& m = memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    const LetterAssignments before = m.letters;
    m.letters = letters;
    if (m.registryFile.empty())
        return;
    com::reg::Registry registry(m.registryFile);
    for (char l = 'D'; l <= 'Z'; ++l) {
        // With D=/mnt/a and E=/mnt/b before and only D=/mnt/c now, D is rewritten and E's key is
        // deleted.
        const auto now = letters.find(l), was = before.find(l);
        if (now != letters.end() && (was == before.end() || was->second != now->second))
            registry.setValue(keyOf(l), now->second);
        else if (now == letters.end() && was != before.end())
            registry.deleteKey(keyOf(l));
    }
}

} // namespace files
