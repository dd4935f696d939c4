/*
 * Keeps the open devices by lower-cased alias and carries out parsed commands on them. execute()
 * parses the text, sends "open" to open() and hands other verbs to run(), once for the named
 * device or once per device for "all". open() adds an entry only after the device has accepted the
 * file, and closing removes it. Each entry also holds the settings its device last accepted, which
 * status items are given to read.
 */
#include "platform/mci/session.h"

#include "platform/ascii_case.h"
#include "platform/files/drive_map.h"
#include "platform/files/file_uri.h"
#include "platform/files/short_alias.h"
#include "platform/mci/command_parser.h"
#include "platform/mci/device.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/status_items.h"
#include "platform/trace.h"

namespace mci {
namespace {

bool hasAudioExtension(const std::string& path) {
    static const char* const kExtensions[] = {".mp3", ".mp2", ".mpa"};
    for (const char* ext : kExtensions) {
        if (ascii::endsWithIgnoringCase(path, ext))
            return true;
    }
    return false;
}

} // namespace

// One open alias: the device and its settings are created and destroyed together.
struct Session::Open {
    std::unique_ptr<Device> device;
    DeviceSettings settings;
};

Session::Session(DeviceFactory factory, PathResolver resolver)
    : factory_(std::move(factory)), resolver_(std::move(resolver)) {}

// Defined here because destroying the entries needs the full type of Open.
Session::~Session() = default;

// Tries the forms in order: file URI, short alias, absolute Unix path, and last a path for the
// drive map. The first match wins, so an absolute path never reaches the drive map.
bool resolveElementPath(const std::string& element, std::string* path) {
    if (files::pathFromFileUri(element, path) || files::pathFromShortAlias(element, path))
        return true;
    if (!element.empty() && element[0] == '/') {
        *path = element;
        return true;
    }
    return files::DriveMap::fromSystem().toUnixPath(element, path);
}

uint32_t Session::execute(const std::string& text, std::string* reply) {
    reply->clear();
    Command command;
    if (uint32_t err = parseCommand(text, &command))
        return err;
    if (command.verb == Verb::kOpen)
        return open(command);

    if (command.device == "all") {
        // Close, stop and pause: every device, the last error wins.
        uint32_t result = kOk;
        // A failing device does not stop the loop, so the others still get the command. With
        // nothing open the result is kOk.
        for (auto& entry : devices_) {
            if (uint32_t err = run(command, *entry.second, reply))
                result = err;
        }
        // Cleared after the loop, because erasing inside it would invalidate the iterator.
        if (command.verb == Verb::kClose)
            devices_.clear();
        return result;
    }

    auto it = devices_.find(ascii::lowered(command.device));
    if (it == devices_.end())
        return kErrInvalidDeviceName;
    // The error is taken before the erase, which destroys the device. A close removes the entry
    // even if stopping failed, so the alias is free again.
    uint32_t err = run(command, *it->second, reply);
    if (command.verb == Verb::kClose)
        devices_.erase(it);
    return err;
}

uint32_t Session::open(const Command& command) {
    const std::string& element = command.device;
    if (element.empty())
        return kErrFilenameRequired;
    const Param* alias = command.find("alias");
    // Without an alias the element text itself is the key. Lower-casing makes "Song" and "SONG"
    // the same device.
    const std::string key = ascii::lowered(alias ? alias->word : element);
    if (devices_.count(key))
        return kErrDuplicateAlias;

    const Param* type = command.find("type");
    if (type && !ascii::equalsIgnoringCase(type->word, "MPEGVideo"))
        return kErrInvalidDeviceName;
    // The extension counts only when no type is given; an explicit MPEGVideo type accepts any file
    // name.
    if (!type && !hasAudioExtension(element))
        return kErrExtensionNotFound;

    std::string path;
    if (!resolver_(element, &path))
        return kErrFileNotFound;
    auto opened = std::make_unique<Open>();
    opened->device = factory_();
    if (!opened->device)
        return kErrDriverInternal;
    // On failure the new entry is dropped with its device, and the alias stays unused.
    if (uint32_t err = opened->device->open(path)) {
        TRACE("mci", "open %s failed: %u", path.c_str(), err);
        return err;
    }
    devices_[key] = std::move(opened);
    return kOk;
}

uint32_t Session::run(const Command& command, Open& open, std::string* reply) {
    Device& device = *open.device;
    switch (command.verb) {
    // execute() sends open elsewhere, so this case only falls through to the unsupported error.
    case Verb::kOpen:
        break;
    case Verb::kClose:
        return device.stop();
    case Verb::kPlay:
        if (const Param* from = command.find("from"))
            return device.playFrom(from->number);
        return device.play();
    case Verb::kResume:
        // Resuming a device that is not paused succeeds and changes nothing.
        return device.mode() == Mode::kPaused ? device.play() : kOk;
    case Verb::kPause:
        return device.pause();
    case Verb::kStop:
        return device.stop();
    case Verb::kStatus: {
        if (command.params.size() != 1)
            return kErrMissingParameter;
        const StatusItem* item = findStatusItem(command.params[0].keyword);
        if (!item)
            return kErrUnrecognizedKeyword;
        *reply = item->read(device, open.settings);
        return kOk;
    }
    case Verb::kSet: {
        if (command.params.empty())
            return kErrMissingParameter;
        uint32_t result = kOk;
        // Parameters are applied in order and an error does not undo or skip the others: a bad
        // time format followed by a valid speed sets the speed and still returns 293.
        for (const Param& p : command.params) {
            uint32_t err = kOk;
            if (p.keyword == "time format") {
                // This device type keeps milliseconds; callers that ask for
                // another format go on reading milliseconds.
                const std::string f = ascii::lowered(p.word);
                if (f != "milliseconds" && f != "ms")
                    err = kErrBadTimeFormat;
            } else if (p.keyword == "speed") {
                // The speed is remembered only if the device took it, so the settings never hold a
                // refused value.
                err = device.setSpeed(p.number);
                if (!err)
                    open.settings.speed = p.number;
            } else if (p.keyword == "audio all off") {
                err = device.setAudio(false);
            } else if (p.keyword == "audio all on") {
                err = device.setAudio(true);
            }
            if (err)
                result = err;
        }
        return result;
    }
    case Verb::kSetAudio: {
        const Param* volume = command.find("volume to");
        if (!volume)
            return kErrMissingParameter;
        uint32_t err = device.setVolume(volume->number);
        if (!err)
            open.settings.volume = volume->number;
        return err;
    }
    }
    return kErrUnsupportedFunction;
}

} // namespace mci
