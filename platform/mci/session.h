// Open devices by alias, and the commands that drive them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace files {
class DriveMap;
}

namespace mci {

class Device;
struct Command;

class Session {
  public:
    // Makes a device of the one type the layer plays ("MPEGVideo").
    using DeviceFactory = std::function<std::unique_ptr<Device>()>;
    // Turns an open command's element into an absolute Unix path; false when it cannot.
    using PathResolver = std::function<bool(const std::string& element, std::string* path)>;

    Session(DeviceFactory factory, PathResolver resolver);
    ~Session();

    // Runs one command string; *reply receives the reply text (empty for most
    // commands). Returns 0 or an error number.
    uint32_t execute(const std::string& text, std::string* reply);

  private:
    struct Open;
    uint32_t open(const Command& command);
    uint32_t run(const Command& command, Open& device, std::string* reply);

    DeviceFactory factory_;
    PathResolver resolver_;
    std::map<std::string, std::unique_ptr<Open>> devices_; // by lower-case alias
};

// The resolver of the process: a bare path, a "quoted path", a file:// URI,
// a short alias or a Windows-form path through the system's drive map.
bool resolveElementPath(const std::string& element, std::string* path);

} // namespace mci
