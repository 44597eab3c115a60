/*
 * Builds the whole bundle in memory as path and bytes pairs, then writes that same set to each
 * output folder. A first round of parallel jobs draws the sheet frames into one slot each and
 * encodes the lone pictures and sounds; a second round packs the drawn frames into sheets. The
 * remaining files are added on the calling thread. Output folders are touched only after all of
 * this has succeeded, so a bad name, a missing font or a failed drawing leaves the existing
 * bundles as they were.
 */
#include "Bundle.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Packer.h"
#include "Particles.h"
#include "Shapes.h"
#include "SheetFiles.h"
#include "Sounds.h"

namespace assetgen {

namespace fs = std::filesystem;

namespace {

void prepareFolder(const fs::path& dir) {
    if (fs::exists(dir)) {
        if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
        const bool empty = fs::is_empty(dir);
        if (!empty && !fs::exists(dir / kBundleMarker))
            throw std::runtime_error(dir.string() + " holds files this tool did not write; not touching it");
        // This removes the folder itself too, which is why it is created again below.
        if (!empty) fs::remove_all(dir);
    }
    fs::create_directories(dir);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Names such as "fonts/licences/x" need their folders made first; folders already there are
    // left alone.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bundle path must stay inside the bundle.
void checkRelative(const std::string& name, const std::string& what) {
    // Two dots are refused anywhere in the name, so "a..b.wav" fails as well as "../b.wav".
    const fs::path p(name);
    if (name.empty() || p.is_absolute() || name.find("..") != std::string::npos)
        throw ManifestError(what + " '" + name + "' is not a plain path inside the bundle");
}

// Files destined for the bundle, keyed by their path inside it.
class Files {
public:
    // Workers call this at the same time, hence the lock. Entries keep the order in which jobs
    // finish, and a repeated path is kept twice.
    void add(const std::string& relative, std::string bytes) {
        std::lock_guard<std::mutex> lock(_mutex);
        _files.emplace_back(relative, std::move(bytes));
    }
    // Takes no lock, so it must run after the workers have been joined. A path added twice ends
    // with the later bytes, since each write truncates the file.
    void writeTo(const fs::path& root) const {
        for (const auto& [relative, bytes] : _files) writeFile(root / relative, bytes);
    }

private:
    std::mutex _mutex;
    std::vector<std::pair<std::string, std::string>> _files;
};

bool isNineSlice(const FrameSpec& f) { return f.has("inset"); }

// Draws every frame of a sheet output: one job a frame, so that a sheet of large frames does not hold
// up the others.
void queueFrames(const SheetOutput& out, const Manifest& manifest, std::vector<PackInput>& inputs,
                 std::vector<std::function<void()>>& jobs) {
    std::vector<const FrameSpec*> packed;
    for (const FrameSpec& f : out.sheet->frames)
        if (!f.fileOnly()) packed.push_back(&f);
    // Sized before any job runs: each job then fills its own slot without a lock, and the slots
    // never move.
    inputs.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        jobs.push_back([&, out, i, f = packed[i]] {
            // A nine-slice frame, or one whose "trim" is not "1", gets false for both flags.
            const bool plain = !isNineSlice(*f) && f->get("trim", "1") == "1";
            inputs[i] = {f->name, drawFrame(*f, manifest, out.scale), plain, plain};
        });
    }
}

void packSheet(const SheetOutput& out, std::vector<PackInput>& inputs, Files& files) {
    const PackedSheet sheet = pack(std::move(inputs));
    // The plist names its texture without folders: stem "a/b" gives "b.png", which lies beside
    // "b.plist".
    const std::string leaf = fs::path(out.stem).filename().string();
    files.add(out.stem + ".png", encodePng(sheet.texture));
    files.add(out.stem + ".plist", sheetPlist(sheet, leaf + ".png"));
}

void runJobs(std::vector<std::function<void()>>& jobs, unsigned threads) {
    std::atomic<size_t> next{0};
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto worker = [&] {
        // The shared counter hands each index to one worker. A throwing job does not stop the
        // others; the first exception caught is kept.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            try {
                jobs[i]();
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too: 4 threads start 3 here, while 0 or 1 start none.
    for (unsigned t = 1; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    // Rethrown only after the joins, because destroying a thread that is still joinable ends the
    // program.
    if (error) std::rethrow_exception(error);
}

void copyTree(const fs::path& from, Files& files) {
    if (from.empty() || !fs::exists(from)) return;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(from))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    // Directory iteration has no fixed order, so sorting keeps the order of adding the same
    // between runs.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) files.add(fs::relative(p, from).string(), readFile(p));
}

}  // namespace

void writeBundle(const Manifest& manifest, const BundleOptions& options) {
    Files files;
    std::vector<std::function<void()>> jobs;
    const std::vector<SheetOutput> outputs = manifest.outputs();
    // Given its full size at once, because the queued jobs keep references to its elements.
    std::vector<std::vector<PackInput>> drawn(outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) queueFrames(outputs[i], manifest, drawn[i], jobs);
    for (const SheetSpec& sheet : manifest.sheets) {
        for (const FrameSpec& f : sheet.frames) {
            if (f.get("file") != "1" && !f.fileOnly()) continue;
            checkRelative(f.name, "frame file");
            jobs.push_back([&] { files.add(f.name, encodePng(drawFrame(f, manifest, manifest.fileScale()))); });
        }
    }
    for (const SoundSpec& sound : manifest.sounds) {
        checkRelative(sound.name, "sound");
        jobs.push_back([&] {
            // The file's extension is the container the game asks for by name.
            const auto encode = sound.name.ends_with(".caf") ? encodeCaf : encodeWav;
            files.add("audio/" + sound.name, encode(synthesise(sound), kSampleRate));
        });
    }
    // A sheet can be packed only when all its frames are drawn, so this round must finish before
    // the next is queued.
    runJobs(jobs, options.threads);
    jobs.clear();
    for (size_t i = 0; i < outputs.size(); ++i) jobs.push_back([&, i] { packSheet(outputs[i], drawn[i], files); });
    runJobs(jobs, options.threads);

    for (const ParticleSpec& effect : manifest.particles) {
        checkRelative(effect.name, "particle effect");
        files.add(effect.name, particlePlist(effect));
    }
    for (const FontSpec& font : manifest.fonts) files.add("fonts/" + font.bundleName, readFile(font.systemPath));
    for (const LicenceSpec& licence : manifest.licences)
        files.add("fonts/licences/" + licence.fileName, readFile(licence.systemPath));
    // Added after the generated files, so a resource with the same path replaces the generated
    // one.
    copyTree(options.resourcesDir, files);
    // Without this marker prepareFolder would refuse the folder on the next build.
    files.add(kBundleMarker, "Written by tools/assetgen; the whole folder is replaced on every build.\n");

    for (const std::string& dir : options.outDirs) {
        prepareFolder(dir);
        files.writeTo(dir);
    }
}

}  // namespace assetgen
