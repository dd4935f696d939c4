#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/registry.h"
#include "platform/com/resources.h"
#include "platform/com/server_library.h"

#include "tests/support/dispatch_args.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The identifiers as the player knows them, stated here independently.
const com::CLSID kClsid = com::guid("{AD342C5F-8280-11D5-998C-00A04B095160}");
const com::GUID kCoclass = com::guid("{AD342C61-8280-11D5-998C-00A04B095160}");
const std::string kClsidText = "{AD342C5F-8280-11D5-998C-00A04B095160}";
const std::string kRoot = "HKEY_CLASSES_ROOT\\";

std::string libraryFile() {
    char resolved[PATH_MAX];
    return ::realpath(BRELIX_LIBRARY, resolved) ? resolved : BRELIX_LIBRARY;
}

std::map<std::string, std::string> fiveEntries() {
    return {{kRoot + "Brelix.KwFile", "Brelix.KwFile"},
            {kRoot + "Brelix.KwFile\\CLSID", kClsidText},
            {kRoot + "CLSID", ""},
            {kRoot + "CLSID\\" + kClsidText, "Brelix.KwFile"},
            {kRoot + "CLSID\\" + kClsidText + "\\ProgID", "Brelix.KwFile"},
            {kRoot + "CLSID\\" + kClsidText + "\\InProcServer32", libraryFile()}};
}

class Server : public testing::Test {
  protected:
    void SetUp() override {
        com::HRESULT hr;
        std::string error;
        lib = com::ServerLibrary::open(BRELIX_LIBRARY, 0xF, &hr, &error);
        ASSERT_NE(lib, nullptr) << error;
    }

    // Every key of the registry file with its value ("" when it has none).
    std::map<std::string, std::string> entries() {
        const auto parsed = com::reg::parseRegistryText(readFile(file));
        EXPECT_TRUE(parsed.complete);
        std::map<std::string, std::string> out;
        for (const auto& k : parsed.keys.list())
            out[k.path] = k.value.value_or("");
        return out;
    }

    com::HRESULT registerServer() { return lib->registerServer()(); }
    com::HRESULT unregisterServer() { return lib->unregisterServer()(); }

    com::IClassFactory* factory() {
        com::IClassFactory* f = nullptr;
        EXPECT_EQ(
            lib->getClassObject()(kClsid, com::IID_IClassFactory, reinterpret_cast<void**>(&f)),
            com::S_OK);
        return f;
    }

    TempDir dir;
    std::string file = dir / "registry.reg";
    EnvVar registryFile{"TUNAVO_REGISTRY", file.c_str()};
    com::reg::Registry registry{file};
    std::unique_ptr<com::ServerLibrary> lib;
};

TEST_F(Server, RegisterWritesTheFiveEntriesAndTwiceChangesNothing) {
    ASSERT_EQ(registerServer(), com::S_OK);
    EXPECT_EQ(entries(), fiveEntries());
    const std::string once = readFile(file);
    ASSERT_EQ(registerServer(), com::S_OK);
    EXPECT_EQ(readFile(file), once);
}

TEST_F(Server, ExistingProgIdKeyKeepsItsValueWhileItsClsidIsRewritten) {
    ASSERT_EQ(registry.setValue(kRoot + "Brelix.KwFile", "Someone else's"), com::S_OK);
    ASSERT_EQ(registry.setValue(kRoot + "Brelix.KwFile\\CLSID", "{stale}"), com::S_OK);
    ASSERT_EQ(registerServer(), com::S_OK);
    auto expected = fiveEntries();
    expected[kRoot + "Brelix.KwFile"] = "Someone else's";
    EXPECT_EQ(entries(), expected);
}

TEST_F(Server, UnregisterLeavesOnlyForeignKeys) {
    ASSERT_EQ(registerServer(), com::S_OK);
    ASSERT_EQ(unregisterServer(), com::S_OK);
    EXPECT_TRUE(entries().empty()); // the emptied CLSID folder goes too

    ASSERT_EQ(registerServer(), com::S_OK);
    const std::string foreign = kRoot + "CLSID\\" + kClsidText + "\\Implemented Categories";
    ASSERT_EQ(registry.setValue(foreign, "other program"), com::S_OK);
    ASSERT_EQ(unregisterServer(), com::S_OK);
    const std::map<std::string, std::string> left = {
        {kRoot + "CLSID", ""},
        {kRoot + "CLSID\\" + kClsidText, "Brelix.KwFile"},
        {foreign, "other program"}};
    EXPECT_EQ(entries(), left);
}

TEST_F(Server, UnregisterWhenNotRegisteredChangesNothing) {
    ASSERT_EQ(registry.setValue(kRoot + "Other.Thing", "x"), com::S_OK);
    const std::string before = readFile(file);
    EXPECT_EQ(unregisterServer(), com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(readFile(file), before);
}

TEST_F(Server, RegistrationFailureIsNotReported) {
    std::ofstream(dir / "plain") << "a file, not a folder";
    EnvVar unusable("TUNAVO_REGISTRY", (dir / "plain/registry.reg").c_str());
    EXPECT_EQ(registerServer(), com::S_OK);
    EXPECT_FALSE(std::filesystem::exists(dir / "plain/registry.reg"));
}

TEST_F(Server, ClassObjectOnlyForTheServedClsid) {
    struct Row {
        com::GUID clsid;
        com::IID iid;
        com::HRESULT hr;
    } rows[] = {
        {kClsid, com::IID_IClassFactory, com::S_OK},
        {kClsid, com::IID_IUnknown, com::S_OK},
        {kClsid, com::IID_IDispatch, com::E_NOINTERFACE},
        {kCoclass, com::IID_IClassFactory, com::CLASS_E_CLASSNOTAVAILABLE},
        {com::guid("{AD342C52-8280-11D5-998C-00A04B095160}"), com::IID_IUnknown,
         com::CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Row& r : rows) {
        com::IUnknown* out = reinterpret_cast<com::IUnknown*>(&out); // not null before
        EXPECT_EQ(lib->getClassObject()(r.clsid, r.iid, reinterpret_cast<void**>(&out)), r.hr)
            << com::guidToString(r.clsid);
        EXPECT_EQ(out == nullptr, r.hr != com::S_OK);
        if (out)
            out->Release();
    }
    EXPECT_EQ(lib->getClassObject()(kClsid, com::IID_IClassFactory, nullptr), com::E_POINTER);
}

TEST_F(Server, CanUnloadOnlyWithNoObjectLockOrHeldFactory) {
    const auto canUnload = lib->canUnloadNow();
    EXPECT_EQ(canUnload(), com::S_OK);
    com::IClassFactory* f = factory();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(canUnload(), com::S_FALSE); // a client holds the factory
    com::IUnknown* object = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, brelix::IID_IKwFile, reinterpret_cast<void**>(&object)),
              com::S_OK);
    EXPECT_EQ(f->LockServer(1), com::S_OK);
    f->Release();
    EXPECT_EQ(canUnload(), com::S_FALSE); // object alive and server locked
    object->Release();
    EXPECT_EQ(canUnload(), com::S_FALSE); // still locked
    EXPECT_EQ(factory()->LockServer(0), com::S_OK);
    EXPECT_EQ(canUnload(), com::S_FALSE); // the factory just asked for is held
    lib->getClassObject()(kClsid, com::IID_IClassFactory, reinterpret_cast<void**>(&f));
    f->Release();
    f->Release();
    EXPECT_EQ(canUnload(), com::S_OK);
}

// Server locks are counted apart from objects: an unlock without its lock
// neither takes a live object's hold away (the library would be unloaded under
// it) nor cancels a later lock.
TEST_F(Server, ServerLockIsCountedApartFromObjects) {
    enum Op { Create, Release, Lock, Unlock };
    struct Step {
        Op op;
        com::HRESULT canUnloadAfter;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"unlock without lock, object alive",
         {{Create, com::S_FALSE}, {Unlock, com::S_FALSE}, {Release, com::S_OK}}},
        {"lock, then the object released",
         {{Lock, com::S_FALSE},
          {Create, com::S_FALSE},
          {Release, com::S_FALSE},
          {Unlock, com::S_OK}}},
        {"both",
         {{Unlock, com::S_OK},
          {Unlock, com::S_OK},
          {Lock, com::S_FALSE},
          {Create, com::S_FALSE},
          {Unlock, com::S_FALSE},
          {Unlock, com::S_FALSE},
          {Release, com::S_OK},
          {Lock, com::S_FALSE},
          {Unlock, com::S_OK}}},
    };
    const auto canUnload = lib->canUnloadNow();
    for (const Row& r : rows) {
        ASSERT_EQ(canUnload(), com::S_OK) << r.name;
        std::vector<com::IUnknown*> objects;
        for (std::size_t i = 0; i < r.steps.size(); ++i) {
            com::IClassFactory* f = factory();
            ASSERT_NE(f, nullptr);
            switch (r.steps[i].op) {
            case Create:
                objects.push_back(nullptr);
                ASSERT_EQ(f->CreateInstance(nullptr, brelix::IID_IKwFile,
                                            reinterpret_cast<void**>(&objects.back())),
                          com::S_OK);
                break;
            case Release:
                objects.back()->Release();
                objects.pop_back();
                break;
            default:
                EXPECT_EQ(f->LockServer(r.steps[i].op == Lock), com::S_OK);
            }
            f->Release();
            EXPECT_EQ(canUnload(), r.steps[i].canUnloadAfter) << r.name << ", step " << i;
        }
    }
}

// Creation by ProgID through the registry file and dlopen, as the player does it.
class KwFile : public Server {
  protected:
    void SetUp() override {
        Server::SetUp();
        ASSERT_EQ(registerServer(), com::S_OK);
        ASSERT_EQ(com::CLSIDFromProgID(u"Brelix.KwFile", &clsid), com::S_OK);
        ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                        brelix::IID_IKwFile, reinterpret_cast<void**>(&object)),
                  com::S_OK);
    }
    void TearDown() override {
        if (object)
            object->Release();
        com::CoFreeUnusedLibraries();
    }

    com::HRESULT put(com::DISPID id, com::VARIANT value) { return putProperty(object, id, value); }
    com::VARIANT get(com::DISPID id) {
        com::DISPPARAMS none{};
        com::VARIANT result;
        EXPECT_EQ(object->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &result,
                                 nullptr, nullptr),
                  com::S_OK);
        return result;
    }
    std::string getText(com::DISPID id) {
        com::VARIANT v = get(id);
        EXPECT_EQ(v.vt, com::VT_BSTR);
        std::string text = com::utf8FromBstr(v.bstrVal);
        com::VariantClear(&v);
        return text;
    }
    com::HRESULT run(com::EXCEPINFO* info = nullptr) {
        com::DISPPARAMS none{};
        return object->Invoke(10, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, nullptr, info,
                              nullptr);
    }

    com::CLSID clsid;
    com::IDispatch* object = nullptr;
};

TEST_F(KwFile, CreatedByProgIdFromTheRegisteredLibrary) {
    EXPECT_EQ(clsid, kClsid);
    EXPECT_TRUE(com::loadedLibraries().isLoaded(libraryFile()));
    for (const com::IID& iid : {com::IID_IUnknown, com::IID_IDispatch, kClsid}) {
        void* same = nullptr;
        ASSERT_EQ(object->QueryInterface(iid, &same), com::S_OK);
        EXPECT_EQ(same, static_cast<void*>(object));
        object->Release();
    }
    void* none = &none;
    EXPECT_EQ(object->QueryInterface(com::IID_IClassFactory, &none), com::E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    com::UINT count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), com::S_OK);
    EXPECT_EQ(count, 0u);

    // Nothing serves the type library's coclass GUID.
    void* other = nullptr;
    EXPECT_EQ(com::CoCreateInstance(kCoclass, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                    &other),
              com::REGDB_E_CLASSNOTREG);

    object->Release();
    object = nullptr;
    com::CoFreeUnusedLibraries();
    EXPECT_FALSE(com::loadedLibraries().isLoaded(libraryFile()));
}

TEST_F(KwFile, NamesResolveToTheirDispids) {
    const std::pair<const char16_t*, com::DISPID> names[] = {
        {u"LocalFile", 1}, {u"Proxy", 2},    {u"FailIfExists", 3}, {u"TransferType", 4},
        {u"UserName", 5},  {u"Password", 6}, {u"Passive", 7},      {u"HttpServer", 8},
        {u"ProgramID", 9}, {u"Run", 10},     {u"programid", 9},
    };
    for (const auto& [name, dispid] : names) {
        com::DISPID id = 0;
        com::LPOLESTR names[] = {const_cast<com::LPOLESTR>(name)};
        EXPECT_EQ(object->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), com::S_OK);
        EXPECT_EQ(id, dispid);
    }
    char16_t download[] = u"Download";
    com::LPOLESTR unknown = download;
    com::DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(com::IID_NULL, &unknown, 1, 0, &id), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, com::DISPID_UNKNOWN);
    EXPECT_EQ(object->GetIDsOfNames(kClsid, &unknown, 1, 0, &id), com::DISP_E_UNKNOWNINTERFACE);
}

TEST_F(KwFile, PropertiesReadBackWhatWasPutExceptThePassword) {
    for (com::DISPID id : {1, 2, 5, 6, 8, 9})
        EXPECT_EQ(getText(id), "") << id;
    for (com::DISPID id : {3, 4, 7}) {
        com::VARIANT v = get(id);
        EXPECT_EQ(v.lVal & 0xFFFF, 0) << id; // false or 0 before any put
    }

    EXPECT_EQ(put(5, bstr("abc")), com::S_OK);
    EXPECT_EQ(getText(5), "abc");
    EXPECT_EQ(put(1, bstr("C:\\Program Files\\Tunavo\\advflash.swf")), com::S_OK);
    EXPECT_EQ(getText(1), "C:\\Program Files\\Tunavo\\advflash.swf");
    EXPECT_EQ(put(6, bstr("s3cret")), com::S_OK);
    EXPECT_EQ(getText(6), ""); // write-only
    EXPECT_EQ(put(3, boolean(true)), com::S_OK);
    com::VARIANT b = get(3);
    EXPECT_EQ(b.vt, com::VT_BOOL);
    EXPECT_EQ(b.boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(put(3, boolean(false)), com::S_OK);
    EXPECT_EQ(get(3).boolVal, com::VARIANT_FALSE);
    EXPECT_EQ(put(7, i2(1)), com::S_OK);
    com::VARIANT n = get(7);
    EXPECT_EQ(n.vt, com::VT_I4);
    EXPECT_EQ(n.lVal, 1);
    EXPECT_EQ(put(4, i2(-2)), com::S_OK);
    EXPECT_EQ(get(4).lVal, -2);
}

TEST_F(KwFile, RefusedCallsChangeNothing) {
    ASSERT_EQ(put(7, i2(1)), com::S_OK);
    ASSERT_EQ(put(9, bstr("prog")), com::S_OK);
    com::VARIANT two[2] = {i2(2), i2(3)};
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPID wrongName = 1;
    struct Row {
        const char* what;
        com::DISPID id;
        com::WORD flags;
        com::DISPPARAMS args;
        com::HRESULT hr;
    } rows[] = {
        {"dispid 0", 0, com::DISPATCH_PROPERTYPUT, {two, &named, 1, 1}, com::DISP_E_MEMBERNOTFOUND},
        {"dispid 11", 11, com::DISPATCH_METHOD, {}, com::DISP_E_MEMBERNOTFOUND},
        {"dispid -3",
         -3,
         com::DISPATCH_PROPERTYPUT,
         {two, &named, 1, 1},
         com::DISP_E_MEMBERNOTFOUND},
        {"put without value",
         7,
         com::DISPATCH_PROPERTYPUT,
         {nullptr, nullptr, 0, 0},
         com::DISP_E_BADPARAMCOUNT},
        {"put with two values",
         7,
         com::DISPATCH_PROPERTYPUT,
         {two, &named, 2, 1},
         com::DISP_E_BADPARAMCOUNT},
        {"put without its named argument",
         7,
         com::DISPATCH_PROPERTYPUT,
         {two, nullptr, 1, 0},
         com::DISP_E_PARAMNOTOPTIONAL},
        {"put with another named argument",
         7,
         com::DISPATCH_PROPERTYPUT,
         {two, &wrongName, 1, 1},
         com::DISP_E_PARAMNOTOPTIONAL},
        {"get with an argument",
         7,
         com::DISPATCH_PROPERTYGET,
         {two, nullptr, 1, 0},
         com::DISP_E_BADPARAMCOUNT},
        {"put on the method",
         10,
         com::DISPATCH_PROPERTYPUT,
         {two, &named, 1, 1},
         com::DISP_E_MEMBERNOTFOUND},
        {"Run with an argument",
         10,
         com::DISPATCH_METHOD,
         {two, nullptr, 1, 0},
         com::DISP_E_BADPARAMCOUNT},
    };
    for (Row& r : rows)
        EXPECT_EQ(
            object->Invoke(r.id, com::IID_NULL, 0, r.flags, &r.args, nullptr, nullptr, nullptr),
            r.hr)
            << r.what;

    com::UINT argErr = 99;
    com::VARIANT text = bstr("passive please");
    com::DISPPARAMS args{&text, &named, 1, 1};
    EXPECT_EQ(object->Invoke(7, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &args, nullptr,
                             nullptr, &argErr),
              com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    com::VariantClear(&text);
    com::VARIANT big;
    big.vt = com::VT_BSTR;
    big.bstrVal = com::bstrFromUtf8("99999999999");
    EXPECT_EQ(put(7, big), com::DISP_E_OVERFLOW);
    EXPECT_EQ(put(9, i2(5)), com::S_OK); // a number is a valid string
    EXPECT_EQ(getText(9), "5");
    EXPECT_EQ(get(7).lVal, 1);
}

TEST_F(KwFile, RunRefusesAValueLongerThanItsField) {
    EXPECT_EQ(run(), com::S_OK); // nothing written: empty strings fit
    ASSERT_EQ(put(9, bstr(std::string(31, 'p'))), com::S_OK);
    EXPECT_EQ(run(), com::S_OK);
    ASSERT_EQ(put(9, bstr(std::string(32, 'p'))), com::S_OK);
    com::EXCEPINFO info;
    EXPECT_EQ(run(&info), com::DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, com::E_INVALIDARG);
    EXPECT_NE(com::utf8FromBstr(info.bstrDescription).find("ProgramID"), std::string::npos);
    com::SysFreeString(info.bstrSource);
    com::SysFreeString(info.bstrDescription);

    ASSERT_EQ(put(9, bstr("ok")), com::S_OK);
    const std::string password = "pw-" + std::string(61, 'x'); // 64 bytes: one too many
    ASSERT_EQ(put(6, bstr(password)), com::S_OK);
    com::EXCEPINFO secret;
    EXPECT_EQ(run(&secret), com::DISP_E_EXCEPTION);
    const std::string description = com::utf8FromBstr(secret.bstrDescription);
    EXPECT_NE(description.find("Password"), std::string::npos);
    EXPECT_EQ(description.find("pw-"), std::string::npos); // never the value itself
    com::SysFreeString(secret.bstrSource);
    com::SysFreeString(secret.bstrDescription);
}

TEST(Library, ResourcesAreReadableFromTheFile) {
    std::vector<com::Resource> resources;
    std::string error;
    ASSERT_EQ(com::readResources(BRELIX_LIBRARY, &resources, &error), com::S_OK) << error;
    std::map<std::string, std::string> byName;
    for (const auto& r : resources)
        byName[r.type + " " + r.id] = r.data;
    ASSERT_EQ(byName.count("TYPELIB 1"), 1u);
    ASSERT_EQ(byName.count("VERSION 1"), 1u);
    const std::string& typelib = byName["TYPELIB 1"];
    for (const char* line : {"library Brelix\n",
                             "uuid {AD342C52-8280-11D5-998C-00A04B095160}\n",
                             "version 1.0\n",
                             "lcid 0x0409\n",
                             "importlib stdole2.tlb\n",
                             "dispinterface IKwFile\n",
                             "uuid {AD342C5F-8280-11D5-998C-00A04B095160}\n",
                             "property 1 LocalFile BSTR\n",
                             "property 2 Proxy BSTR\n",
                             "property 3 FailIfExists BOOL\n",
                             "property 4 TransferType I4\n",
                             "property 5 UserName BSTR\n",
                             "property 6 Password BSTR\n",
                             "property 7 Passive I4\n",
                             "property 8 HttpServer BSTR\n",
                             "property 9 ProgramID BSTR\n",
                             "method 10 Run",
                             "coclass KwFile\n",
                             "uuid {AD342C61-8280-11D5-998C-00A04B095160}\n",
                             "creatable\n",
                             "default IKwFile\n"})
        EXPECT_NE(typelib.find(line), std::string::npos) << line;
    const std::string& version = byName["VERSION 1"];
    for (const char* line :
         {"FileVersion=1, 0, 0, 1\n", "ProductVersion=1, 0, 0, 1\n", "FileType=DLL\n",
          "InternalName=Brelix\n", "OriginalFilename=Brelix.DLL\n", "OLESelfRegister=\n"})
        EXPECT_NE(version.find(line), std::string::npos) << line;
}

TEST(Library, ExportsOnlyItsFourEntryPoints) {
    FILE* nm = ::popen("nm -D --defined-only " BRELIX_LIBRARY " 2>/dev/null", "r");
    ASSERT_NE(nm, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.push_back(name);
    }
    ASSERT_EQ(::pclose(nm), 0) << "nm failed (binutils comes with the test dependencies)";
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                               "DllRegisterServer", "DllUnregisterServer"}));
}

// Two processes registering and unregistering at once leave a well-formed file.
TEST(Registration, ConcurrentProcessesLeaveAWellFormedRegistry) {
    TempDir dir(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "");
    const std::string file = dir / "registry.reg";
    EnvVar registryFile("TUNAVO_REGISTRY", file.c_str());
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, 0xF, nullptr, nullptr);
            if (!lib)
                ::_exit(2);
            for (int i = 0; i < 200; ++i) {
                if (lib->registerServer()() != com::S_OK)
                    ::_exit(3);
                const com::HRESULT hr = lib->unregisterServer()();
                if (hr != com::S_OK && hr != com::REGDB_E_CLASSNOTREG) // the other was first
                    ::_exit(4);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    auto parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, 0xF, nullptr, nullptr);
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->registerServer()(), com::S_OK);
    parsed = com::reg::parseRegistryText(readFile(file));
    EXPECT_TRUE(parsed.complete);
    // The race may leave a written-if-absent key without its value, as it
    // would on any registry; the keys and the always-written values are whole.
    std::map<std::string, std::string> got;
    for (const auto& k : parsed.keys.list())
        got[k.path] = k.value.value_or("");
    auto expected = fiveEntries();
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& entry : expected)
        ASSERT_EQ(got.count(entry.first), 1u) << entry.first;
    const std::string keys[] = {kRoot + "Brelix.KwFile\\CLSID",
                                kRoot + "CLSID\\" + kClsidText + "\\ProgID",
                                kRoot + "CLSID\\" + kClsidText + "\\InProcServer32"};
    for (const std::string& key : keys)
        EXPECT_EQ(got[key], expected[key]) << key;
}

} // namespace
