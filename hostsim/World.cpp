// The World's life: starting on a root folder, the current World, and teardown.
#include "hostsim/World.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "hostsim/Internal.h"

namespace hostsim {
namespace {
World* current = nullptr;  // the one World, or null
}

World* World::Current() {
    return current;
}

World::World(const std::string& rootFolder) {
    // Each early return leaves started false, which makes the destructor do nothing, so a refused
    // World never clears another World's current.
    if (current != nullptr) {
        lastError = "another World exists";
        return;
    }
    std::error_code ec;
    // Made absolute before the working directory changes, so a relative rootFolder keeps its
    // meaning afterwards.
    const std::filesystem::path rootPath = std::filesystem::absolute(rootFolder, ec);
    if (ec || !std::filesystem::is_directory(rootPath, ec)) {
        lastError = "root folder not found: " + rootFolder;
        return;
    }
    // A failure here gives an empty previousDir, and the destructor then skips going back.
    previousDir = std::filesystem::current_path(ec).string();
    std::filesystem::current_path(rootPath, ec);
    if (ec) {
        lastError = "cannot enter the root folder: " + rootFolder;
        return;
    }
    root = rootPath.string();
    current = this;
    started = true;
    ResetFileFaults();
    StartCallEpoch();
    Seed(0);
    LoadSoundAddOn();
}

World::~World() {
    if (!started) return;
    // Vessels go before the modules, because destroying them still calls into module code.
    Clear();
    DestroyPending();
    UnloadModules();
    UnloadSoundAddOn();
    byHandle.clear();
    records.clear();
    std::error_code ec;
    if (!previousDir.empty()) std::filesystem::current_path(previousDir, ec);
    current = nullptr;
}

void World::Restart() {
    if (!started) return;
    Clear();
    DestroyPending();
    UnloadModules();
    UnloadSoundAddOn();
    // Whatever is not copied into fresh falls back to its initial value; previousDir must be
    // carried over because the working directory is already the root.
    WorldState fresh;
    fresh.started = true;
    fresh.root = root;
    fresh.previousDir = previousDir;
    fresh.settings = settings;
    fresh.recording = recording;
    fresh.simTime = simTime;
    fresh.sysTime = sysTime;
    // Replaces only the WorldState base, so this object, current and the address of body stay
    // valid.
    static_cast<WorldState&>(*this) = std::move(fresh);
    ResetFileFaults();
    StartCallEpoch();
    Seed(0);
    LoadSoundAddOn();
}

}  // namespace hostsim
