// kwrun: drives Brelix.KwFile as the player does. Creates the object by its
// ProgID, puts each Name=Value by its dispid with the player's types (strings
// as BSTR, FailIfExists as BOOL, Passive and TransferType as I2), calls Run,
// prints every result and releases the object. With --wait it then waits
// until the component has no worker left (its library can be unloaded), at
// most S seconds, so that a person or a script can time an exchange.
//
//   kwrun [--wait S] Name=Value ...
//
// Values are passed on as bytes: a path that is not UTF-8 stays the same path.
//
// A password never goes on a command line: "Password=-" reads it from the
// first line of standard input; any other Password value is refused.
// Exit status: 0 every call succeeded, 1 a call failed, 2 usage.
#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/ole.h"
#include "platform/com/progid.h"
#include "platform/com/ref.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Put {
    const brelix::MemberInfo* member;
    com::VARIANT value;
};

int usage(const char* why) {
    std::fprintf(stderr, "kwrun: %s\nusage: kwrun [--wait SECONDS] Name=Value ...\n", why);
    return 2;
}

const brelix::MemberInfo* findProperty(const std::string& name) {
    for (const brelix::MemberInfo& m : brelix::kKwFileMembers)
        if (!m.isMethod && name == m.name)
            return &m;
    return nullptr;
}

bool parseInteger(const std::string& text, long min, long max, long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && out >= min && out <= max;
}

// The value in the type the player writes for this property.
bool makeValue(const brelix::MemberInfo& m, const std::string& text, com::VARIANT& v) {
    long n = 0;
    switch (m.type) {
    case com::VT_BSTR:
        v.vt = com::VT_BSTR;
        v.bstrVal = com::bstrFromUtf8(text);
        return v.bstrVal != nullptr;
    case com::VT_BOOL:
        v.vt = com::VT_BOOL;
        if (text == "true" || text == "True")
            n = 1;
        else if (!(text == "false" || text == "False") && !parseInteger(text, -32768, 32767, n))
            return false;
        v.boolVal = n ? com::VARIANT_TRUE : com::VARIANT_FALSE;
        return true;
    default: // the 32-bit properties, written as 16-bit integers
        v.vt = com::VT_I2;
        if (!parseInteger(text, -32768, 32767, n))
            return false;
        v.iVal = static_cast<int16_t>(n);
        return true;
    }
}

bool readPassword(std::string& out) {
    if (!std::getline(std::cin, out))
        return false;
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

// The component keeps its library loaded while a worker runs.
void waitForWorkers(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        com::CoFreeUnusedLibraries();
        if (com::loadedLibraries().size() == 0 || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void report(const char* what, com::HRESULT hr) {
    std::printf("%s: %s\n", what, com::hresultText(hr).c_str());
}

int run(double waitSeconds, std::vector<Put>& puts) {
    int status = 0;
    com::OleInitialize(nullptr);
    com::CLSID clsid;
    const std::u16string progId = com::wideFromUtf8(brelix::kProgId);
    com::HRESULT hr = com::CLSIDFromProgID(progId.c_str(), &clsid);
    report("CLSIDFromProgID", hr);
    com::Ref<com::IDispatch> object;
    if (com::SUCCEEDED(hr)) {
        hr = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, brelix::IID_IKwFile,
                                   object.putVoid());
        report("CoCreateInstance", hr);
    }
    if (!object) {
        com::OleUninitialize();
        return 1;
    }
    for (Put& p : puts) {
        com::DISPID named = com::DISPID_PROPERTYPUT;
        com::DISPPARAMS args{&p.value, &named, 1, 1};
        hr = object->Invoke(p.member->dispid, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &args,
                            nullptr, nullptr, nullptr);
        report(p.member->name, hr); // the name only: never a value
        status |= com::FAILED(hr);
    }
    com::DISPPARAMS none{};
    com::EXCEPINFO info;
    hr = object->Invoke(brelix::DISPID_Run, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, nullptr,
                        &info, nullptr);
    report("Run", hr);
    if (hr == com::DISP_E_EXCEPTION) {
        std::printf("Run: %s\n", com::utf8FromBstr(info.bstrDescription).c_str());
        status = 1;
    }
    com::SysFreeString(info.bstrSource);
    com::SysFreeString(info.bstrDescription);
    object.reset();
    if (waitSeconds > 0)
        waitForWorkers(waitSeconds);
    com::OleUninitialize();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    double waitSeconds = 0;
    std::vector<Put> puts;
    int status = 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wait") {
            char* end = nullptr;
            if (i + 1 >= argc || (waitSeconds = std::strtod(argv[++i], &end), *end) ||
                waitSeconds < 0 || waitSeconds > 86400)
                status = usage("--wait takes a number of seconds");
            continue;
        }
        const auto eq = arg.find('=');
        const brelix::MemberInfo* m = findProperty(arg.substr(0, eq));
        if (eq == std::string::npos || !m) {
            status = usage(("not a property assignment: " + arg.substr(0, eq)).c_str());
            continue;
        }
        std::string value = arg.substr(eq + 1);
        if (m->dispid == brelix::DISPID_Password) {
            if (value != "-")
                status = usage("give the password as Password=- and on standard input");
            else if (!readPassword(value))
                status = usage("no password on standard input");
        }
        Put p{m, com::VARIANT()};
        if (status == 0 && !makeValue(*m, value, p.value))
            status = usage((std::string("bad value for ") + m->name).c_str());
        puts.push_back(p);
    }
    if (status == 0)
        status = run(waitSeconds, puts);
    for (Put& p : puts)
        com::VariantClear(&p.value);
    return status;
}
