// Loads the development core by path, starts its API server on 127.0.0.1 and serves until
// SIGINT or SIGTERM. The certificate and key that a client must present are written to a
// folder (mode 0700) and their paths printed with the port: the one given, or one the system
// picked.

#include "TestExports.h"

#include "x/api/api.pb.h"
#include "x/tls/tls.pb.h"

#include <dlfcn.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace devcore {
namespace {

struct Library {
    void* handle = nullptr;
    template <typename Function>
    Function get(const char* name) const {
        auto* symbol = ::dlsym(handle, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Function>(symbol);
    }
};

std::string takeText(const Library& library, char* text) {
    const std::string copy = text != nullptr ? text : "core library returned no status text";
    if (text != nullptr) library.get<void (*)(char*)>("FreeString")(text);
    return copy;
}

void writePrivateFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::trunc);
    ::chmod(path.c_str(), 0600);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path);
}

int usage() {
    std::cerr << "usage: devcore_run <path of libx.so> <folder for the client certificate> [port]\n";
    return 2;
}

int run(int argc, char** argv) {
    if (argc != 3 && argc != 4) return usage();
    const std::string libraryPath = argv[1];
    const std::string folder = argv[2];
    const int port = argc == 4 ? std::atoi(argv[3]) : 0;
    if (port < 0 || port > 65535) return usage();

    // Blocked before the library starts threads, so that every thread leaves them to sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Library library{::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL)};
    if (library.handle == nullptr) throw std::runtime_error(::dlerror());

    const GenerateTlsResult generated = library.get<GenerateTlsResult (*)()>("GenerateTls")();
    const std::string tlsError = takeText(library, generated.error);
    if (!tlsError.empty()) throw std::runtime_error("GenerateTls: " + tlsError);
    x::tls::Certificate certificate;
    const bool parsed = generated.length >= 0 &&
                        certificate.ParseFromArray(generated.data, generated.length);
    library.get<void (*)(void*)>("FreeBytes")(generated.data);
    if (!parsed) throw std::runtime_error("GenerateTls returned no certificate");

    ::mkdir(folder.c_str(), 0700);
    writePrivateFile(folder + "/client.crt", certificate.certificate());
    writePrivateFile(folder + "/client.key", certificate.key());

    x::api::ApiServerConfig config;
    config.set_listenaddr("127.0.0.1:" + std::to_string(port));
    config.set_clientcert(certificate.certificate());
    config.set_bindtodefaultnic(true);
    std::string bytes = config.SerializeAsString();
    const std::string error = takeText(library, library.get<char* (*)(void*, int32_t)>(
        "StartApiServer")(bytes.data(), static_cast<int32_t>(bytes.size())));
    if (!error.empty()) throw std::runtime_error("StartApiServer: " + error);

    const auto state = nlohmann::json::parse(takeText(library, library.get<char* (*)()>("XDevcoreState")()));
    std::cout << "x.api.Api on 127.0.0.1:" << state["apiServer"]["port"].get<int>() << "\n"
              << "client certificate (also the server's and the trust root): " << folder
              << "/client.crt\n"
              << "client key: " << folder << "/client.key\n"
              << "serving until SIGINT or SIGTERM" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "stopping" << std::endl;
    library.get<void (*)()>("XDevcoreReset")();
    return 0;
}

} // namespace
} // namespace devcore

int main(int argc, char** argv) {
    try {
        return devcore::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "devcore_run: " << error.what() << "\n";
        return 1;
    }
}
