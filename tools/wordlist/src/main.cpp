/*
 * Builds the word list for one locale, then reads the finished file back to write its compressed
 * twin beside it. Exit code 2 means wrong arguments, 1 a failed build or write.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include "WordListBuilder.h"

// wordlistbuilder <out-folder> [locale]: writes special_wordlist_<locale>.db and its .db.gz.
int main(int argc, char** argv) {
    // An option (--help included) is never taken for a folder or a locale.
    const bool optionGiven = (argc > 1 && argv[1][0] == '-') || (argc > 2 && argv[2][0] == '-');
    if (argc < 2 || argc > 3 || optionGiven) {
        std::fprintf(stderr, "usage: %s <out-folder> [locale]\n", argv[0]);
        return 2;
    }
    const std::string locale = argc > 2 ? argv[2] : "en_us";
    // "out de_de" gives out/special_wordlist_de_de.db; the folder must already exist.
    const std::string path = std::string(argv[1]) + "/special_wordlist_" + locale + ".db";
    std::string error;
    if (!wordlist::BuildWordList(path, locale, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const std::string packed = wordlist::GzipFile(path);
    std::ofstream out(path + ".gz", std::ios::binary | std::ios::trunc);
    out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    // An empty pack means compression or reading failed; the stream test covers both opening and
    // writing.
    if (packed.empty() || !out) {
        std::fprintf(stderr, "%s.gz: cannot write\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
