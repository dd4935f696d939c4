// What the player's start-up pays for the component: reading and writing the
// registry file, registering the server, creating KwFile by its ProgID and
// putting a property. Run: <build>/bin/com_bench
#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/progid.h"
#include "platform/com/ref.h"
#include "platform/com/registry.h"
#include "platform/com/server_library.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh registry file for the whole run, in a temporary folder.
struct Scratch {
    // Path of the scratch folder, which holds registry.reg and is what the destructor deletes.
    std::string dir;
    Scratch() {
        // mkdtemp replaces the six X characters in place, so the path is kept in a writable string
        // that afterwards holds the real folder name.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tunavo-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        // NOLINTNEXTLINE(concurrency-mt-unsafe): set before the measured code runs
        ::setenv("TUNAVO_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Builds n keys that differ only by number and share one CLSID text: n = 2 gives Class0\CLSID and
// Class1\CLSID.
com::reg::KeyTree sampleKeys(int n) {
    com::reg::KeyTree keys;
    for (int i = 0; i < n; ++i) {
        bool added = false;
        keys.value(keys.ensure(com::reg::classesRoot("Class" + std::to_string(i) + "\\CLSID"),
                               added)) = "{AD342C5F-8280-11D5-998C-00A04B095160}";
    }
    return keys;
}

void ParseRegistryText(benchmark::State& state) {
    // The text is built once, outside the timed loop, from as many keys as the benchmark's
    // argument, so only the parsing is measured.
    const std::string text = com::reg::formatRegistryText(sampleKeys(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(com::reg::parseRegistryText(text));
    // Total bytes over all iterations, from which the library reports parsing speed per second,
    // comparable between the two sizes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParseRegistryText)->Arg(8)->Arg(512);

// One locked, synced, atomically replaced write.
void RegistrySetValue(benchmark::State& state) {
    // Must come before the registry is opened, because its constructor points TUNAVO_REGISTRY at
    // the scratch file.
    Scratch scratch;
    com::reg::Registry registry = com::reg::Registry::standard();
    // The key stays the same while the value counts 0, 1, 2, so no write repeats the text stored
    // before it.
    int i = 0;
    for (auto _ : state)
        registry.setValue(com::reg::classesRoot("Bench\\Key"), std::to_string(i++));
}
BENCHMARK(RegistrySetValue)->Unit(benchmark::kMicrosecond);

// Loading the library happens before the loop, so the time is that of registration alone. The
// first pass meets a new registry, the later ones register again over its entries.
void RegisterServer(benchmark::State& state) {
    Scratch scratch;
    auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, com::ServerLibrary::kExportRegisterServer,
                                        nullptr, nullptr);
    if (!lib) {
        state.SkipWithError("libbrelix.so cannot be loaded");
        return;
    }
    // registerServer() hands back the library's entry point; the second pair of parentheses calls
    // it.
    for (auto _ : state)
        lib->registerServer()();
}
BENCHMARK(RegisterServer)->Unit(benchmark::kMicrosecond);

// The player's path once the library is loaded: ProgID look-up, creation, release.
void CreateByProgId(benchmark::State& state) {
    Scratch scratch;
    auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, com::ServerLibrary::kExportRegisterServer,
                                        nullptr, nullptr);
    // Registration has to succeed first, since the loop finds the class through the ProgID it puts
    // in the registry.
    if (!lib || lib->registerServer()() != com::S_OK) {
        state.SkipWithError("libbrelix.so cannot be registered");
        return;
    }
    for (auto _ : state) {
        com::CLSID clsid;
        // Declared inside the loop so that its reference is dropped at the end of each pass, which
        // puts the release into the measured time.
        com::Ref<com::IDispatch> object;
        com::CLSIDFromProgID(u"Brelix.KwFile", &clsid);
        com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, brelix::IID_IKwFile,
                              object.putVoid());
        // One test of the pointer stands for both calls above. SkipWithError does not leave the
        // loop by itself, hence the break.
        if (!object) {
            state.SkipWithError("creation failed");
            break;
        }
    }
    com::CoFreeUnusedLibraries();
}
BENCHMARK(CreateByProgId)->Unit(benchmark::kMicrosecond);

void PutStringProperty(benchmark::State& state) {
    Scratch scratch;
    auto lib = com::ServerLibrary::open(BRELIX_LIBRARY, com::ServerLibrary::kExportRegisterServer,
                                        nullptr, nullptr);
    com::CLSID clsid;
    com::Ref<com::IDispatch> object;
    // The order matters: each step needs the one before it, and || stops at the first that fails.
    if (!lib || lib->registerServer()() != com::S_OK ||
        com::CLSIDFromProgID(u"Brelix.KwFile", &clsid) != com::S_OK ||
        com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, brelix::IID_IKwFile,
                              object.putVoid()) != com::S_OK) {
        state.SkipWithError("KwFile cannot be created");
        return;
    }
    com::VARIANT value;
    value.vt = com::VT_BSTR;
    value.bstrVal = com::bstrFromUtf8("C:\\Program Files\\Tunavo\\advflash.swf");
    // COM marks the new value of a property put as a named argument with this id, so the single
    // argument is counted as named too.
    com::DISPID named = com::DISPID_PROPERTYPUT;
    com::DISPPARAMS args{&value, &named, 1, 1};
    // The same arguments serve every pass; the string stays the caller's and is freed once, after
    // the loop.
    for (auto _ : state)
        object->Invoke(brelix::DISPID_LocalFile, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, &args,
                       nullptr, nullptr, nullptr);
    com::VariantClear(&value);
    // The object is let go before unused libraries are freed, as a COM server with live objects
    // must stay loaded.
    object.reset();
    com::CoFreeUnusedLibraries();
}
BENCHMARK(PutStringProperty);

} // namespace

BENCHMARK_MAIN();
